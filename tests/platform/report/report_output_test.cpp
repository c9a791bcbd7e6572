#include "platform/report/report_output.h"

#include "platform/report/report_builder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

TPreparedReport ThreePages()
{
    TReportTemplate t;
    QString error;
    EXPECT_TRUE(ParseReportTemplate(R"(<report title="Three pages"><page margins="10mm"/>
      <band name="F" type="page-footer" height="20"><text x="0" y="0" width="300" height="20">Page [PAGE] of [PAGES]</text></band>
      <band name="B" height="400"><text x="0" y="0" width="300" height="20">Body [n]</text>
        <picture name="P" x="0" y="30" width="300" height="300"/></band></report>)",
                                    t, error))
        << error.toStdString();
    TReportBuilder builder(t);
    int n = 0;
    builder.SetVariableCallback([&](const QString&) { return n; });
    builder.SetPicture("P", [](QPainter& painter, const QRectF& r) {
        painter.drawEllipse(r);
        painter.drawText(r, Qt::AlignCenter, "vector label");
    });
    for (n = 1; n <= 5; ++n)
        builder.ShowBand("B");
    return builder.Finish();
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ReportOutput, PdfIsCompleteAndHoldsTextAndVectorPictures)
{
    const TPreparedReport report = ThreePages();
    ASSERT_EQ(report.PageCount(), 3);  // two 400-unit bands per page
    QTemporaryDir dir;
    const QString file = dir.filePath("three.pdf");
    QString error;
    ASSERT_TRUE(ExportReportPdf(report, file, error)) << error.toStdString();
    const QString info = RunTool("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains("Three pages"));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))) << info.toStdString();
    const QString text = RunTool("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Page 2 of 3"));
    EXPECT_TRUE(text.contains("Body 5"));
    EXPECT_EQ(text.count("vector label"), 5);  // text drawn by the picture stays text
}

TEST(ReportOutput, PdfFailureLeavesNoFileAndSaysWhy)
{
    const TPreparedReport report = ThreePages();
    QTemporaryDir dir;
    QString error;
    const QString missingFolder = dir.filePath("no/such/folder/r.pdf");
    EXPECT_FALSE(ExportReportPdf(report, missingFolder, error));
    EXPECT_TRUE(error.contains("r.pdf")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A folder standing where the file should go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.pdf"));
    error.clear();
    EXPECT_FALSE(ExportReportPdf(report, dir.filePath("taken.pdf"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportOutput, PreviewOffersPdfExportAndPaintsEveryPage)
{
    const TPreparedReport report = ThreePages();
    QPrinter printer;
    std::unique_ptr<QPrintPreviewDialog> preview(CreateReportPreview(report, printer, nullptr));
    QAction* exportPdf = preview->findChild<QAction*>("actionExportPdf");
    ASSERT_NE(exportPdf, nullptr);
    bool inToolBar = false;
    for (QToolBar* bar : preview->findChildren<QToolBar*>())
        inToolBar = inToolBar || bar->actions().contains(exportPdf);
    EXPECT_TRUE(inToolBar);
    EXPECT_EQ(printer.resolution(), 96);
    EXPECT_TRUE(printer.fullPage());

    // Printing goes through the same drawing: a PDF-backed printer gets all pages.
    QTemporaryDir dir;
    QPrinter pdfPrinter;
    SetUpReportPrinter(report, pdfPrinter);
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(PrintReport(report, pdfPrinter));
    EXPECT_TRUE(RunTool("pdfinfo", {dir.filePath("printed.pdf")}).contains(QRegularExpression("Pages:\\s+3\\b")));
}

}  // namespace
