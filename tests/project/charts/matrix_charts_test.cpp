/*
 * Tests the functions that turn a recorder setup and a count matrix into chart series, axis
 * labels, number strings, grid cells, parsed counts and a close decision, without drawing
 * anything. SmallMatrix builds one setup of four amplitude classes and three frequency classes
 * with a few counts, and each test passes it through one function and compares whole point lists
 * built with Pts. Counts are indexed [amplitude class][frequency class]. YearlyCounts scales them
 * by YearFactor, while SubspanCounts leaves them unscaled.
 */
#include "project/charts/matrix_charts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Four amplitude classes (10|20|40|60|80 µm), three frequency classes (5|10|20|40 Hz), two wind
// classes; a few counts spread so that every filler has something to find.
struct SmallMatrix {
    TRecorderSetup Setup;
    TMatrixData Matrix;

    SmallMatrix()
    {
        // MinAmpli is the lowest edge and AmpliBounds hold the upper bound of each class, in µm;
        // frequency and wind work the same way.
        Setup.NAmpli = 4;
        Setup.MinAmpli = 10;
        Setup.AmpliBounds[0] = 20;
        Setup.AmpliBounds[1] = 40;
        Setup.AmpliBounds[2] = 60;
        Setup.AmpliBounds[3] = 80;
        Setup.NFreq = 3;
        Setup.MinFreq = 5;
        Setup.FreqBounds[0] = 10;
        Setup.FreqBounds[1] = 20;
        Setup.FreqBounds[2] = 40;
        Setup.NWind = 2;
        Setup.WindBounds[0] = 5;
        Setup.WindBounds[1] = 10;
        // Indexed [amplitude class][frequency class].
        Matrix.Counts[0][0] = 10;
        Matrix.Counts[0][2] = 2;
        Matrix.Counts[1][1] = 4;
        Matrix.Counts[3][1] = 1;
        Matrix.Counts[5][5] = 999;  // outside the used classes: must be ignored
        // Doubles every count in the yearly source.
        Matrix.YearFactor = 2;
    }
};

// Builds an expected point list from braces so that a whole series compares in one EXPECT_EQ.
TChartPoints Pts(std::initializer_list<TChartPoint> List)
{
    return TChartPoints(List);
}

}  // namespace

// Each bar list starts with {1, 0}, and a class with no counts shows as 1 rather than 0; the first
// value is the bar and the second its position.
TEST(MatrixCharts, ClassBarsSumRowsAndColumnsScaledToAYear)
{
    SmallMatrix m;
    // rows: (10 + 2) x 2 = 24, 4 x 2 = 8, empty -> 1, 1 x 2 = 2
    EXPECT_EQ(AmpliClassPoints(m.Setup, YearlyCounts(m.Matrix)),
              Pts({{1, 0}, {24, 1}, {8, 2}, {1, 3}, {2, 4}}));
    // columns: 10 x 2 = 20, (4 + 1) x 2 = 10, 2 x 2 = 4
    EXPECT_EQ(FreqClassPoints(m.Setup, YearlyCounts(m.Matrix)), Pts({{1, 0}, {20, 1}, {10, 2}, {4, 3}}));
}

TEST(MatrixCharts, EmptyMatrixDrawsEveryAmplitudeBarAtOneAndNoAccumulatedLine)
{
    SmallMatrix m;
    // Zeroes every count.
    m.Matrix.Counts = {};
    EXPECT_EQ(AmpliClassPoints(m.Setup, YearlyCounts(m.Matrix)),
              Pts({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    // With nothing counted there is nothing to accumulate, so the line has no points.
    EXPECT_TRUE(AccuAmplPoints(m.Setup, m.Matrix).AccAmp.empty());
}

TEST(MatrixCharts, SubspanSourceIsUnscaled)
{
    SmallMatrix m;
    // Amplitude class 2 appears at position 3 with its raw 7, since the subspan source ignores
    // YearFactor.
    m.Matrix.SubspanCounts[2][0] = 7;
    EXPECT_EQ(AmpliClassPoints(m.Setup, SubspanCounts(m.Matrix)),
              Pts({{1, 0}, {1, 1}, {1, 2}, {7, 3}, {1, 4}}));
}

TEST(MatrixCharts, WindBarsArePercentOfMeasurements)
{
    SmallMatrix m;
    // 30 of 80 measurements is 37.5 percent and 10 of 80 is 12.5; wind bars start at position 1.
    m.Matrix.WindCounts = {30, 10};
    m.Matrix.NoOfMess = 80;
    EXPECT_EQ(WindClassPoints(m.Setup, m.Matrix), Pts({{37.5, 1}, {12.5, 2}}));
    // With no measurements the percentages cannot be formed, and the function throws instead of
    // dividing by zero.
    m.Matrix.NoOfMess = 0;
    EXPECT_THROW(WindClassPoints(m.Setup, m.Matrix), std::domain_error);
}

TEST(MatrixCharts, AccumulatedCyclesRunFromTheTopClassDownAndSNCurveNeedsAFactor)
{
    SmallMatrix m;
    // A positive FACTOR turns the S-N curve on; CyclesToFailure gives one value per amplitude
    // class.
    m.Matrix.FACTOR = 500;
    m.Matrix.CyclesToFailure[0] = 1e6;
    m.Matrix.CyclesToFailure[1] = 5e5;
    m.Matrix.CyclesToFailure[2] = 0;
    m.Matrix.CyclesToFailure[3] = 1e5;
    const TAccuPoints accu = AccuAmplPoints(m.Setup, m.Matrix);
    EXPECT_EQ(accu.Labels, Pts({{10000, 0}, {10000, 1}, {10000, 2}, {10000, 3}, {10000, 4}}));
    // Yearly class sums are 24, 8, 0, 2. Adding from the top class down gives 2 at position 4,
    // still 2 at position 3, 10 at position 2 and 34 at position 1.
    EXPECT_EQ(accu.AccAmp, Pts({{2, 4}, {2, 3}, {10, 2}, {34, 1}}));
    EXPECT_TRUE(accu.SNCurveVisible);
    // One point per class at position class + 1, listed from the top down; class 2 is left out
    // because its CyclesToFailure is 0.
    EXPECT_EQ(accu.SNCurve, Pts({{1e5, 4}, {5e5, 2}, {1e6, 1}}));

    // A negative FACTOR hides the S-N curve and leaves it without points.
    m.Matrix.FACTOR = -1;
    const TAccuPoints withoutFactor = AccuAmplPoints(m.Setup, m.Matrix);
    EXPECT_FALSE(withoutFactor.SNCurveVisible);
    EXPECT_TRUE(withoutFactor.SNCurve.empty());
}

TEST(MatrixCharts, MaxAmplitudePerFrequencyColumnAtMidFrequency)
{
    SmallMatrix m;
    // True asks for the bending limit as well; the maximum amplitudes do not depend on it.
    const TMaxAmpliPoints max = MaxAmpliPoints(m.Setup, m.Matrix, m.Matrix.Counts, true);
    // mid frequencies (5+10)/2, (10+20)/2, (20+40)/2; highest classes 1, 4, 1
    EXPECT_EQ(max.MaxAmp, Pts({{7.5, 1}, {15, 4}, {30, 1}}));
    // Frequency column 1 holds counts in amplitude classes 1 and 3, so its highest class is
    // position 4, the largest of the three columns.
    EXPECT_EQ(max.HighestClass, 4);
    EXPECT_EQ(max.Labels, Pts({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));

    m.Matrix.Counts = {};
    const TMaxAmpliPoints empty = MaxAmpliPoints(m.Setup, m.Matrix, m.Matrix.Counts, true);
    // With nothing counted, every column's maximum is position 0 and the highest class is 0.
    EXPECT_EQ(empty.MaxAmp, Pts({{7.5, 0}, {15, 0}, {30, 0}}));
    EXPECT_EQ(empty.HighestClass, 0);
}

TEST(MatrixCharts, BendingLimitLineAndAnnotation)
{
    struct Case {
        double Factor, EOut, MaxBend;
        bool SeriesOn, AnnotationOn;
        double Position;
    };
    // Class bound stresses with FACTOR 500: 20, 40, 60, 80 µm -> 10, 20, 30, 40 N/mm².
    const Case cases[] = {
        {500, 70000, 300, true, true, 2.1},  // L = 21 between 20 and 30
        {500, 50000, 400, true, true, 2.0},  // L = 20 equals a bound: exactly at its class position
        {500, 70000, 100, true, false, 0},   // L = 7 below the first bound's 10
        {20, 70000, 300, true, false, 0},    // stresses 0.4 .. 1.6, L = 21 above all
        {500, 1000, 5, true, false, 0},      // L = 0.005 below all
        {500, 0, 300, false, false, 0},      // material without modulus
        {-1, 70000, 300, false, false, 0},   // no factor
        {500, 70000, -1, false, false, 0},   // unset limit
    };
    // L is EOut × MaxBend / 1e6, and each bound stress is bound × FACTOR / 1000. For example 70000
    // × 300 / 1e6 = 21 lies between 20 at position 2 and 30 at position 3, which gives 2 + 1/10 =
    // 2.1.
    for (const Case& c : cases) {
        SmallMatrix m;
        m.Matrix.FACTOR = c.Factor;
        m.Matrix.EOut = c.EOut;
        m.Matrix.MAXBEND = c.MaxBend;
        const TMaxAmpliPoints max = MaxAmpliPoints(m.Setup, m.Matrix, m.Matrix.Counts, true);
        SCOPED_TRACE(testing::Message() << c.Factor << " " << c.EOut << " " << c.MaxBend);
        // The series is shown whenever factor, modulus and limit are all set; the annotation only
        // appears when L falls within the range of the bound stresses.
        EXPECT_EQ(max.BendingLimitVisible, c.SeriesOn);
        EXPECT_EQ(max.AnnotationVisible, c.AnnotationOn);
        if (c.AnnotationOn) {
            // A horizontal line from X 0 to X 200 at the limit's position.
            ASSERT_EQ(max.BendingLimit.size(), 2u);
            EXPECT_NEAR(max.BendingLimit[0].Y, c.Position, 1e-9);
            EXPECT_EQ(max.BendingLimit[0].X, 0);
            EXPECT_EQ(max.BendingLimit[1].X, 200);
            EXPECT_EQ(max.BendingLimit[1].Y, max.BendingLimit[0].Y);
        } else {
            EXPECT_TRUE(max.BendingLimit.empty());
        }
        // False turns off both the series and the annotation, whatever the material values.
        const TMaxAmpliPoints none = MaxAmpliPoints(m.Setup, m.Matrix, m.Matrix.Counts, false);
        EXPECT_FALSE(none.BendingLimitVisible);
        EXPECT_FALSE(none.AnnotationVisible);
    }
}

TEST(MatrixCharts, PapailiouUsesTheBoundAboveTheHighestClassAndTheSlipStart)
{
    SmallMatrix m;
    // DIST is what the stress callback receives as its distance.
    m.Matrix.DIST = 89;
    double seenDistance = 0;
    // Stresses proportional to the amplitude, slip starting at 0.05 mm.
    const TStressesAt stresses = [&](double Yb, double x) {
        seenDistance = x;
        return TWireStresses{100 * Yb, 200 * Yb, 50 * Yb, 0.05};
    };
    // Highest class 1: the bound above it, 40 µm = 0.04 mm, is below the slip start.
    const TPapailiouPoints low = PapailiouPoints(m.Setup, m.Matrix, 1, stresses);
    // At 0.04 mm the values are 100 × 0.04 = 4 for Sps, 8 for Spu and 2 for Spa, plotted at 40 µm.
    EXPECT_EQ(low.Sps, Pts({{0, 0}, {40, 4}}));
    EXPECT_EQ(low.Spu, Pts({{0, 0}, {40, 8}}));
    EXPECT_EQ(low.Spa, Pts({{0, 0}, {40, 2}}));
    EXPECT_EQ(seenDistance, 89);
    // Highest class is the top class: its own bound 80 µm, above the slip start at 50 µm.
    const TPapailiouPoints high = PapailiouPoints(m.Setup, m.Matrix, 4, stresses);
    EXPECT_EQ(high.Sps, Pts({{0, 0}, {80, 8}}));
    // Spa gains a point at the slip start, 50 × 0.05 = 2.5 at 50 µm, and ends at 50 × 0.08 = 4 at
    // 80 µm.
    EXPECT_EQ(high.Spa, Pts({{0, 0}, {50, 2.5}, {80, 4}}));
    // No occupied class: the top class's bound as well.
    EXPECT_EQ(PapailiouPoints(m.Setup, m.Matrix, 0, stresses).Sps, Pts({{0, 0}, {80, 8}}));
}

TEST(MatrixCharts, AxisLabels)
{
    struct Case {
        TAxisLabelKind Kind;
        double Dist, Factor, EOut;
        int Index;
        const char* Expected;
    };
    // Each case gives the label at one index, with DIST, FACTOR and EOut set on a fresh matrix. An
    // empty string means the index gets no label.
    const Case cases[] = {
        {TAxisLabelKind::AmpliLeft, 89, 0, 0, 0, "0"},
        {TAxisLabelKind::AmpliLeft, 89, 0, 0, 1, ""},
        {TAxisLabelKind::AmpliLeft, 89, 0, 0, 2, "40"},  // DIST 89: the bounds themselves
        {TAxisLabelKind::AmpliLeft, 89, 0, 0, 4, "80"},
        {TAxisLabelKind::AmpliLeft, 44.5, 0, 0, 2, "160"},  // (89 / 44.5)² = 4
        {TAxisLabelKind::AmpliLeft, 0, 0, 0, 2, "40"},
        {TAxisLabelKind::AmpliLeft, 89, 0, 0, 6, ""},  // beyond the classes
        {TAxisLabelKind::AmpliLeftUnscaled, 44.5, 0, 0, 2, "40"},
        {TAxisLabelKind::StrainRight, 89, 500, 70000, 0, "0.0"},
        {TAxisLabelKind::StrainRight, 89, 500, 70000, 2, "285.7"},  // 40e6 x 500 / 7e7
        {TAxisLabelKind::StrainRight, 89, 500, 70000, 3, ""},
        {TAxisLabelKind::StrainRight, 89, 500, 0, 2, ""},  // missing material: no division by zero
        {TAxisLabelKind::StrainRight, 89, 500, -1, 2, ""},
        {TAxisLabelKind::FreqLeft, 89, 0, 0, 0, "0"},
        {TAxisLabelKind::FreqLeft, 89, 0, 0, 2, "20"},
        {TAxisLabelKind::FreqLeft, 89, 0, 0, 3, ""},
        {TAxisLabelKind::FreqLeftOneDecimal, 89, 0, 0, 2, "20.0"},
        {TAxisLabelKind::WindLeft, 89, 0, 0, 0, "5.0"},
        {TAxisLabelKind::WindLeft, 89, 0, 0, 1, "10.0"},
        {TAxisLabelKind::WindLeft, 89, 0, 0, 2, ""},
    };
    for (const Case& c : cases) {
        SmallMatrix m;
        m.Matrix.DIST = c.Dist;
        m.Matrix.FACTOR = c.Factor;
        m.Matrix.EOut = c.EOut;
        EXPECT_EQ(AxisLabel(c.Kind, m.Setup, m.Matrix, c.Index), c.Expected)
            << static_cast<int>(c.Kind) << " index " << c.Index << " dist " << c.Dist;
    }
}

TEST(MatrixCharts, NumberFormats)
{
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. -0.2 becomes "0" with no
    // minus sign.
    EXPECT_EQ(FormatFixed(2.5, 0), "3");
    EXPECT_EQ(FormatFixed(-2.5, 0), "-3");
    EXPECT_EQ(FormatFixed(-0.2, 0), "0");
    EXPECT_EQ(FormatFixed(12.25, 1), "12.3");
    // The label is written as mantissa x10 E+exponent, so 5000 gives 5 and 3.
    EXPECT_EQ(CyclesAxisLabel(100), "1 x10 E+2");
    EXPECT_EQ(CyclesAxisLabel(5000), "5 x10 E+3");
    EXPECT_EQ(CyclesAxisLabel(1e10), "1 x10 E+10");
}

TEST(MatrixGrid, CellsShowAmplitudeAcrossAndFrequencyDown)
{
    SmallMatrix m;
    // The grid is NFreq + 1 rows by NAmpli + 1 columns, with cells[f + 1][a + 1] = Counts[a][f].
    // Row 0 holds the amplitude bounds and column 0 the frequency bounds under the given corner
    // caption. The last argument 1 writes the frequency bounds with one decimal.
    const TGridCells cells = MatrixGridCells(m.Setup, m.Matrix.Counts, "[Hz] / [µm]", 0);
    ASSERT_EQ(cells.size(), 4u);  // NFreq + 1 rows
    ASSERT_EQ(cells[0].size(), 5u);  // NAmpli + 1 columns
    EXPECT_EQ(cells[0][0], "[Hz] / [µm]");
    EXPECT_EQ(cells[0][1], "20");
    EXPECT_EQ(cells[0][4], "80");
    EXPECT_EQ(cells[1][0], "10");
    EXPECT_EQ(cells[3][0], "40");
    EXPECT_EQ(cells[1][1], "10");  // Counts[0][0]
    EXPECT_EQ(cells[3][1], "2");  // Counts[0][2]: amplitude class 0, frequency class 2
    EXPECT_EQ(cells[2][4], "1");  // Counts[3][1]
    EXPECT_EQ(MatrixGridCells(m.Setup, m.Matrix.Counts, "[Hz] / [mm]", 1)[2][0], "20.0");
}

// A count is a whole number from 0 to 4294967295; the refusal says which of the two a text is not.
TEST(MatrixGrid, CountCellAcceptsOnlyUnsigned32BitDecimals)
{
    // Each refusal starts with the text as typed, quoted, and then gives one of these two reasons.
    const std::string range = "is out of range: the value must be between 0 and 4294967295";
    const std::string noInteger = "is not a valid integer value";
    const struct {
        const char* Text;
        std::optional<std::uint32_t> Value;
        std::string Refusal;
    } cases[] = {
        {"0", 0u, ""},
        {"4294967295", 4294967295u, ""},
        {" 12 ", 12u, ""},
        {"00012", 12u, ""},
        {"+12", 12u, ""},
        {"-0", 0u, ""},
        {"4294967296", std::nullopt, "'4294967296' " + range},
        {"99999999999999999999999", std::nullopt, "'99999999999999999999999' " + range},
        {"-1", std::nullopt, "'-1' " + range},
        {" -5 ", std::nullopt, "' -5 ' " + range},
        {"", std::nullopt, "'' " + noInteger},
        {"  ", std::nullopt, "'  ' " + noInteger},
        {"-", std::nullopt, "'-' " + noInteger},
        {"+-1", std::nullopt, "'+-1' " + noInteger},
        {"1e3", std::nullopt, "'1e3' " + noInteger},
        {"12a", std::nullopt, "'12a' " + noInteger},
        {"1 2", std::nullopt, "'1 2' " + noInteger},
        {"3.0", std::nullopt, "'3.0' " + noInteger},
    };
    for (const auto& c : cases) {
        // An accepted text gives a value and an empty refusal; a refused one gives nullopt. Outer
        // spaces, leading zeros, a plus sign and "-0" are accepted, a signed number below zero is
        // out of range, and "+-1" is not an integer at all.
        EXPECT_EQ(ParseCountCell(c.Text), c.Value) << '"' << c.Text << '"';
        EXPECT_EQ(CountCellRefusal(c.Text), c.Refusal) << '"' << c.Text << '"';
    }
}

TEST(MatrixGrid, ParseTakesEveryCellOrNothing)
{
    SmallMatrix m;
    TGridCells cells = MatrixGridCells(m.Setup, m.Matrix.Counts, "[Hz] / [µm]", 0);
    // Row 2 is frequency class 1 and column 3 is amplitude class 2.
    cells[2][3] = "4294967295";  // amplitude class 2, frequency class 1
    const TGridParseResult ok = ParseMatrixGrid(m.Setup, m.Matrix.Counts, cells);
    ASSERT_TRUE(ok.Ok);
    EXPECT_EQ(ok.Counts[2][1], 4294967295u);
    EXPECT_EQ(ok.Counts[0][0], 10u);
    EXPECT_EQ(ok.Counts[5][5], 999u);  // outside the grid: kept

    // Amplitude class 1, frequency class 2. The failure reports the grid row and column and the
    // refusal text.
    cells[3][2] = "x";
    const TGridParseResult bad = ParseMatrixGrid(m.Setup, m.Matrix.Counts, cells);
    EXPECT_FALSE(bad.Ok);
    EXPECT_EQ(bad.BadRow, 3);
    EXPECT_EQ(bad.BadColumn, 2);
    EXPECT_EQ(bad.Message, "'x' is not a valid integer value");

    cells.pop_back();  // a grid smaller than the classes is not a valid grid
    // With the row holding "x" gone and every remaining cell valid, the failure comes from the
    // missing row alone.
    cells[3 - 1][2] = "1";
    EXPECT_FALSE(ParseMatrixGrid(m.Setup, m.Matrix.Counts, cells).Ok);
}

TEST(MatrixGrid, CloseQuery)
{
    // The first argument says whether the grid changed. Unchanged closes without asking, and
    // changed with no answer keeps the window open.
    EXPECT_EQ(CloseActionFor(false, std::nullopt), TCloseAction::Close);
    EXPECT_EQ(CloseActionFor(true, TCloseAnswer::Yes), TCloseAction::SaveThenClose);
    EXPECT_EQ(CloseActionFor(true, TCloseAnswer::No), TCloseAction::Close);
    EXPECT_EQ(CloseActionFor(true, TCloseAnswer::Cancel), TCloseAction::KeepOpen);
    EXPECT_EQ(CloseActionFor(true, std::nullopt), TCloseAction::KeepOpen);
}
