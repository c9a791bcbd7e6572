/*
 * Tests exporting, previewing and printing a prepared report. ThreePages builds a three-page
 * report from an inline template through TReportBuilder. The tests then write it to PDF, show it
 * in the preview, or print it to a printer set to PDF output, and check the files with the pdfinfo
 * and pdftotext tools. Tests that open a modal dialog first queue a zero-delay timer, so its
 * lambda runs inside the dialog's event loop, reads and sets the dialog's controls, then accepts
 * or rejects it. Other tests check the printer's page range, the preview's size on a given screen,
 * the toolbar at a narrow width and the page box.
 */
#include "platform/report/report_output.h"

#include "platform/report/report_builder.h"
#include "platform/report/report_preview.h"
#include "tests/support/tool_tips.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Band B is shown five times, with n running from 1 to 5, so the report has three pages and the
// last one holds only "Body 5". The page footer fills [PAGE] and [PAGES], giving for example "Page
// 2 of 3".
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
    // The callback ignores the variable's name and reads n by reference, so [n] gets the counter's
    // value at the moment it is read. After the loop n is 6, so the "Body 5" checked later appears
    // only if the value is read during ShowBand.
    builder.SetVariableCallback([&](const QString&) { return n; });
    // The picture is drawn with QPainter calls, so its ellipse and label reach the PDF as drawing
    // and text rather than as an image. The label appears once per shown band, five times in all.
    builder.SetPicture("P", [](QPainter& painter, const QRectF& r) {
        painter.drawEllipse(r);
        painter.drawText(r, Qt::AlignCenter, "vector label");
    });
    for (n = 1; n <= 5; ++n)
        builder.ShowBand("B");
    return builder.Finish();
}

// Returns the tool's standard output decoded as UTF-8. On a timeout of 20 seconds, a failed start
// or a non-zero exit code it returns an empty string, so the checks on the output fail instead of
// the test hanging.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Checks the PDF from outside: pdfinfo for the page count, the title and the paper size, and
// pdftotext for the footer, the body and the picture's text.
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
    // A4 is about 595 by 842 points. The pattern also accepts 841 and optional decimals, to allow
    // for rounding of the page size.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))) << info.toStdString();
    const QString text = RunTool("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Page 2 of 3"));
    EXPECT_TRUE(text.contains("Body 5"));
    EXPECT_EQ(text.count("vector label"), 5);  // text drawn by the picture stays text
}

// A failed export must leave no file behind and must name the file in its message.
TEST(ReportOutput, PdfFailureLeavesNoFileAndSaysWhy)
{
    const TPreparedReport report = ThreePages();
    QTemporaryDir dir;
    QString error;
    // None of the parent folders exist, so the file cannot be created.
    const QString missingFolder = dir.filePath("no/such/folder/r.pdf");
    EXPECT_FALSE(ExportReportPdf(report, missingFolder, error));
    EXPECT_TRUE(error.contains("r.pdf")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A folder standing where the file should go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.pdf"));
    error.clear();
    // A folder named like the target file blocks the write. Here the test only requires some
    // message, not the file name.
    EXPECT_FALSE(ExportReportPdf(report, dir.filePath("taken.pdf"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportOutput, PreviewOffersPdfExportAndPaintsEveryPage)
{
    const TPreparedReport report = ThreePages();
    QPrinter printer;
    // The printer is passed in and set up by CreateReportPreview; the checks below read back the
    // settings it made.
    std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, QString(), nullptr));
    QAction* exportPdf = preview->findChild<QAction*>("actionExportPdf");
    ASSERT_NE(exportPdf, nullptr);
    bool inToolBar = false;
    // Searches every toolbar, because the action only needs to be on one of them.
    for (QToolBar* bar : preview->findChildren<QToolBar*>())
        inToolBar = inToolBar || bar->actions().contains(exportPdf);
    EXPECT_TRUE(inToolBar);
    // 96 dots per inch matches the unit of the template's coordinates. With full page set, drawing
    // is placed from the paper's corner rather than from the printable area.
    EXPECT_EQ(printer.resolution(), 96);
    EXPECT_TRUE(printer.fullPage());

    // Printing goes through the same drawing: a PDF-backed printer gets all pages.
    QTemporaryDir dir;
    QPrinter pdfPrinter;
    // SetUpReportPrinter comes before the output is switched to PDF. PrintReport then draws the
    // same pages the preview shows.
    SetUpReportPrinter(report, pdfPrinter);
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(PrintReport(report, pdfPrinter));
    EXPECT_TRUE(RunTool("pdfinfo", {dir.filePath("printed.pdf")}).contains(QRegularExpression("Pages:\\s+3\\b")));
}

// A chart of 35,040 pages: one laid-out page stands for all, and the preview and the printer make
// only the pages they show or print.
TEST(ReportOutput, PagesOfCopiesAreMadeOnlyWhenShownOrPrinted)
{
    TReportTemplate t;
    QString error;
    ASSERT_TRUE(ParseReportTemplate(R"(<report title="Chart print"><page margins="10mm"/>
      <band name="F" type="page-footer" height="20"><text x="0" y="0" width="300" height="20">Page [PAGE] of [PAGES]</text></band>
      <band name="G" height="900"><picture name="Picture1" x="0" y="0" width="600" height="900"/></band></report>)",
                                    t, error))
        << error.toStdString();
    TReportBuilder builder(t);
    std::vector<int> drawn;
    // ShowBandOnCopies repeats band G on 35040 copies and calls the drawer with the 0-based copy
    // index. Recording each index in drawn shows which copies were painted.
    builder.ShowBandOnCopies("G", 35040, [&](QPainter& painter, const QRectF& r, int copy) {
        drawn.push_back(copy);
        painter.drawText(r, Qt::AlignCenter, QString("chart page %1").arg(copy + 1));
    });
    const TPreparedReport report = builder.Finish();
    EXPECT_EQ(report.PageCount(), 35040);
    // PageCount counts every copy as a page, while Pages keeps the single laid-out page. The
    // footer text is still built per copy: copy 35039 reads "Page 35040 of 35040".
    EXPECT_EQ(report.Pages.size(), 1u);
    EXPECT_TRUE(report.PageTexts(35039).contains("Page 35040 of 35040"));
    // Finish lays out the pages without calling the picture's drawer.
    EXPECT_TRUE(drawn.empty());

    QPrinter printer;
    std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, QString(), nullptr));
    preview->show();
    // grab forces a paint. Only the first page is on view, so every recorded index is 0.
    preview->grab();
    EXPECT_FALSE(drawn.empty());
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](int copy) { return copy == 0; }));
    drawn.clear();
    // The action is found by its visible text.
    for (QAction* action : preview->ToolBar()->actions())
        if (action->text() == "Last page")
            action->trigger();
    // CurrentPage is 1-based, so the last page is 35040, and the copy drawn for it has index
    // 35039.
    EXPECT_EQ(preview->CurrentPage(), 35040);
    preview->grab();
    EXPECT_FALSE(drawn.empty());
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](int copy) { return copy == 35039; }));

    drawn.clear();
    QTemporaryDir dir;
    QPrinter pdfPrinter;
    SetUpReportPrinter(report, pdfPrinter);
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(dir.filePath("range.pdf"));
    pdfPrinter.setPrintRange(QPrinter::PageRange);
    // From and to are 1-based and inclusive. Pages 17000 to 17002 become copies 16999, 17000 and
    // 17001, each drawn once, in order.
    pdfPrinter.setFromTo(17000, 17002);
    ASSERT_TRUE(PrintReport(report, pdfPrinter));
    EXPECT_EQ(drawn, std::vector<int>({16999, 17000, 17001}));
    const QString text = RunTool("pdftotext", {"-layout", dir.filePath("range.pdf"), "-"});
    // Copy 17000 draws "chart page 17001" because its label adds one to the index. The footer of
    // the third printed page reads 17002.
    EXPECT_TRUE(text.contains("chart page 17001"));
    EXPECT_TRUE(text.contains("Page 17002 of 35040"));
}

// Pages chosen in the print dialog, 1-based, as the printer holds them.
TEST(ReportOutput, PagesToPrintFollowThePrintersRange)
{
    QPrinter printer;
    // The arguments are the printer, the page count and the current 1-based page; the result is a
    // list of 0-based indexes. With the default range of all pages, 4 pages give indexes 0 to 3.
    EXPECT_EQ(PagesToPrint(printer, 4, 1), std::vector<int>({0, 1, 2, 3}));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    // Pages 2 to 3 become indexes 1 and 2.
    EXPECT_EQ(PagesToPrint(printer, 4, 1), std::vector<int>({1, 2}));
    printer.setFromTo(3, 9);  // beyond the report: its last page
    EXPECT_EQ(PagesToPrint(printer, 4, 1), std::vector<int>({2, 3}));
    // A range that starts after the last page gives nothing to print.
    printer.setFromTo(6, 9);
    EXPECT_TRUE(PagesToPrint(printer, 4, 1).empty());
    printer.setPrintRange(QPrinter::CurrentPage);
    // Current page 3 gives index 2. The from/to values set earlier are ignored in this mode.
    EXPECT_EQ(PagesToPrint(printer, 4, 3), std::vector<int>({2}));
    printer.setPrintRange(QPrinter::AllPages);
    // A report with no pages gives an empty list.
    EXPECT_EQ(PagesToPrint(printer, 0, 1), std::vector<int>());
}

// The preview's Print: the dialog offers the report's pages from/to, and only those are printed.
TEST(ReportOutput, PrintFromThePreviewOffersAndHonoursAPageRange)
{
    const TPreparedReport report = ThreePages();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("pages.pdf");
    QPrinter printer;
    const QString proposed = dir.filePath("04711234_1.pdf");
    // The proposed path becomes the file name the print dialog offers for printing to a file.
    std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, proposed, nullptr));
    QAction* print = nullptr;
    for (QToolBar* bar : preview->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == "Print")
                print = action;
    ASSERT_NE(print, nullptr);
    preview->show();

    bool offered = false;
    int minPage = -1, maxPage = -1;
    QString fileProposed;
    // The lambda runs once trigger has opened the modal dialog. An ASSERT inside it only returns
    // from the lambda, so the values it records are checked again after trigger returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        minPage = dialog->minPage();
        maxPage = dialog->maxPage();
        // These object names belong to the widgets inside Qt's own print dialog. If any is
        // missing, the dialog is rejected so that trigger returns and the test fails instead of
        // hanging.
        auto* range = dialog->findChild<QRadioButton*>("printRange");
        auto* from = dialog->findChild<QSpinBox*>("from");
        auto* to = dialog->findChild<QSpinBox*>("to");
        auto* file = dialog->findChild<QLineEdit*>("filename");
        if (!range || !from || !to || !file) {
            ADD_FAILURE() << "print dialog without its range or file controls";
            dialog->reject();
            return;
        }
        fileProposed = file->text();
        EXPECT_TRUE(range->isEnabled());
        EXPECT_EQ(to->maximum(), 3);
        EXPECT_EQ(from->value(), 1);
        EXPECT_EQ(to->value(), 3);
        // The dialog opens on "all pages", with the range 1 to 3 filled in but not chosen.
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("printAll")->isChecked());
        range->setChecked(true);
        from->setValue(2);
        to->setValue(3);
        file->setText(pdf);
        // Accepting the dialog prints pages 2 and 3 to the PDF named in the file field.
        dialog->accept();
    });
    // trigger returns only after the dialog has closed and the printing has run.
    print->trigger();
    EXPECT_TRUE(offered);
    EXPECT_EQ(fileProposed, proposed);  // printing to a file starts on the proposed PDF
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 3);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")));
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("Page 2 of 3"));
    EXPECT_TRUE(text.contains("Page 3 of 3"));
    EXPECT_FALSE(text.contains("Page 1 of 3"));
}

TEST(ReportOutput, PreviewFitsTheAvailableScreen)
{
    const TPreparedReport report = ThreePages();
    const struct {
        QRect Available;
        QSize Expected;
    } screens[] = {
        {QRect(0, 0, 1366, 768), QSize(900, 768 - 34)},     // the lower part and buttons stay on screen
        {QRect(0, 0, 1366, 736), QSize(900, 736 - 34)},     // with a panel
        {QRect(0, 0, 1920, 1200), QSize(900, 1000)},        // room enough: the full size
    };
    // The expected width is always 900. The height is 1000, or the available height less 34 when
    // that is smaller: 768 gives 734, while 1200 leaves room for 1000.
    for (const auto& screen : screens) {
        QPrinter printer;
        std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, QString(), nullptr));
        SizeReportPreview(*preview, screen.Available);
        // Placed when shown, centred on its parent and kept on the screen by the dialog itself.
        EXPECT_EQ(preview->size(), screen.Expected) << screen.Available.height();
    }
}

// A page count of five digits widens the page box: "Export PDF..." and "Print" stay on the toolbar
// at the width the preview gets on a 1366x768 screen.
TEST(ReportOutput, ExportStaysVisibleWithFiveDigitPageCounts)
{
    TPreparedReport report = ThreePages();
    // Raising the last page's copies raises PageCount to five digits, which widens the page box on
    // the toolbar.
    report.Pages.back().Copies = 12345;
    QPrinter printer;
    std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, QString(), nullptr));
    SizeReportPreview(*preview, QRect(0, 0, 1366, 768));
    preview->show();
    // Processes pending events so the toolbar lays out its buttons, and moves any that do not fit
    // out of view, before they are checked.
    QApplication::processEvents();
    QToolBar* bar = preview->ToolBar();
    for (const char* text : {"Export PDF...", "Print"}) {
        QAction* action = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == QLatin1String(text))
                action = a;
        ASSERT_NE(action, nullptr) << text;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << text;
        EXPECT_TRUE(button->isVisible()) << text;
        // A button that lies wholly inside the toolbar's rectangle was not pushed out of view.
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << text;
    }
}

// "Export PDF..." of the preview opens on the proposed folder and name.
TEST(ReportOutput, PdfExportProposesTheGivenFile)
{
    const TPreparedReport report = ThreePages();
    QTemporaryDir dir;
    const QString proposed = dir.filePath("04711234_1.pdf");
    QPrinter printer;
    std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, proposed, nullptr));
    QString folder, selected;
    // Records the folder and the selection the file dialog opens with, then rejects it so no file
    // is written.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        selected = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    preview->findChild<QAction*>("actionExportPdf")->trigger();
    // The folder is the proposed file's folder, and the selection is the full proposed path.
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(selected, proposed);
}

}  // namespace

// The page box takes digits; a '.' or ',' (German or English habit) is refused with a balloon that
// says so, where the spin box alone would drop it without a sign.
TEST(ReportOutput, PageBoxRefusesEveryNonDigitVisibly)
{
    const TPreparedReport report = ThreePages();
    QPrinter printer;
    std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, QString(), nullptr));
    preview->show();
    QApplication::processEvents();
    // Takes the first spin box found in the preview as its page box.
    auto* box = preview->findChild<QSpinBox*>();
    ASSERT_NE(box, nullptr);
    const struct {
        char Key;
        QString Refusal;
    } cases[] = {
        {'.', "'.' is not accepted here. Page numbers take digits only."},
        {',', "',' is not accepted here. Page numbers take digits only."},
        {'-', "'-' is not accepted here. Page numbers take digits only."},
        {'x', "'x' is not accepted here. Page numbers take digits only."},
        {'2', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        ShownRefusal();
        // Selecting all the text lets the typed key replace the page number. A '2' is taken
        // without a refusal, and Return then moves the preview to page 2.
        box->selectAll();
        QTest::keyClick(box, c.Key);
        EXPECT_EQ(ShownRefusal(), c.Refusal);
    }
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(preview->CurrentPage(), 2);
}
