/*
 * Builds matrix and chart reports from the shipped templates with sample data, exports them to PDF
 * and reads them back with the Poppler tools pdfinfo, pdftotext and pdftoppm. Some tests check the
 * prepared page texts without exporting, to cover locale formatting, half-cycle headings and
 * class-bound sentences. Others check that templates lacking a named band or object are refused
 * with the name in the error. The user-facing build and save commands are checked through a prompt
 * recorder. A parameterised suite at the end checks that empty project fields leave no unit or
 * separator on the first page.
 */
#include "project/report/report_events.h"

#include "platform/report/report_output.h"
#include "records/evaluation.h"
#include "tests/project/report_sample.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A template that fails to load is only a non-fatal failure. The returned template is then empty
// or partly filled, and the Prepare call that uses it fails as well.
TReportTemplate ShippedTemplate(const std::string& Name)
{
    TReportTemplate t;
    QString error;
    EXPECT_TRUE(LoadReportTemplate(QString(ORMALIX_SOURCE_DIR "/templates/") + QString::fromStdString(Name), t, error))
        << error.toStdString();
    return t;
}

// Output is returned only for a normal exit with code 0 within 30 s. A missing tool, a timeout or
// an error exit all give an empty string, which no expected text matches.
QString RunTool(const QString& Program, const QStringList& Arguments)
{
    QProcess process;
    process.start(Program, Arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& File)
{
    // The count is read from pdfinfo's "Pages:" line. If there is no such line, -1 is returned,
    // which never equals an expected count.
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(RunTool("pdfinfo", {File}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Pages rendered as images for a person to look at (kept by CI as artefacts).
void KeepPageImages(const QString& Pdf, const QString& Name)
{
    const QString folder = QStringLiteral(ORMALIX_BINARY_DIR "/artifacts");
    QDir().mkpath(folder);
    // One PNG at 60 dpi is written for each page, named from the prefix by pdftoppm. A failure
    // here is ignored, since the images are only for viewing.
    RunTool("pdftoppm", {"-r", "60", "-png", Pdf, folder + "/" + Name});
}

TEST(ReportPdf, MatrixReportOfARealisticSeason)
{
    const struct {
        const TVariant* variant;
        int pages;
        std::vector<const char*> texts;
        std::vector<const char*> absent;
    } cases[] = {
        // Page 1 data, 2 class bounds, 3-4 the count matrix in two column blocks, 5-7 five charts two a page.
        {&OrmalixVariant(), 7,
         {"380 kV Nordhafen - Sued", "Page 7 of 7", "35040", "Matrix entries", "28811", "8764.200", "187.7 million",
          "2143.6 h (24.5 %)", "434.29 mm²", "2.654321E+07", "0.45", "37 years", "52.3 N/mm²", "3.45", "12.0", "17",
          "Amplitude class", "Accumulated amplitude cycles", "µm", "Wire diameter [mm]", "by radio during the season.",
          "Battery changed on 12 June; clamp bolts checked.", "20 × 0.5 s"},
         {}},
        // No wind, layer or lifetime bands, four charts; the bundle data instead of the yearly values.
        {&OrmalixQL2Variant(), 6,
         {"380 kV Nordhafen - Sued", "Page 6 of 6", "f1 = 1.15 Hz", "f2 = 2.31 Hz", "35040", "16.5", "Maximum amplitude",
          "mm", "Bundle data", "4.00 m", "50.0 m", "400 mm", "20000 N", "1.50 kg/m", "Quad bundle",
          "Battery changed on 12 June; clamp bolts checked.", "20 × 0.5 s"},
         {"Year factor", "Cycles per year", "Vibration time per year", "million"}},
    };
    for (const auto& c : cases) {
        const TVariant& variant = *c.variant;
        const TMatrixReportData data = SampleMatrixReportData(variant);
        TPreparedReport report;
        QString error;
        // Each variant uses its own first template. The callback paints the sample chart for
        // whichever chart and page the report asks for.
        ASSERT_TRUE(PrepareMatrixReport(ShippedTemplate(variant.ReportTemplate1), variant, TReportFlags(), data,
                                        [&](TReportChart chart, int page, QPaintDevice& device, const QSizeF& size) {
                                            PaintSampleChart(data, chart, page, device, size);
                                        },
                                        report, error, QLocale::c()))
            << error.toStdString();
        // Any template name the prepared report could not fill with data is listed here and fails
        // the test.
        EXPECT_TRUE(report.UnresolvedNames.isEmpty()) << report.UnresolvedNames.join(", ").toStdString();

        QTemporaryDir dir;
        const QString pdf = dir.filePath("report.pdf");
        ASSERT_TRUE(ExportReportPdf(report, pdf, error)) << error.toStdString();
        // The page count is checked both in the exported PDF and in the prepared report, so that
        // pagination and export agree.
        EXPECT_EQ(PdfPages(pdf), c.pages) << variant.ProgramName;
        EXPECT_EQ(report.PageCount(), c.pages);
        const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
        for (const char* expected : c.texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << variant.ProgramName << ": " << expected;
        // The bundle case lists yearly values that must not appear anywhere in its text.
        for (const char* absent : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << variant.ProgramName << ": " << absent;
        KeepPageImages(pdf, QString::fromStdString("matrix_report_" + variant.ProgramName));
    }
}

// The count matrix holds half cycles, and its heading says so: its cells times the year factor are
// twice the cycles a year that the statistics give, two half cycles to a cycle.
TEST(ReportPdf, CountMatrixIsHeadedAsTheHalfCyclesItHolds)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        TMatrixReportData data = SampleMatrixReportData(*variant);
        // Statistics are computed from the same setup and matrix that the Cross1 sum below reads,
        // so the two sides come from one data set.
        CalcStatistics(data.Setup, data.Matrix);
        TPreparedReport report;
        QString error;
        // With no painter, charts are not drawn, and only the page texts are checked.
        ASSERT_TRUE(PrepareMatrixReport(ShippedTemplate(variant->ReportTemplate1), *variant, TReportFlags(), data,
                                        nullptr, report, error, QLocale::c()))
            << error.toStdString();
        QStringList texts;
        for (int page = 0; page < report.PageCount(); ++page)
            texts << report.PageTexts(page);
        const QString all = texts.join(u'\n');
        EXPECT_TRUE(all.contains("Measured half cycles per frequency class")) << variant->ProgramName;
        EXPECT_FALSE(all.contains("Measured cycles")) << variant->ProgramName;
        if (variant->IsQL2())
            continue;  // no yearly values in the bundle program's report
        double halfCycles = 0;
        for (const TCrossValue& cell :
             MatrixReportCrossValues("Cross1", *variant, data.Setup, data.Matrix, QLocale::c()))
            halfCycles += cell.Cell.toDouble();
        ASSERT_GT(halfCycles, 1e6);
        // For example, 3 000 000 half cycles with a year factor of 1 give 3e6 × 1 / 2 / 1e6 = "1.5
        // million".
        const QString perYear = QString::number(halfCycles * data.Matrix.YearFactor / 2 / 1e6, 'f', 1) + " million";
        EXPECT_TRUE(all.contains(perYear)) << perYear.toStdString() << "\n" << all.toStdString();
    }
}

// A downloaded matrix counts no entries: no "Matrix entries 0" that reads as an empty matrix. Numbers
// of the template's own text follow the locale like the values do.
TEST(ReportPdf, DownloadedMatrixInGermanShowsNoEntriesAndLocalNumbers)
{
    // German for this test only, also when an assertion ends it early.
    struct TGermanDefault {
        // Previous is initialised before the constructor body runs, so it holds the default locale
        // from before the switch to German.
        QLocale Previous;
        TGermanDefault() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~TGermanDefault() { QLocale::setDefault(Previous); }
    } germanDefault;
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        TMatrixReportData data = SampleMatrixReportData(*variant);
        // A count of 0 entries is what marks the matrix as downloaded for the report.
        data.Matrix.NoOfEntries = 0;
        TPreparedReport report;
        QString error;
        ASSERT_TRUE(PrepareMatrixReport(ShippedTemplate(variant->ReportTemplate1), *variant, TReportFlags(), data,
                                        nullptr, report, error, german))
            << error.toStdString();
        QStringList texts;
        for (int page = 0; page < report.PageCount(); ++page)
            texts << report.PageTexts(page);
        const QString all = texts.join(u'\n');
        EXPECT_FALSE(all.contains("Matrix entries")) << variant->ProgramName;
        EXPECT_TRUE(all.contains(QString::fromUtf8("20 × 0,5 s"))) << variant->ProgramName;
        // No "0.5" anywhere shows that the template's own number was formatted by the locale too,
        // not only the values.
        EXPECT_FALSE(all.contains(QString::fromUtf8("0.5"))) << variant->ProgramName;
    }
}

// The sentence over the class bounds names the bound the recorder counts from: a bundle recorder
// counting from 0.5 Hz is not reported as counting "above 1 Hz".
TEST(ReportPdf, ClassBoundSentencesNameTheLowestBoundAsItIs)
{
    const struct {
        const char* locale;
        const char* frequencies;
        const char* amplitudes;
    } cases[] = {
        {"C", "9 classes above 0.5 Hz", "21 classes above 2.5 mm"},
        {"de_DE", "9 classes above 0,5 Hz", "21 classes above 2,5 mm"},
    };
    for (const auto& c : cases) {
        const TVariant& variant = OrmalixQL2Variant();
        TMatrixReportData data = SampleMatrixReportData(variant);
        // The overrides give lowest bounds below 1: 9 frequency classes from 0.5 Hz and 21
        // amplitude classes from 2.5. The "mm" unit is the one the expected amplitude sentence
        // names.
        data.Setup.NFreq = 9;
        data.Setup.MinFreq = 0.5;
        data.Setup.NAmpli = 21;
        data.Setup.MinAmpli = 2.5;
        data.Setup.FastChannel = 4;
        data.Setup.BridgeUnit = "mm";
        TPreparedReport report;
        QString error;
        ASSERT_TRUE(PrepareMatrixReport(ShippedTemplate(variant.ReportTemplate1), variant, TReportFlags(), data,
                                        nullptr, report, error, QLocale(QString::fromLatin1(c.locale))))
            << error.toStdString();
        QStringList texts;
        for (int page = 0; page < report.PageCount(); ++page)
            texts << report.PageTexts(page);
        const QString all = texts.join(u'\n');
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.frequencies))) << c.locale << ": " << all.toStdString();
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.amplitudes))) << c.locale;
    }
}

// Each page of a paged chart is drawn only when its report page is (shown, printed or exported): a
// history of thousands of pages costs the memory of one.
TEST(ReportPdf, ChartReportDrawsEachPageOfAPagedChartWhenItsPageIsDrawn)
{
    const TMatrixReportData data = SampleMatrixReportData(OrmalixVariant());
    // The window shows page 3 of a paged chart with 5 pages, and that current page is what the
    // restore callback must be handed back.
    TChartWindowState window;
    window.Kind = TChartWindowKind::SlowTimeHist;
    window.ActivePageIndex = 1;
    window.PageCount = 5;
    window.CurrentPage = 3;
    std::vector<int> painted;
    int restoredTo = 0;
    TPreparedReport report;
    QString error;
    ASSERT_TRUE(PrepareChartReport(
        ShippedTemplate("frReport2.fr3"), OrmalixVariant(), window, data,
        [&](TReportChart chart, int page, QPaintDevice& device, const QSizeF& size) {
            EXPECT_EQ(chart, TReportChart::TemperatureChart);
            painted.push_back(page);
            // The test asks for the temperature chart but paints the wind sample, so each exported
            // page carries a text with its own page number.
            PaintSampleChart(data, TReportChart::WindClassChart, page, device, size);
        },
        [&](TReportChart, int page) { restoredTo = page; }, report, error))
        << error.toStdString();
    // Preparing draws nothing. Every page is drawn only later, during export.
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(restoredTo, 3);
    ASSERT_EQ(report.PageCount(), 5);  // one chart a page
    // Five report pages are counted, but only one page is held in the prepared report.
    EXPECT_EQ(report.Pages.size(), 1u);
    EXPECT_TRUE(report.PageTexts(2).contains("Page 3 of 5"));
    EXPECT_TRUE(report.UnresolvedNames.isEmpty()) << report.UnresolvedNames.join(", ").toStdString();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("charts.pdf");
    ASSERT_TRUE(ExportReportPdf(report, pdf, error)) << error.toStdString();
    // Pages are numbered from 1 and drawn once each, in order, during export.
    EXPECT_EQ(painted, (std::vector<int>{1, 2, 3, 4, 5}));
    const QString text = RunTool("pdftotext", {pdf, "-"});
    for (int page = 1; page <= 5; ++page)
        EXPECT_TRUE(text.contains(QString("Wind classes, page %1").arg(page))) << page;
    KeepPageImages(pdf, "chart_report_wind");
}

TEST(ReportPdf, TemplateWithoutANamedObjectIsRefused)
{
    const TMatrixReportData data = SampleMatrixReportData(OrmalixVariant());
    TReportTemplate t = ShippedTemplate("frReport1.fr3");
    // Removing the band also removes the Cross4 object it holds, and the error names both of them.
    std::erase_if(t.Bands, [](const TReportBand& b) { return b.Name == "WindBand"; });  // and Cross4 with it
    TPreparedReport report;
    QString error;
    EXPECT_FALSE(PrepareMatrixReport(t, OrmalixVariant(), TReportFlags(), data, nullptr, report, error));
    EXPECT_TRUE(error.contains("WindBand")) << error.toStdString();
    EXPECT_TRUE(error.contains("Cross4")) << error.toStdString();
    // A refused template leaves the report with no pages.
    EXPECT_EQ(report.PageCount(), 0);

    // The bundle program's template lacks the wind, layer and lifetime bands ORMALIX needs.
    EXPECT_FALSE(PrepareMatrixReport(ShippedTemplate("frReport1_ql2.fr3"), OrmalixVariant(), TReportFlags(), data,
                                     nullptr, report, error));
    EXPECT_TRUE(error.contains("LifetimeBand")) << error.toStdString();

    TReportTemplate noPicture = ShippedTemplate("frReport2.fr3");
    // Emptying the graphics band removes the picture object the chart report draws into.
    noPicture.FindBand("GraphicsBand")->Objects.clear();
    EXPECT_FALSE(PrepareChartReport(noPicture, OrmalixVariant(), TChartWindowState(), data, nullptr, nullptr, report,
                                    error));
    EXPECT_TRUE(error.contains("Picture1")) << error.toStdString();
}

// Keeps every box shown; no dialogs expected.
class TRecordedPrompts : public TUserPrompts {
public:
    // The kind prefix lets a test check which kind of box was shown with startsWith. Questions are
    // answered No and file dialogs act as cancelled, so no dialog stays open.
    QStringList Shown;  // "kind|text"
    void Message(const QString& Text) override { Shown << "Message|" + Text; }
    void Information(const QString& Text, const QString&) override { Shown << "Information|" + Text; }
    void Warning(const QString& Text, const QString&) override { Shown << "Warning|" + Text; }
    void Error(const QString& Text, const QString&) override { Shown << "Error|" + Text; }
    TPromptAnswer Question(const QString&, bool, const QString&) override { return TPromptAnswer::No; }
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return {}; }
};

TEST(ReportPdf, CommandsTellWhatWentWrongAndConfirmOnlyAWrittenPdf)
{
    const TMatrixReportData data = SampleMatrixReportData(OrmalixVariant());
    QTemporaryDir dir;
    TRecordedPrompts prompts;
    // No template beside the program: a message naming it, no report.
    EXPECT_FALSE(BuildMatrixReport(prompts, dir.filePath("frReport1.fr3"), OrmalixVariant(), TReportFlags(), data,
                                   nullptr));
    ASSERT_EQ(prompts.Shown.size(), 1);
    EXPECT_TRUE(prompts.Shown[0].startsWith("Error|") && prompts.Shown[0].contains("frReport1.fr3"))
        << prompts.Shown[0].toStdString();
    // The chart template cannot stand in for the matrix template.
    EXPECT_FALSE(BuildMatrixReport(prompts, QString(ORMALIX_SOURCE_DIR "/templates/frReport2.fr3"), OrmalixVariant(),
                                   TReportFlags(), data, nullptr));
    // The chart template is refused for lacking a band the matrix report needs.
    EXPECT_TRUE(prompts.Shown.last().contains("SummaryBand")) << prompts.Shown.last().toStdString();

    prompts.Shown.clear();
    const auto report = BuildMatrixReport(prompts, QString(ORMALIX_SOURCE_DIR "/templates/frReport1.fr3"),
                                          OrmalixVariant(), TReportFlags(), data, nullptr);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(prompts.Shown.isEmpty());
    // The folder does not exist, so writing fails and an error is shown instead of a confirmation.
    const QString unwritable = dir.filePath("missing folder/report.pdf");
    EXPECT_FALSE(SaveReportPdf(prompts, *report, unwritable));
    ASSERT_EQ(prompts.Shown.size(), 1);
    EXPECT_TRUE(prompts.Shown[0].startsWith("Error|")) << prompts.Shown[0].toStdString();
    const QString file = dir.filePath("report.pdf");
    EXPECT_TRUE(SaveReportPdf(prompts, *report, file));
    // Only a written file is confirmed, with its full path.
    EXPECT_EQ(prompts.Shown.last(), "Information|PDF file saved as: " + file);
    EXPECT_EQ(PdfPages(file), report->PageCount());

    const TFileDialogOptions options = PdfFileDialogOptions();
    EXPECT_EQ(options.Title, "Save PDF file as");
    EXPECT_EQ(options.Filter, "Adobe PDF file (*.pdf)");
    EXPECT_EQ(options.DefaultSuffix, "pdf");
}

}  // namespace

namespace {

// Name becomes the suffix of the test name through the lambda at the end. Each entry in Lines has
// to match a whole line after ColumnLines.
struct TProjectFieldsCase {
    const char* Name;
    const TVariant* Variant;
    bool EmptyFields;
    // Lines of the first page as pdftotext lays them out, its columns apart by " | ".
    std::vector<const char*> Lines;
};

class ReportOfProjectFields : public ::testing::TestWithParam<TProjectFieldsCase> {};

QStringList ColumnLines(const QString& Text)
{
    // Runs of two or more spaces are column gaps in pdftotext's layout output, while single spaces
    // inside a text stay. For example, "Span width      412 m" becomes "Span width | 412 m".
    static const QRegularExpression columnGap(QStringLiteral(" {2,}"));
    QStringList lines;
    for (const QString& line : Text.split(u'\n'))
        lines << line.trimmed().replace(columnGap, QStringLiteral(" | "));
    return lines;
}

}  // namespace

// An empty project field prints nothing: no unit after it, no separator beside it.
TEST_P(ReportOfProjectFields, PrintNoUnitOrSeparatorForAnEmptyField)
{
    const TProjectFieldsCase& c = GetParam();
    TMatrixReportData data = SampleMatrixReportData(*c.Variant);
    data.MatrixRow["DESC"] = QStringLiteral("Herbst");
    if (c.EmptyFields) {
        // A field never written is NULL; one the user cleared is an empty text.
        for (const char* field : {"LINE", "COMPANY", "SPAN"})
            data.Project[field] = QVariant();
        for (const char* field : {"LOCATION", "ENGINEER", "VOLT"})
            data.Project[field] = QString();
    }
    TPreparedReport report;
    QString error;
    ASSERT_TRUE(PrepareMatrixReport(ShippedTemplate(c.Variant->ReportTemplate1), *c.Variant, TReportFlags(), data,
                                    nullptr, report, error, QLocale::c()))
        << error.toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    ASSERT_TRUE(ExportReportPdf(report, pdf, error)) << error.toStdString();
    // Only the first page is extracted, since the project fields and the footer checked here are
    // on it.
    const QString text = RunTool("pdftotext", {"-layout", "-l", "1", pdf, "-"});
    ASSERT_FALSE(text.isEmpty());
    const QStringList lines = ColumnLines(text);
    for (const char* expected : c.Lines)
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Matches a middle dot at the start or end of a line, two dots with only spaces or a column
    // gap between them, or a dot right beside a column gap. These are the traces an empty field
    // would leave, as in "Herbst ·".
    static const QRegularExpression dangling(QString::fromUtf8("^·|·$|·\\s*(\\|\\s*)?·|\\|\\s*·|·\\s*\\|"));
    for (const QString& line : lines)
        EXPECT_FALSE(dangling.match(line).hasMatch()) << line.toStdString();
}

// Each program is tested with filled and with empty fields. In the empty cases only the labels are
// expected, with no unit after "Span width".
INSTANTIATE_TEST_SUITE_P(
    BothPrograms, ReportOfProjectFields,
    ::testing::Values(
        TProjectFieldsCase{"Filled", &OrmalixVariant(), false,
                           {"Line 4711, span 112-113 · Elbe crossing, north bank · Herbst", "Span width | 412 m",
                            "Grid Services Nord · A. Feldmann | Page 1 of 7"}},
        TProjectFieldsCase{"Empty", &OrmalixVariant(), true,
                           {"Herbst", "Span width", "Page 1 of 7"}},
        TProjectFieldsCase{"FilledQL2", &OrmalixQL2Variant(), false,
                           {"Line 4711, span 112-113 · Elbe crossing, north bank · Herbst", "Span width | 412 m",
                            "Grid Services Nord · A. Feldmann | Page 1 of 6"}},
        TProjectFieldsCase{"EmptyQL2", &OrmalixQL2Variant(), true, {"Herbst", "Span width", "Page 1 of 6"}}),
    [](const ::testing::TestParamInfo<TProjectFieldsCase>& Info) { return std::string(Info.param.Name); });
