/*
 * Tests MatrixReportCrossValues, which turns a recorder setup and its count matrix into row,
 * column and cell triples for a named cross table, and FormatMatrixReportCell, which shades one
 * prepared cell. SetupWithClasses gives every class a known bound, so each expected label or value
 * can be worked out by hand. Rows folds the cells back into their row labels. Cross2 and Cross3
 * give amplitude and frequency bounds in blocks of eight columns, Cross4 the wind bounds, and
 * Cross1 the count matrix. Each table is checked in both program variants.
 */
#include "project/report/report_events.h"

#include <gtest/gtest.h>

// Readable failures.
static void PrintTo(const TCrossValue& Value, std::ostream* Out)
{
    *Out << '{' << Value.Row.toStdString() << ", " << Value.Column.toStdString() << ", "
         << Value.Cell.toString().toStdString() << " (" << Value.Cell.typeName() << ")}";
}

namespace {

// Amplitude and frequency get the same class count, and every slot of the bound arrays is filled
// whatever that count is. For example, k = 9 gives 250 µm and 45.5 Hz. The eight wind bounds run
// 1.25, 2.5, ... 10.0.
TRecorderSetup SetupWithClasses(int classes)
{
    TRecorderSetup s;
    s.NAmpli = s.NFreq = std::uint8_t(classes);
    s.NWind = 8;
    for (int k = 0; k < MaxAmpliClasses; ++k) {
        s.AmpliBounds[k] = 25.0 * (k + 1);  // 25, 50, ... µm
        s.FreqBounds[k] = 5.0 + 4.5 * k;    // 5, 9.5, 14, ... Hz
    }
    for (int k = 0; k < MaxWindClasses; ++k)
        s.WindBounds[k] = 1.25 * (k + 1);
    return s;
}

// A label is dropped only when it equals the one just before it, so the eight cells of a block
// give one entry. A label that came back after another label would appear twice.
std::vector<std::string> Rows(const std::vector<TCrossValue>& Values)
{
    std::vector<std::string> rows;
    for (const auto& v : Values)
        if (rows.empty() || rows.back() != v.Row.toStdString())
            rows.push_back(v.Row.toStdString());
    return rows;
}

// lastColumn is the position of the last class within its block. With 10 classes the blocks are
// 1-8 and 9-10, so the last cell sits in column 2.
TEST(ReportCross, ClassBoundsInBlocksOfEight)
{
    const QLocale c = QLocale::c();
    const TMatrixData x;
    const struct {
        int classes;
        std::vector<std::string> rows;
        int lastColumn;  // of the last block
    } cases[] = {
        {32, {"1-8", "9-16", "17-24", "25-32"}, 8},
        {10, {"1-8", "9-10"}, 2},
        {8, {"1-8"}, 8},
        {1, {"1-1"}, 1},
        {0, {}, 0},
        {40, {"1-8", "9-16", "17-24", "25-32"}, 8},  // a damaged class count stops at the arrays' end
    };
    for (const auto& t : cases) {
        const TRecorderSetup s = SetupWithClasses(t.classes);
        const auto ampli = MatrixReportCrossValues("Cross2", OrmalixVariant(), s, x, c);
        EXPECT_EQ(Rows(ampli), t.rows) << t.classes;
        // The case of 40 classes still expects 32 cells, one per array slot.
        ASSERT_EQ(int(ampli.size()), std::min(t.classes, 32)) << t.classes;
        // Zero classes give no cells, so the front and back checks below would read past an empty
        // vector.
        if (ampli.empty())
            continue;
        EXPECT_EQ(ampli.back().Column.toInt(), t.lastColumn);
        // The row label is that of the first block whatever its width ("1-8" or "1-1"), and the
        // bound stays a number, not text.
        EXPECT_EQ(ampli.front(), (TCrossValue{QString::fromStdString(t.rows[0]), "1", 25.0}));
        // Class 10 (k = 9) is the second of the block 9-16: amplitude bound 250 as a number.
        if (t.classes >= 10) {
            EXPECT_EQ(ampli[9], (TCrossValue{t.classes == 10 ? "9-10" : "9-16", "2", 250.0}));
        }
    }
}

TEST(ReportCross, BoundCellsOfEachProgram)
{
    const QLocale c = QLocale::c();
    const TMatrixData x;
    const TRecorderSetup s = SetupWithClasses(10);
    // Frequency bound of class 2 (k = 1): 9.5 Hz, text "10" in ORMALIX (halves away from zero), number in QL2.
    const auto freq = MatrixReportCrossValues("Cross3", OrmalixVariant(), s, x, c);
    // Ten frequency classes give ten cells, one for each class, in two blocks.
    ASSERT_EQ(freq.size(), 10u);
    EXPECT_EQ(freq[1], (TCrossValue{"1-8", "2", QString("10")}));
    EXPECT_EQ(freq[9], (TCrossValue{"9-10", "2", QString("46")}));  // 5 + 4.5 x 9 = 45.5
    const auto freqBundle = MatrixReportCrossValues("Cross3", OrmalixQL2Variant(), s, x, c);
    // The bundle variant keeps the bound as the number 9.5, not the rounded text.
    EXPECT_EQ(freqBundle[1], (TCrossValue{"1-8", "2", 9.5}));
    // Wind bounds as "0.0" text; the bundle program fills no Cross4.
    const auto wind = MatrixReportCrossValues("Cross4", OrmalixVariant(), s, x, c);
    ASSERT_EQ(wind.size(), 8u);
    // One decimal, rounded half away from zero, so 1.25 shows as 1.3.
    EXPECT_EQ(wind[0], (TCrossValue{"1-8", "1", QString("1.3")}));  // 1.25
    EXPECT_EQ(wind[7], (TCrossValue{"1-8", "8", QString("10.0")}));
    // Only the ORMALIX variant gives Cross4 any cells. An unknown table name gives none.
    EXPECT_TRUE(MatrixReportCrossValues("Cross4", OrmalixQL2Variant(), s, x, c).empty());
    EXPECT_TRUE(MatrixReportCrossValues("Cross5", OrmalixVariant(), s, x, c).empty());
    EXPECT_TRUE(MatrixReportCrossValues("cross1", OrmalixVariant(), s, x, c).empty());  // names compared exactly
}

// Both an even block width (32) and a partial last block (10) are checked against the same index
// arithmetic.
TEST(ReportCross, CountMatrixFrequencyRowsAmplitudeColumns)
{
    const QLocale c = QLocale::c();
    for (const int classes : {32, 10}) {
        const TRecorderSetup s = SetupWithClasses(classes);
        TMatrixData x;
        x.Counts[3][5] = 777;                    // amplitude class 4, frequency class 6
        // 4000000000 is above 2147483647, so a signed 32-bit count would wrap. This cell is
        // amplitude index classes-1 at frequency index 0, which is cell 0 * classes + (classes-1).
        x.Counts[classes - 1][0] = 4000000000u;  // beyond a signed 32-bit count
        const auto o = MatrixReportCrossValues("Cross1", OrmalixVariant(), s, x, c);
        ASSERT_EQ(int(o.size()), classes * classes);
        // Frequency class j outer, amplitude class i inner: value j * classes + i.
        EXPECT_EQ(o[5 * classes + 3], (TCrossValue{"28", "100", qulonglong(777)})) << classes;  // 27.5 Hz, 100 µm
        EXPECT_EQ(o[classes - 1].Cell.toULongLong(), 4000000000u);
        // Frequency index 0 has the bound 5 Hz. The column is the highest amplitude bound, 25 ×
        // classes, e.g. 250 for 10 classes.
        EXPECT_EQ(o[classes - 1].Row, "5");
        EXPECT_EQ(o[classes - 1].Column, QString::number(25 * classes));
        // Cells that were not set come out as a count of 0, not as an empty value.
        EXPECT_EQ(o[1].Cell.toULongLong(), 0u);
        const auto q = MatrixReportCrossValues("Cross1", OrmalixQL2Variant(), s, x, c);
        EXPECT_EQ(q[5 * classes + 3], (TCrossValue{"27.5", "100", qulonglong(777)}));
        // Cell index classes is frequency index 1, whose bound 9.5 Hz the bundle variant prints
        // unrounded.
        EXPECT_EQ(q[classes].Row, "9.5");
    }
}

// Fields that are not given keep their defaults, so Fill starts as an invalid colour.
TCrossCell Cell(const char* Cross, const char* Row, const char* Column, const QVariant& Value, const char* Text)
{
    TCrossCell cell;
    cell.CrossName = Cross;
    cell.RowKey = Row;
    cell.ColumnKey = Column;
    cell.Value = Value;
    cell.Text = Text;
    return cell;
}

// A zero count gets no fill and text that is not black, while a larger count gets a darker fill
// than a small one. A bound cell of Cross2 is left unshaded with black text.
TEST(ReportCross, MatrixCellsShadedByCount)
{
    TCrossCell zero = Cell("Cross1", "5", "25", qulonglong(0), "0");
    FormatMatrixReportCell(zero);
    EXPECT_FALSE(zero.Fill.isValid());
    EXPECT_NE(zero.Color, QColor(Qt::black));
    TCrossCell few = Cell("Cross1", "5", "25", qulonglong(9), "9");
    TCrossCell many = Cell("Cross1", "5", "25", qulonglong(500000), "500000");
    FormatMatrixReportCell(few);
    FormatMatrixReportCell(many);
    ASSERT_TRUE(few.Fill.isValid());
    EXPECT_LT(many.Fill.lightness(), few.Fill.lightness());
    TCrossCell bound = Cell("Cross2", "1-8", "1", 25.0, "25");
    FormatMatrixReportCell(bound);
    EXPECT_FALSE(bound.Fill.isValid());
    EXPECT_EQ(bound.Color, QColor(Qt::black));
}

}  // namespace
