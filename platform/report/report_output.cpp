#include "platform/report/report_output.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace {

bool DrawAllPages(const TPreparedReport& Report, QPagedPaintDevice& Device, QPainter& Painter)
{
    for (int page = 0; page < Report.PageCount(); ++page) {
        if (page > 0 && !Device.newPage())
            return false;
        Report.DrawPage(Painter, page);
    }
    return true;
}

}  // namespace

bool ExportReportPdf(const TPreparedReport& Report, const QString& FileName, QString& Error)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = QStringLiteral("The PDF file %1 cannot be written: %2").arg(FileName, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(int(ReportUnitsPerInch));
        writer.setPageLayout(Report.PageLayout());
        writer.setTitle(Report.Title);
        writer.setCreator(QStringLiteral("ORMALIX"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            Error = QStringLiteral("The PDF file %1 cannot be started.").arg(FileName);
            return false;
        }
        const bool drawn = DrawAllPages(Report, writer, painter);
        if (!painter.end() || !drawn) {
            file.cancelWriting();
            Error = QStringLiteral("The PDF file %1 could not be completed.").arg(FileName);
            return false;
        }
    }
    if (!file.commit()) {
        Error = QStringLiteral("The PDF file %1 could not be saved: %2").arg(FileName, file.errorString());
        return false;
    }
    return true;
}

void SetUpReportPrinter(const TPreparedReport& Report, QPrinter& Printer)
{
    Printer.setResolution(int(ReportUnitsPerInch));
    Printer.setPageLayout(Report.PageLayout());
    Printer.setFullPage(true);
    Printer.setDocName(Report.Title);
    Printer.setCreator(QStringLiteral("ORMALIX"));
}

bool PrintReport(const TPreparedReport& Report, QPrinter& Printer)
{
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    const bool drawn = DrawAllPages(Report, Printer, painter);
    return painter.end() && drawn;
}

QString ExportReportPdfInteractive(const TPreparedReport& Report, QWidget* Parent)
{
    QFileDialog dialog(Parent, QStringLiteral("Save PDF file as"), QString(), QStringLiteral("Adobe PDF file (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString fileName = dialog.selectedFiles().constFirst();
    QString error;
    if (!ExportReportPdf(Report, fileName, error)) {
        QMessageBox::warning(Parent, QStringLiteral("PDF"), error);
        return QString();
    }
    QMessageBox::information(Parent, QStringLiteral("PDF"), QStringLiteral("PDF file saved as: ") + fileName);
    return fileName;
}

QPrintPreviewDialog* CreateReportPreview(const TPreparedReport& Report, QPrinter& Printer, QWidget* Parent)
{
    SetUpReportPrinter(Report, Printer);
    auto* dialog = new QPrintPreviewDialog(&Printer, Parent);
    dialog->setWindowTitle(Report.Title.isEmpty() ? QStringLiteral("Preview") : Report.Title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [&Report](QPrinter* printer) { PrintReport(Report, *printer); });
    auto* exportPdf = new QAction(QStringLiteral("Export PDF..."), dialog);
    exportPdf->setObjectName(QStringLiteral("actionExportPdf"));
    exportPdf->setToolTip(QStringLiteral("Save the report as a PDF file"));
    QObject::connect(exportPdf, &QAction::triggered, dialog,
                     [&Report, dialog] { ExportReportPdfInteractive(Report, dialog); });
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addAction(exportPdf);
    } else {
        dialog->addAction(exportPdf);
    }
    return dialog;
}

void ShowReportPreview(const TPreparedReport& Report, QWidget* Parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog* dialog = CreateReportPreview(Report, printer, Parent);
    dialog->resize(900, 1000);
    dialog->exec();
    delete dialog;
}
