#include "variant/subspan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Amplitude classes 0-10-20-30-50 µm (mids 5, 15, 25, 40); frequency classes 0-0.8-2.4-11.6 Hz
// (mids 0.4, 1.6, 7.0).
TRecorderSetup BundleSetup()
{
    TRecorderSetup s;
    s.NAmpli = 4;
    s.MinAmpli = 0;
    s.AmpliBounds[0] = 10;
    s.AmpliBounds[1] = 20;
    s.AmpliBounds[2] = 30;
    s.AmpliBounds[3] = 50;
    s.NFreq = 3;
    s.MinFreq = 0;
    s.FreqBounds[0] = 0.8;
    s.FreqBounds[1] = 2.4;
    s.FreqBounds[2] = 11.6;
    return s;
}

// F0 = sqrt(14400 / 1) x 0.5 / 60 = 1 Hz. Counts: column 0 holds 1..4, column 1 10..40, column 2 100..400.
TMatrixData BundleMatrix(double sensorDistance)
{
    TMatrixData m;
    m.Force = 14400;
    m.Weight = 1;
    m.SubspanLength = 60;
    m.SensorDistance = sensorDistance;
    for (int r = 0; r < 4; ++r) {
        m.Counts[r][0] = r + 1;
        m.Counts[r][1] = 10 * (r + 1);
        m.Counts[r][2] = 100 * (r + 1);
    }
    m.SubspanCounts[6][6] = 77;  // outside the classes in use
    return m;
}

void ExpectColumn(const TMatrixData& m, int column, std::array<std::uint32_t, 4> expected)
{
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(expected[r], m.SubspanCounts[r][column]) << "row " << r << " column " << column;
}

}  // namespace

TEST(CalcSubspanMatrix, NaturalFrequencyOfTheTautString)
{
    // F0 = sqrt(20000 / 1.5) x 0.5 / 50 = sqrt(13333.33) / 100 = 1.1547005 Hz.
    TRecorderSetup setup;
    TMatrixData m;
    m.Force = 20000;
    m.Weight = 1.5;
    m.SubspanLength = 50;
    m.SensorDistance = 10;
    CalcSubspanMatrix(setup, m);
    EXPECT_NEAR(1.1547005383792515, m.F0, 1e-15);
}

TEST(CalcSubspanMatrix, CountsMoveToTheAntinodeAmplitudeClass)
{
    // Sensor 10 m from the clamp in a 60 m subspan.
    // Column 0, mid 0.4 Hz: mode round(0.4) = 0 -> 1; sin(pi x 10 / 60) = 0.5, v = 2a = 10, 30, 50, 80.
    //   10 equals B(1): class 2; 30 equals B(3): class 4; 50 equals the top bound: class 4; 80: class 4.
    // Column 1, mid 1.6 Hz: mode 2; sin(pi / 3) = 0.8660, v = a / 0.8660 = 5.77, 17.32, 28.87, 46.19:
    //   classes 1, 2, 3, 4 (unchanged).
    // Column 2, mid 7 Hz: mode 7 limited to 2: as column 1 (mode 7 would give sin(7 pi / 6) = -0.5, v = 2a).
    const TRecorderSetup setup = BundleSetup();
    TMatrixData m = BundleMatrix(10);
    CalcSubspanMatrix(setup, m);
    EXPECT_NEAR(1.0, m.F0, 1e-15);
    ExpectColumn(m, 0, {0, 1, 0, 2 + 3 + 4});
    ExpectColumn(m, 1, {10, 20, 30, 40});
    ExpectColumn(m, 2, {100, 200, 300, 400});
    EXPECT_EQ(77u, m.SubspanCounts[6][6]);
}

TEST(CalcSubspanMatrix, SensorOnANodeSendsCountsToTheLastClass)
{
    // Sensor in the middle: mode 1 has sine 1 (v = a, counts stay); mode 2 has a sine of almost 0.
    const TRecorderSetup setup = BundleSetup();
    TMatrixData m = BundleMatrix(30);
    CalcSubspanMatrix(setup, m);
    ExpectColumn(m, 0, {1, 2, 3, 4});
    ExpectColumn(m, 1, {0, 0, 0, 100});
    ExpectColumn(m, 2, {0, 0, 0, 1000});
}

TEST(CalcSubspanMatrix, ValuesThatAreNoNumbersLandInTheLastClass)
{
    // NaN as the first limit: the mids of rows 0 and 1 are NaN and go to the last class. Row 2
    // (a = 25, mode 1 with the sensor in the middle: v = 25) finds class 3 past the NaN limit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TRecorderSetup setup = BundleSetup();
    setup.AmpliBounds[0] = nan;
    TMatrixData m = BundleMatrix(30);
    CalcSubspanMatrix(setup, m);
    ExpectColumn(m, 0, {0, 0, 3, 1 + 2 + 4});

    // An infinite top limit: the top row's mid is infinite, stays in the last class.
    setup = BundleSetup();
    setup.AmpliBounds[3] = std::numeric_limits<double>::infinity();
    m = BundleMatrix(30);
    CalcSubspanMatrix(setup, m);
    ExpectColumn(m, 0, {1, 2, 3, 4});

    // A huge frequency mid: mode limited to 2 in floating point, no integer overflow.
    setup = BundleSetup();
    setup.FreqBounds[2] = 1e300;
    m = BundleMatrix(10);
    CalcSubspanMatrix(setup, m);
    ExpectColumn(m, 2, {100, 200, 300, 400});
}

TEST(CalcSubspanMatrix, MissingBundleParameterGivesAPlainCopy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {0, 0.001, -5, nan, inf};
    for (int parameter = 0; parameter < 4; ++parameter)
        for (double value : bad) {
            SCOPED_TRACE(testing::Message() << "parameter " << parameter << " = " << value);
            const TRecorderSetup setup = BundleSetup();
            TMatrixData m = BundleMatrix(10);
            double* fields[] = {&m.SubspanLength, &m.Force, &m.Weight, &m.SensorDistance};
            *fields[parameter] = value;
            CalcSubspanMatrix(setup, m);
            EXPECT_EQ(-1.0, m.F0);
            ExpectColumn(m, 0, {1, 2, 3, 4});
            ExpectColumn(m, 2, {100, 200, 300, 400});
            EXPECT_EQ(77u, m.SubspanCounts[6][6]);
        }
}

TEST(CalcSubspanMatrix, NoClassesConvertNothing)
{
    for (int which = 0; which < 2; ++which) {
        TRecorderSetup setup = BundleSetup();
        (which == 0 ? setup.NAmpli : setup.NFreq) = 0;
        TMatrixData m = BundleMatrix(10);
        m.SubspanCounts[0][0] = 55;
        CalcSubspanMatrix(setup, m);
        EXPECT_EQ(55u, m.SubspanCounts[0][0]);
        EXPECT_EQ(0u, m.SubspanCounts[1][0]);
    }
}

TEST(CalcSubspanMatrix, DamagedClassCountsStayWithinTheMatrixAndKeepTheSum)
{
    TRecorderSetup setup;
    setup.NAmpli = 200;
    setup.NFreq = 200;
    for (int k = 0; k < MaxAmpliClasses; ++k) {
        setup.AmpliBounds[k] = 10.0 * (k + 1);
        setup.FreqBounds[k] = 2.0 * (k + 1);
    }
    TMatrixData m;
    m.Force = 20000;
    m.Weight = 1.5;
    m.SubspanLength = 50;
    m.SensorDistance = 7;
    std::uint64_t sum = 0;
    for (int r = 0; r < MaxAmpliClasses; ++r)
        for (int c = 0; c < MaxFreqClasses; ++c) {
            m.Counts[r][c] = std::uint32_t(r * 32 + c);
            sum += r * 32 + c;
        }
    CalcSubspanMatrix(setup, m);
    std::uint64_t converted = 0;
    for (const auto& row : m.SubspanCounts)
        for (std::uint32_t v : row)
            converted += v;
    EXPECT_EQ(sum, converted);
}

TEST(CalcMeasuringDuration, TimeStampsWithoutIntervalElseMeasuringTime)
{
    struct Case {
        const char* name;
        std::uint8_t timeBase;
        std::uint16_t cycleCount;
        std::uint8_t duration;
        std::uint32_t noOfMess;
        double hours;
    };
    const Case cases[] = {
        // (45000.25 - 45000) x 24 = 6 h
        {"interval 0", 1, 0, 6, 999, 6.0},
        {"time base 0", 0, 600, 6, 999, 6.0},
        // 1440 x 6 / 3600 = 2.4 h
        {"with interval", 1, 600, 6, 1440, 2.4},
        // 4e9 x 255 / 3600 = 283,333,333.33 h: no 32-bit wrap of the product
        {"large product", 1, 600, 255, 4000000000u, 4e9 * 255 / 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        setup.CycleTimeBase = c.timeBase;
        setup.CycleCount = c.cycleCount;
        setup.Duration = c.duration;
        TMatrixData m;
        m.NoOfMess = c.noOfMess;
        m.FirstMeas = 45000;
        m.LastMeas = 45000.25;
        CalcMeasuringDuration(setup, m);
        EXPECT_NEAR(c.hours, m.TotalDuration, c.hours * 1e-15);
        EXPECT_EQ(0.0, m.YearFactor);
    }
}
