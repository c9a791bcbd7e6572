/*
 * Turns a prepared report into output: a PDF through a QPdfWriter on a QSaveFile, a print job on a
 * QPrinter, and a preview dialog whose toolbar gets Print and Export PDF actions. Each path first
 * builds a list of 0-based page indices, either every page or the printer's print range, and hands
 * it to DrawPages. The writer and the printer both take the report's page layout and a resolution
 * of ReportUnitsPerInch, so the report draws the same way on either. The preview's actions call
 * the same printing and export functions, and the printer is set up once, when the preview is
 * created.
 */
#include "platform/report/report_output.h"

#include "platform/report/report_preview.h"
#include "platform/screen/plain_text.h"
#include "platform/screen/screen_fit.h"
#include "records/shown_text.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

#include <numeric>

namespace {

// Indices 0 to PageCount-1 in order; for example 3 gives {0, 1, 2}.
std::vector<int> AllPages(int PageCount)
{
    // A negative count would convert to a huge vector size, so it is raised to an empty list.
    std::vector<int> pages(std::max(PageCount, 0));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

// The device already stands on its first page, so newPage is called only before the second and
// later pages. If it fails, drawing stops and false is returned. An empty list draws nothing and
// returns true.
bool DrawPages(const TPreparedReport& Report, const std::vector<int>& Pages, QPagedPaintDevice& Device,
               QPainter& Painter)
{
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        if (i > 0 && !Device.newPage())
            return false;
        Report.DrawPage(Painter, Pages[i]);
    }
    return true;
}

bool PrintPages(const TPreparedReport& Report, QPrinter& Printer, const std::vector<int>& Pages)
{
    // An empty range returns false before begin, so no print job is started for nothing.
    if (Pages.empty())
        return false;
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    const bool drawn = DrawPages(Report, Pages, Printer, painter);
    // end runs even after a failed draw so that the job is closed; the result is false if either
    // step failed.
    return painter.end() && drawn;
}

// The preview's "Print": the print dialog offers the report's pages as a range, and only the pages
// chosen are printed. Printing to a file proposes PdfFile, not the working folder.
void PrintFromPreview(const TPreparedReport& Report, QPrinter& Printer, const QString& PdfFile,
                      TReportPreview& Preview)
{
    QPrintDialog dialog(&Printer, &Preview);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    // At least 1, so the dialog keeps a valid range for a report with no pages.
    const int pages = std::max(Report.PageCount(), 1);
    dialog.setMinMax(1, pages);
    // "Pages from" starts on the whole report.
    Printer.setFromTo(1, pages);
    // Each time, the dialog opens with "All pages" chosen.
    Printer.setPrintRange(QPrinter::AllPages);
    // The file field of the dialog's "Print to File (PDF)" (an empty printer file name would put
    // the file in the working folder, which is the settings folder).
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")); file && !PdfFile.isEmpty() &&
                                                                                Printer.outputFileName().isEmpty())
        file->setText(PdfFile);
    // Cancelling prints nothing and leaves the preview open.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has written the chosen range into Printer; the preview's page is used only when
    // "Current page" was chosen.
    PrintReport(Report, Printer, Preview.CurrentPage());
    Preview.accept();
}

}  // namespace

// QSaveFile writes to a temporary file and replaces FileName only on commit; cancelWriting on each
// failure discards it, so an existing file is kept.
bool ExportReportPdf(const TPreparedReport& Report, const QString& FileName, QString& Error)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = QStringLiteral("The PDF file %1 cannot be written: %2").arg(ShownFileName(FileName), file.errorString());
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
            Error = QStringLiteral("The PDF file %1 cannot be started.").arg(ShownFileName(FileName));
            return false;
        }
        const bool drawn = DrawPages(Report, AllPages(Report.PageCount()), writer, painter);
        if (!painter.end() || !drawn) {
            file.cancelWriting();
            Error = QStringLiteral("The PDF file %1 could not be completed.").arg(ShownFileName(FileName));
            return false;
        }
    }
    if (!file.commit()) {
        Error = QStringLiteral("The PDF file %1 could not be saved: %2").arg(ShownFileName(FileName), file.errorString());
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

// For PageRange, the report's pages are walked in order and those inside the ranges are kept, so
// the result is clipped and sorted. For example, a range of 2-5 on a 3-page report gives {1, 2}.
std::vector<int> PagesToPrint(const QPrinter& Printer, int PageCount, int CurrentPage)
{
    switch (Printer.printRange()) {
    case QPrinter::PageRange: {
        std::vector<int> pages;
        const QPageRanges ranges = Printer.pageRanges();
        for (int page = 1; page <= PageCount; ++page)
            if (ranges.contains(page))
                pages.push_back(page - 1);
        return pages;
    }
    case QPrinter::CurrentPage:
        // A current page outside the report gives an empty list, which PrintReport turns into
        // false.
        if (CurrentPage >= 1 && CurrentPage <= PageCount)
            return {CurrentPage - 1};
        return {};
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    return AllPages(PageCount);
}

bool PrintReport(const TPreparedReport& Report, QPrinter& Printer, int CurrentPage)
{
    return PrintPages(Report, Printer, PagesToPrint(Printer, Report.PageCount(), CurrentPage));
}

// The dialog opens in PdfFile's folder with its name proposed; the default suffix adds ".pdf" to a
// bare name. Cancel and failure both return empty; a failure is also shown as a warning.
QString ExportReportPdfInteractive(const TPreparedReport& Report, const QString& PdfFile, QWidget* Parent)
{
    QFileDialog dialog(Parent, QStringLiteral("Save PDF file as"), QFileInfo(PdfFile).path(),
                       QStringLiteral("Adobe PDF file (*.pdf)"));
    dialog.setObjectName(QStringLiteral("dlgSavePDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (!PdfFile.isEmpty())
        dialog.selectFile(QFileInfo(PdfFile).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString fileName = dialog.selectedFiles().constFirst();
    QString error;
    if (!ExportReportPdf(Report, fileName, error)) {
        ExecPlainTextBox(Parent, QMessageBox::Warning, QStringLiteral("PDF"), error);
        return QString();
    }
    ExecPlainTextBox(Parent, QMessageBox::Information, QStringLiteral("PDF"),
                     QStringLiteral("PDF file saved as: ") + ShownFileName(fileName));
    return fileName;
}

TReportPreview* CreateReportPreview(const TPreparedReport& Report, QPrinter& Printer, const QString& PdfFile,
                                    QWidget* Parent)
{
    // The printer is set up before any print dialog opens, so that dialog starts from the report's
    // paper.
    SetUpReportPrinter(Report, Printer);
    auto* dialog = new TReportPreview(Report, Parent);
    // Print and export come first: a long page count widens the page box and its label, and the
    // toolbar's overflow then takes the navigation (which has its keys) instead of them.
    QToolBar* bar = dialog->ToolBar();
    // Inserting before the first existing action puts Print and Export at the left. If the bar had
    // no actions, value(0) would be null and insertAction would append.
    QAction* navigation = bar->actions().value(0);
    QAction* print = new QAction(QStringLiteral("Print"), bar);
    bar->insertAction(navigation, print);
    print->setShortcut(QKeySequence::Print);
    // With the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(print, &QAction::triggered, dialog,
                     [&Report, &Printer, PdfFile, dialog] { PrintFromPreview(Report, Printer, PdfFile, *dialog); });
    auto* exportPdf = new QAction(QStringLiteral("Export PDF..."), bar);
    bar->insertAction(navigation, exportPdf);
    bar->insertSeparator(navigation);
    exportPdf->setObjectName(QStringLiteral("actionExportPdf"));
    exportPdf->setToolTip(QStringLiteral("Save the report as a PDF file"));
    QObject::connect(exportPdf, &QAction::triggered, dialog,
                     [&Report, PdfFile, dialog] { ExportReportPdfInteractive(Report, PdfFile, dialog); });
    return dialog;
}

void SizeReportPreview(QWidget& Preview, const QRect& Available)
{
    // The wanted size is set first; FitToScreen then shrinks and places it within Available.
    Preview.resize(900, 1000);
    FitToScreen(Preview, Available);
}

void ShowReportPreview(const TPreparedReport& Report, const QString& PdfFile, QWidget* Parent)
{
    // The printer lives on the stack for the whole modal exec, and the preview's Print uses it by
    // reference.
    QPrinter printer(QPrinter::HighResolution);
    TReportPreview* dialog = CreateReportPreview(Report, printer, PdfFile, Parent);
    // The screen area comes from the parent's window when there is a parent, otherwise from the
    // dialog itself.
    SizeReportPreview(*dialog, AvailableScreenArea(Parent ? *Parent->window() : *dialog));
    dialog->exec();
    delete dialog;
}
