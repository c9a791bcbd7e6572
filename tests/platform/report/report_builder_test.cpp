/*
 * Tests TReportBuilder against XML templates that ParseReportTemplate reads. Bands are shown one
 * by one through ShowBand, and names in square brackets are filled through variable and field
 * callbacks. Finish returns a TPreparedReport whose pages hold placed items, which the tests look
 * at by kind, text and rectangle. Items are placed in page coordinates that include the 10 mm
 * margin of 37.795 units, while PageHeight and PageWidth give the printable area. The tests cover
 * page breaks with repeated headers and footers, explicit breaks and gaps, band and object sizes,
 * stretching bands, cross tables, and dropping text that belongs to empty values.
 */
#include "platform/report/report_builder.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <map>
#include <set>

namespace {

// A4 with 10 mm margins: printable 718.1 x 1046.9 units; header 40 and footer 20 leave 986.9.
TReportTemplate Layout(const QString& Extra = QString())
{
    // Band heights are: page header 40, footer 20, title 30, Row 100, summary 20 and Graphics 10.
    // [ds.F|0.00] gives a number format after the bar, and %1 takes the extra bands a test needs.
    const QString xml = QStringLiteral(R"(<report title="T">
  <page paper="A4" margins="10mm" font-size="8"/>
  <band name="PageHeader1" type="page-header" height="40"><text x="0" y="0" width="300" height="20">Head [Title]</text></band>
  <band name="Footer" type="page-footer" height="20"><text x="0" y="0" width="300" height="20">Page [PAGE] of [PAGES]</text></band>
  <band name="Intro" type="title" height="30"><text x="0" y="0" width="300" height="30">Intro</text></band>
  <band name="Row" height="100"><text x="0" y="0" width="300" height="20">Row [n] [ds.F|0.00] [ds.G]</text></band>
  <band name="End" type="summary" height="20"><text x="0" y="0" width="300" height="20">The end</text></band>
  <band name="Graphics" height="10"><picture name="Picture1" x="40" y="0" width="10" height="10"/></band>
  %1
</report>)").arg(Extra);
    TReportTemplate t;
    QString error;
    // On a parse failure the test records the error text and goes on with the default template.
    EXPECT_TRUE(ParseReportTemplate(xml.toUtf8(), t, error)) << error.toStdString();
    return t;
}

double Top(const TPlacedItem& Item) { return Item.Rect.top(); }

// The pointers point into Page.Items and stay valid only while that report lives.
std::vector<const TPlacedItem*> TextsStartingWith(const TPreparedPage& Page, const QString& Prefix)
{
    std::vector<const TPlacedItem*> found;
    for (const auto& item : Page.Items)
        if (item.Kind == TObjectKind::Text && item.Text.startsWith(Prefix))
            found.push_back(&item);
    return found;
}

TEST(ReportBuilder, BandsFlowOntoNewPagesWithRepeatedHeadersAndPageNumbers)
{
    TReportBuilder builder(Layout());
    int n = 0;
    // n is read while each band is shown, so each of the 20 rows prints its own number.
    builder.SetVariableCallback([&](const QString& name) -> QVariant {
        if (name == "n") return n;
        if (name == "Title") return QStringLiteral("Survey");
        return {};
    });
    // F gives 2.345, which the 0.00 format prints as 2.35 in the current locale; G gets no answer,
    // so it prints nothing and is listed as unresolved.
    builder.SetFieldCallback([](const QString& ds, const QString& f) -> QVariant {
        if (ds == "ds" && f == "F") return 2.345;
        return {};
    });
    for (n = 1; n <= 20; ++n)
        builder.ShowBand("Row");
    // The lowest point a band may reach, measured from the printable top: 1046.9 - 20 = 1026.9.
    const double bottom = builder.PageHeight() - 20;
    TPreparedReport report = builder.Finish();

    // Page 1: header 40 + title 30, then 9 rows (70 + 900 <= 986.9); then 9 per page below the header.
    ASSERT_EQ(report.PageCount(), 3);
    // Page 2 holds 40 + 9 × 100 = 940; a tenth row would reach 1040 > 986.9. So 20 rows split 9,
    // 9, 2, and the summary (20) fits on page 3.
    const int expectedRows[] = {9, 9, 2};
    int next = 1;
    for (int p = 0; p < 3; ++p) {
        const auto rows = TextsStartingWith(report.Pages[p], "Row");
        ASSERT_EQ(int(rows.size()), expectedRows[p]) << "page " << p + 1;
        for (const auto* row : rows) {
            EXPECT_EQ(row->Text, QStringLiteral("Row %1 %2 ").arg(next++).arg(QLocale().toString(2.35, 'f', 2)));
            // The row's bottom (top minus margin, plus height 100) stays above the footer.
            EXPECT_LE(row->Rect.top() - 37.795 + 100, bottom + 1e-6);
        }
        EXPECT_EQ(TextsStartingWith(report.Pages[p], "Head Survey").size(), 1u);
        EXPECT_EQ(TextsStartingWith(report.Pages[p], "Intro").size(), p == 0 ? 1u : 0u);
        // [PAGES] gives the final count, 3, on every page, including pages laid out before the
        // count was known.
        EXPECT_TRUE(report.PageTexts(p).contains(QStringLiteral("Page %1 of 3").arg(p + 1)));
    }
    EXPECT_EQ(TextsStartingWith(report.Pages[2], "The end").size(), 1u);
    // The first row sits right below header and title.
    EXPECT_NEAR(Top(*TextsStartingWith(report.Pages[0], "Row")[0]), 37.795 + 70, 1e-3);
    EXPECT_NEAR(Top(*TextsStartingWith(report.Pages[1], "Row")[0]), 37.795 + 40, 1e-3);
    // The name is listed once, though it was asked for 20 times; n, Title and ds.F were all
    // answered.
    EXPECT_EQ(builder.UnresolvedNames(), QStringList{"ds.G"});
}

TEST(ReportBuilder, NewPageMoveDownAndBandSizes)
{
    TReportBuilder builder(Layout());
    builder.SetVariableCallback([](const QString&) { return QVariant(1); });
    builder.NewPage();  // nothing shown yet: no empty first page
    builder.ShowBand("Row");
    // The row made page 1 non-empty, so this break starts page 2.
    builder.NewPage();
    builder.NewPage();  // the second in a row adds nothing
    builder.ShowBand("Row");
    // The 50-unit gap puts the next row 100 + 50 below the previous one, as checked below.
    builder.MoveDown(50);
    builder.ShowBand("Row");
    EXPECT_DOUBLE_EQ(builder.BandHeight("PageHeader1"), 40);
    // The picture is made as wide as the printable area minus 80, and 300 high; the band is raised
    // to 300 to hold it.
    builder.SetObjectSize("Picture1", QSizeF(builder.PageWidth() - 80, 300));
    builder.SetBandHeight("Graphics", 300);
    QRectF painted;
    // The painter callback receives the picture's rectangle when DrawPage paints the page, which
    // is checked after DrawPage.
    builder.SetPicture("Picture1", [&](QPainter&, const QRectF& r) { painted = r; });
    builder.ShowBand("Graphics");
    // An unknown band adds nothing to the page, but its name appears in UnresolvedNames.
    builder.ShowBand("NoSuchBand");
    TPreparedReport report = builder.Finish();
    ASSERT_EQ(report.PageCount(), 2);
    const auto rows = TextsStartingWith(report.Pages[1], "Row");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[1]->Rect.top() - rows[0]->Rect.top(), 150, 1e-9);
    const TPlacedItem* picture = nullptr;
    for (const auto& item : report.Pages[1].Items)
        if (item.Kind == TObjectKind::Picture)
            picture = &item;
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->Rect.width(), 718.11 - 80, 0.01);
    EXPECT_NEAR(picture->Rect.height(), 300, 1e-9);
    // The picture's x of 40 in the template, plus the margin.
    EXPECT_NEAR(picture->Rect.left(), 37.795 + 40, 1e-3);
    // The Graphics band follows directly below the second row, 100 units under its top.
    EXPECT_NEAR(picture->Rect.top(), rows[1]->Rect.top() + 100, 1e-9);
    QImage image(800, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    report.DrawPage(painter, 1);
    EXPECT_NEAR(painted.width(), 718.11 - 80, 0.01);
    EXPECT_TRUE(builder.UnresolvedNames().contains("NoSuchBand"));
}

TEST(ReportBuilder, StretchingBandGrowsForWrappedText)
{
    // stretch lets the band grow with its content, and wrap breaks the remark over several lines
    // inside the 120-wide text.
    TReportBuilder builder(Layout(R"(<band name="Memo" height="30" stretch="yes">
        <text name="M" x="0" y="0" width="120" height="30" wrap="yes">[Remark]</text></band>
      <band name="After" height="10"><text x="0" y="0" width="100" height="10">after</text></band>)"));
    const QString remark = QString("word ").repeated(60);
    builder.SetVariableCallback([&](const QString&) { return remark; });
    builder.ShowBand("Memo");
    builder.ShowBand("After");
    TPreparedReport report = builder.Finish();
    const auto memo = TextsStartingWith(report.Pages[0], "word");
    const auto after = TextsStartingWith(report.Pages[0], "after");
    ASSERT_EQ(memo.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    // 60 words in a 114-unit column wrap to many lines: far more than the 30 units given.
    EXPECT_GT(memo[0]->Rect.height(), 120);
    // The next band starts at the memo's bottom, which shows the band grew by as much as its text.
    EXPECT_NEAR(after[0]->Rect.top(), memo[0]->Rect.bottom(), 1e-6);
}

// The cells of a cross-table as laid out: block headers, rows with their keys.
struct TCrossLayout {
    std::vector<std::vector<QString>> headerRowsPerPage;
    std::map<std::pair<QString, QString>, QString> cells;  // (row key, column key) -> text
    int cellCount = 0;
};

TEST(ReportBuilder, CrossTableSumsSortsAndCallsTheCellCallback)
{
    TReportBuilder builder(Layout(R"(<band name="M" height="30"><text x="0" y="0" width="100" height="16">Matrix</text>
        <crosstab name="Cross1" x="0" y="20" row-title="Hz" column-title="µm" cell-format="0" row-sort="descending"/></band>)"));
    // The callback fills (row key, column key, value) triples; the two values for (5, 10) are
    // summed into one cell.
    builder.SetCrossFillCallback([](const QString& name, std::vector<TCrossValue>& v) {
        ASSERT_EQ(name, "Cross1");
        v = {{"5", "10", 1}, {"20", "10", 2}, {"5", "30", 3}, {"5", "10", 4}, {"20", "30", 2.6}};
    });
    std::vector<QString> seen;
    // Called once for each body cell, in printed order; it may change the cell, and here the cell
    // holding 5 is filled yellow.
    builder.SetCrossCellCallback([&](TCrossCell& cell) {
        seen.push_back(cell.RowKey + "/" + cell.ColumnKey + "=" + cell.Text);
        if (cell.Value.toInt() == 5)
            cell.Fill = Qt::yellow;
    });
    builder.ShowBand("M");
    TPreparedReport report = builder.Finish();
    // Rows sorted descending as numbers (20 before 5), columns as given; 1 + 4 summed to 5; 2.6 rounds to 3.
    const std::vector<QString> expected = {"20/10=2", "20/30=3", "5/10=5", "5/30=3"};
    EXPECT_EQ(seen, expected);
    QStringList texts = report.PageTexts(0);
    // The table's texts follow "Matrix" in the page's item order.
    const int matrix = texts.indexOf("Matrix");
    ASSERT_GE(matrix, 0);
    const QStringList table = texts.mid(matrix + 1);
    // Title row, key row, two body rows.
    const QStringList expectedTable = {"µm", "Hz", "10", "30", "20", "2", "3", "5", "5", "3"};
    EXPECT_EQ(table.mid(0, expectedTable.size()), expectedTable);
    bool yellow = false;
    for (const auto& item : report.Pages[0].Items)
        yellow = yellow || (item.Text == "5" && item.Fill == QColor(Qt::yellow));
    EXPECT_TRUE(yellow);
}

TEST(ReportBuilder, LargeCrossTableBreaksIntoPagesAndColumnBlocks)
{
    // 32 columns at least 60 wide need about 1920 units against 718 printable, so the columns
    // split into blocks, and 90 rows spill over several pages.
    TReportBuilder builder(Layout(R"(<band name="M" height="30">
        <crosstab name="Big" x="0" y="0" row-title="row" min-cell-width="60"/></band>)"));
    const int rows = 90, columns = 32;
    builder.SetCrossFillCallback([&](const QString&, std::vector<TCrossValue>& v) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                v.push_back({QString("r%1").arg(r), QString("c%1").arg(c), r * 100 + c});
    });
    builder.ShowBand("M");
    // The footer's top, in page coordinates: margin plus printable height minus footer.
    const double bottom = 37.795 + builder.PageHeight() - 20;
    TPreparedReport report = builder.Finish();
    ASSERT_GT(report.PageCount(), 2);

    std::map<QString, int> cellsSeen;
    std::set<QString> columnsInHeaders;
    for (int p = 0; p < report.PageCount(); ++p) {
        std::set<QString> headerKeys;
        // The top of the "row" title cell; column keys on the same line count as header. The value
        // -1 means no header has been seen yet on this page.
        double headerTop = -1;
        for (const auto& item : report.Pages[p].Items) {
            if (item.Kind != TObjectKind::Text || item.Text.isEmpty() || item.Text.startsWith("Page"))
                continue;
            EXPECT_LE(item.Rect.bottom(), bottom + 0.01) << item.Text.toStdString();
            EXPECT_LE(item.Rect.right(), 37.795 + builder.PageWidth() + 0.01) << item.Text.toStdString();
            if (item.Text == "row")
                headerTop = item.Rect.top();
            else if (item.Text.startsWith('c') && item.Rect.top() == headerTop) {
                headerKeys.insert(item.Text);
                columnsInHeaders.insert(item.Text);
            } else if (item.Text[0].isDigit())
                ++cellsSeen[item.Text];
        }
        // Every page of the table starts with its column header.
        EXPECT_FALSE(headerKeys.empty()) << "page " << p + 1;
    }
    EXPECT_EQ(int(columnsInHeaders.size()), columns);
    // 90 × 32 = 2880 distinct cells, none lost between blocks or pages.
    ASSERT_EQ(int(cellsSeen.size()), rows * columns);
    for (const auto& [text, count] : cellsSeen)
        EXPECT_EQ(count, 1) << text.toStdString();
}

TEST(ReportBuilder, EmptyCrossTablePrintsOnlyItsBand)
{
    // No fill callback is set, so the cross table has no values and only the band's own text is
    // printed.
    TReportBuilder builder(Layout(R"(<band name="M" height="40"><text x="0" y="0" width="100" height="16">Bounds</text>
        <crosstab name="Cross4" x="0" y="20"/></band>)"));
    builder.ShowBand("M");
    TPreparedReport report = builder.Finish();
    EXPECT_TRUE(report.PageTexts(0).contains("Bounds"));
    EXPECT_EQ(report.PageCount(), 1);
}

struct TEmptyValueCase {
    const char* Name;
    const char* Separator;  // nullptr: none
    const char* Text;
    QString Printed;
};

class ReportTextWithEmptyValues : public ::testing::TestWithParam<TEmptyValueCase> {};

// Fields: p.LINE "L4", p.SPAN 412, p.NONE NULL-like empty, p.BLANK blanks only; [gone] is unanswered.
TEST_P(ReportTextWithEmptyValues, LeavesOutWhatBelongsToAnEmptyValue)
{
    const TEmptyValueCase& c = GetParam();
    // The separator attribute is written only when the case gives one.
    const QString separator = c.Separator ? QStringLiteral(R"( separator="%1")").arg(QString::fromUtf8(c.Separator)) : QString();
    // The text is escaped because it is placed inside XML.
    TReportBuilder builder(Layout(QStringLiteral(R"(<band name="T" height="20"><text x="0" y="0" width="300" height="20"%1>%2</text></band>)")
                                      .arg(separator, QString::fromUtf8(c.Text).toHtmlEscaped())));
    builder.SetFieldCallback([](const QString& ds, const QString& f) -> QVariant {
        if (ds != "p") return {};
        if (f == "LINE") return QStringLiteral("L4");
        if (f == "SPAN") return 412;
        // An empty string counts as an empty value, as do blanks only and a name no callback
        // answers.
        if (f == "NONE") return QString();
        if (f == "BLANK") return QStringLiteral("  ");
        return {};
    });
    builder.ShowBand("T");
    const TPreparedReport report = builder.Finish();
    // The band sits right below the page header (40) and the title (30).
    const TPlacedItem* printed = nullptr;
    for (const auto& item : report.Pages[0].Items)
        if (item.Kind == TObjectKind::Text && std::abs(item.Rect.top() - (37.795 + 70)) < 0.01)
            printed = &item;
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->Text, c.Printed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportTextWithEmptyValues,
    ::testing::Values(
        TEmptyValueCase{"ValueWithUnit", nullptr, "[p.SPAN] m", "412 m"},
        TEmptyValueCase{"EmptyValueDropsItsUnit", nullptr, "[p.NONE] m", ""},
        TEmptyValueCase{"BlanksCountAsEmpty", nullptr, "[p.BLANK] m", ""},
        TEmptyValueCase{"UnansweredNameCountsAsEmpty", nullptr, "[gone] m", ""},
        TEmptyValueCase{"OneValueLeftKeepsTheText", nullptr, "[p.NONE] [p.SPAN] m", " 412 m"},
        TEmptyValueCase{"LabelWithoutValuesStays", nullptr, "Span width", "Span width"},
        TEmptyValueCase{"TemplateNumberIsNeverEmpty", nullptr, "[p.NONE] × [0.5] s", " × 0.5 s"},
        TEmptyValueCase{"AllParts", "   ·   ", "[p.LINE]   ·   [p.SPAN] m   ·   Autumn", "L4   ·   412 m   ·   Autumn"},
        TEmptyValueCase{"EmptyFirstPart", "   ·   ", "[p.NONE]   ·   [p.NONE]   ·   Autumn", "Autumn"},
        TEmptyValueCase{"EmptyMiddlePart", "   ·   ", "[p.LINE]   ·   [p.NONE] m   ·   Autumn", "L4   ·   Autumn"},
        TEmptyValueCase{"EmptyLastParts", "   ·   ", "[p.LINE]   ·   [p.NONE]   ·   [p.BLANK]", "L4"},
        TEmptyValueCase{"EveryPartEmpty", "   ·   ", "[p.NONE]   ·   [p.BLANK]", ""},
        TEmptyValueCase{"PartDropsItsLabel", "   ·   ", "Recorder [p.NONE]   ·   Line [p.LINE]", "Line L4"},
        TEmptyValueCase{"SeparatorNotInText", " | ", "[p.LINE] m", "L4 m"}),
    [](const ::testing::TestParamInfo<TEmptyValueCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
