#include "records/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Relative comparison for values that went through exp/ln on the way.
void ExpectClose(double expected, double actual)
{
    EXPECT_NEAR(expected, actual, std::abs(expected) * 1e-12) << "expected " << expected;
}

// Two amplitude classes 0-100-200 µm, two frequency classes 5-15-25 Hz (mids 10 and 20 Hz).
TRecorderSetup SmallSetup()
{
    TRecorderSetup s;
    s.NAmpli = 2;
    s.MinAmpli = 0;
    s.AmpliBounds[0] = 100;
    s.AmpliBounds[1] = 200;
    s.NFreq = 2;
    s.MinFreq = 5;
    s.FreqBounds[0] = 15;
    s.FreqBounds[1] = 25;
    return s;
}

// 600 measurements of 6 s every 600 s: one hour of measuring, YearFactor 8760.
void OneHourOfMeasuring(TRecorderSetup& setup, TMatrixData& m)
{
    setup.CycleTimeBase = 1;
    setup.CycleCount = 600;
    setup.Duration = 6;
    m.NoOfMess = 600;
}

// Upper branch Sigma = 100 x N^-0.2, lower Sigma = 50 x N^-0.25, meeting at M.
void TwoBranchCurve(TMatrixData& m, double M)
{
    m.A = 100;
    m.Y = -0.2;
    m.B = 50;
    m.Z = -0.25;
    m.M = M;
}

}  // namespace

TEST(CalcStatistics, IntervalRecorderScalesMeasuringTimeToAYear)
{
    // Interval 10 s x 60 = 600 s; 600 measurements of 6 s: hours = 600 x 6 / 3600 = 1,
    // YearFactor = 8760 / 1 = 8760.
    // Counts: 2 half cycles at 10 Hz, 4 at 20 Hz.
    // NumOfCycles = (2 + 4) x 8760 / 2 = 26280.
    // VibrationTime = (2 / 10 + 4 / 20) x 8760 / 3600 / 2 = 0.4 x 8760 / 7200 = 0.48666... h.
    TRecorderSetup setup = SmallSetup();
    setup.CycleTimeBase = 10;
    setup.CycleCount = 60;
    setup.Duration = 6;
    TMatrixData m;
    m.NoOfMess = 600;
    m.Counts[0][0] = 2;
    m.Counts[1][1] = 4;
    m.Counts[5][5] = 1000;  // outside the classes in use: ignored
    CalcStatistics(setup, m);
    EXPECT_DOUBLE_EQ(1.0, m.TotalDuration);
    EXPECT_DOUBLE_EQ(8760.0, m.YearFactor);
    EXPECT_DOUBLE_EQ(26280.0, m.NumOfCycles);
    EXPECT_DOUBLE_EQ(3504.0 / 7200.0, m.VibrationTime);
}

TEST(CalcStatistics, SingleCountGivesTheWorkedVibrationTime)
{
    // 2 half cycles at 10 Hz with YearFactor 8760: NumOfCycles 8760, VibrationTime
    // 8760 x 2 / 10 / 3600 / 2 = 0.24333 h.
    TRecorderSetup setup = SmallSetup();
    TMatrixData m;
    OneHourOfMeasuring(setup, m);
    m.Counts[1][0] = 2;
    CalcStatistics(setup, m);
    EXPECT_DOUBLE_EQ(8760.0, m.NumOfCycles);
    EXPECT_DOUBLE_EQ(8760.0 * 2 / 10 / 3600 / 2, m.VibrationTime);
}

TEST(CalcStatistics, WithoutIntervalTheTimeStampsGiveTheDuration)
{
    // Interval 0: 12 h between the time stamps whatever NoOfMess says; YearFactor 8760 / 12 = 730.
    TRecorderSetup setup = SmallSetup();
    setup.CycleTimeBase = 5;
    setup.CycleCount = 0;
    setup.Duration = 6;
    TMatrixData m;
    m.NoOfMess = 999;
    m.FirstMeas = 45000.0;
    m.LastMeas = 45000.5;
    CalcStatistics(setup, m);
    EXPECT_DOUBLE_EQ(12.0, m.TotalDuration);
    EXPECT_DOUBLE_EQ(730.0, m.YearFactor);
    EXPECT_DOUBLE_EQ(0.0, m.NumOfCycles);
}

TEST(CalcStatistics, ImplausibleCountsAreDroppedAboveTenPerPeriod)
{
    // Mid frequency 1 Hz (0.5..1.5), measured 1 h: the limit is 1 x 1 x 3600 x 10 = 36000.
    // 36000 stays, 36001 becomes 0. NumOfCycles = 36000 x 8760 / 2 = 157,680,000;
    // VibrationTime = 36000 / 1 x 8760 / 3600 / 2 = 43800 h.
    TRecorderSetup setup = SmallSetup();
    setup.MinFreq = 0.5;
    setup.FreqBounds[0] = 1.5;
    TMatrixData m;
    OneHourOfMeasuring(setup, m);
    m.DropImplausible = 1;
    m.Counts[0][0] = 36000;
    m.Counts[1][0] = 36001;
    CalcStatistics(setup, m);
    EXPECT_EQ(36000u, m.Counts[0][0]);
    EXPECT_EQ(0u, m.Counts[1][0]);
    EXPECT_DOUBLE_EQ(157680000.0, m.NumOfCycles);
    EXPECT_DOUBLE_EQ(43800.0, m.VibrationTime);

    // Without the switch nothing is dropped.
    m.DropImplausible = 0;
    m.Counts[1][0] = 36001;
    CalcStatistics(setup, m);
    EXPECT_EQ(36001u, m.Counts[1][0]);
}

TEST(CalcStatistics, FaultsEndTheRoutineAfterTheFieldsWrittenSoFar)
{
    constexpr double untouched = 123.0;
    struct Case {
        const char* name;
        int cycleCount;       // interval with CycleTimeBase 1
        std::uint32_t noOfMess;
        double first, last;
        double minFreq;       // 5 normally; -15 makes the first mid frequency 0
        double totalDuration;  // expected after the fault
        bool yearFactorWritten;
    };
    const Case cases[] = {
        {"no measurements with an interval", 600, 0, 0, 0, 5, 0.0, false},
        {"no interval, equal time stamps", 0, 10, 45000, 45000, 5, 0.0, false},
        {"no interval, last before first", 0, 10, 45001, 45000, 5, -24.0, false},
        {"mid frequency 0 in a used column", 600, 600, 0, 0, -15, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup = SmallSetup();
        setup.CycleTimeBase = 1;
        setup.CycleCount = std::uint16_t(c.cycleCount);
        setup.Duration = 6;
        setup.MinFreq = c.minFreq;
        TMatrixData m;
        m.NoOfMess = c.noOfMess;
        m.FirstMeas = c.first;
        m.LastMeas = c.last;
        m.YearFactor = m.VibrationTime = m.NumOfCycles = untouched;
        EXPECT_THROW(CalcStatistics(setup, m), std::domain_error);
        EXPECT_DOUBLE_EQ(c.totalDuration, m.TotalDuration);
        if (c.yearFactorWritten) {
            EXPECT_DOUBLE_EQ(8760.0, m.YearFactor);
            EXPECT_DOUBLE_EQ(0.0, m.NumOfCycles);  // reset, then the first cell faulted
        } else {
            EXPECT_DOUBLE_EQ(untouched, m.YearFactor);
            EXPECT_DOUBLE_EQ(untouched, m.NumOfCycles);
        }
    }
}

TEST(CalcStatistics, ZeroMidFrequencyOutsideTheUsedColumnsIsNoFault)
{
    TRecorderSetup setup = SmallSetup();  // columns 2.. have bounds 0: mid 0 there
    TMatrixData m;
    OneHourOfMeasuring(setup, m);
    EXPECT_NO_THROW(CalcStatistics(setup, m));
}

TEST(CalcStressFactor, PoffenbergerSwartWorkedExample)
{
    // p = sqrt(STRESS x AREA / EI) = sqrt(50 x 400 / 2e8) = sqrt(1e-4) = 0.01 /mm.
    // p x DIST = 0.89; exp(-0.89) = 0.41065575275;
    // denominator 4 x (0.41065575275 - 1 + 0.89) = 1.20262301101;
    // numerator p^2 x DOUT x EOut = 1e-4 x 28 x 70000 = 196;
    // FACTOR = 196 / 1.20262301101 = 162.977091080 N/mm² per mm.
    TMatrixData m;
    m.STRESS = 50;
    m.AREA = 400;
    m.EI = 2e8;
    m.DOUT = 28;
    m.EOut = 70000;
    m.DIST = 89;
    CalcStressFactor(m);
    EXPECT_NEAR(162.977091080, m.FACTOR, 1e-8);
    EXPECT_DOUBLE_EQ(400.0, m.AREA);  // inputs unchanged
}

TEST(CalcStressFactor, FaultsGiveTheMarkerAndNeverRaise)
{
    struct Case {
        const char* name;
        double stress, area, ei, dist;
    };
    const Case cases[] = {
        {"STRESS 0: p = 0 gives 0/0", 0, 400, 2e8, 89},
        {"EI 0: division by zero", 50, 400, 0, 89},
        {"negative tension: root of a negative value", -50, 400, 2e8, 89},
        {"exp overflows for a large negative distance", 50, 400, 2e8, -1e6},
        {"tension overflows", 1e300, 1e300, 2e8, 89},
        {"NaN input", std::numeric_limits<double>::quiet_NaN(), 400, 2e8, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStressFactorParams params;
        params.STRESS = c.stress;
        params.AREA = c.area;
        params.EI = c.ei;
        params.DIST = c.dist;
        params.DOUT = 28;
        params.EOut = 70000;
        params.FACTOR = 55;
        EXPECT_NO_THROW(CalcStressFactor(params));
        EXPECT_EQ(-1.0, params.FACTOR);
    }
}

TEST(CalcClassStresses, FactorTimesMidAmplitudeInMillimetres)
{
    // FACTOR 160; classes 0-100, 100-200, 200-300 µm: mids 0.05, 0.15, 0.25 mm -> 8, 24, 40.
    TRecorderSetup setup;
    setup.NAmpli = 3;
    setup.AmpliBounds = {100, 200, 300};
    TMatrixData m;
    m.FACTOR = 160;
    m.ClassStresses[3] = 7;  // beyond NAmpli: kept
    CalcClassStresses(setup, m);
    EXPECT_DOUBLE_EQ(8.0, m.ClassStresses[0]);
    EXPECT_DOUBLE_EQ(24.0, m.ClassStresses[1]);
    EXPECT_DOUBLE_EQ(40.0, m.ClassStresses[2]);
    EXPECT_DOUBLE_EQ(7.0, m.ClassStresses[3]);
}

TEST(CalcCyclesToFailure, BranchesMeetAtMWithTheUpperBranchOwningM)
{
    // Class stresses 8, 24, 40 as above; M = 24.
    // Upper branch Sigma = 100 x N^-0.2 -> N = (s / 100)^-5; lower Sigma = 50 x N^-0.25 -> N = (s / 50)^-4.
    // s = 8 < M:  (0.16)^-4 = 1 / 0.00065536 = 1525.87890625
    // s = 24 = M: (0.24)^-5 = 1 / 0.0007962624 = 1255.86741255 (the lower branch would give 18.838)
    // s = 40 > M: (0.4)^-5 = 1 / 0.01024 = 97.65625
    TRecorderSetup setup;
    setup.NAmpli = 3;
    setup.AmpliBounds = {100, 200, 300};
    TMatrixData m;
    m.FACTOR = 160;
    TwoBranchCurve(m, 24);
    CalcCyclesToFailure(setup, m);
    EXPECT_DOUBLE_EQ(24.0, m.ClassStresses[1]);
    ExpectClose(1525.87890625, m.CyclesToFailure[0]);
    ExpectClose(1.0 / 0.0007962624, m.CyclesToFailure[1]);
    ExpectClose(97.65625, m.CyclesToFailure[2]);
}

TEST(CalcCyclesToFailure, MissingFactorFollowsThePowerRulesForNegativeStresses)
{
    // FACTOR -1: stresses -0.05 and -0.15, below M = 10: lower branch.
    // Z = -0.25: exponent -4 is integral -> (-0.05 / 50)^-4 = (1e-3)^-4 = 1e12.
    // Z = -0.3: exponent -3.33 is fractional -> 0.
    TRecorderSetup setup;
    setup.NAmpli = 2;
    setup.AmpliBounds = {100, 200};
    TMatrixData m;
    m.FACTOR = -1;
    TwoBranchCurve(m, 10);
    CalcCyclesToFailure(setup, m);
    ExpectClose(1e12, m.CyclesToFailure[0]);
    m.Z = -0.3;
    CalcCyclesToFailure(setup, m);
    EXPECT_EQ(0.0, m.CyclesToFailure[0]);
    EXPECT_EQ(0.0, m.CyclesToFailure[1]);
}

TEST(CalcCyclesToFailure, FaultsAreRaised)
{
    struct Case {
        const char* name;
        double factor, A, Y, B, Z;
    };
    const Case cases[] = {
        {"A = 0 on the upper branch", 160, 0, -0.2, 50, -0.25},
        {"Y = 0 on the upper branch", 160, 100, 0, 50, -0.25},
        {"B = 0 on the lower branch", 1, 100, -0.2, 0, -0.25},
        {"NaN factor", std::numeric_limits<double>::quiet_NaN(), 100, -0.2, 50, -0.25},
        {"power overflows", 160, 100, -1e-3, 50, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        setup.NAmpli = 1;
        setup.AmpliBounds = {200};  // stress = factor x 0.1
        TMatrixData m;
        m.FACTOR = c.factor;
        m.A = c.A;
        m.Y = c.Y;
        m.B = c.B;
        m.Z = c.Z;
        m.M = 10;
        m.CyclesToFailure[0] = 5;
        EXPECT_ANY_THROW(CalcCyclesToFailure(setup, m));
        EXPECT_EQ(5.0, m.CyclesToFailure[0]);
    }
}

TEST(CalcAnnualMatrix, CountsTimesYearFactorWithinTheArrays)
{
    TRecorderSetup setup;
    setup.NAmpli = 255;  // damaged counts: bounded by the 32 x 32 matrix
    setup.NFreq = 255;
    TMatrixData m;
    m.YearFactor = 730;
    m.Counts[0][1] = 3;
    m.Counts[31][31] = 2;
    CalcAnnualMatrix(setup, m);
    EXPECT_DOUBLE_EQ(2190.0, m.AnnualCounts[0][1]);
    EXPECT_DOUBLE_EQ(1460.0, m.AnnualCounts[31][31]);
    EXPECT_DOUBLE_EQ(0.0, m.AnnualCounts[5][5]);
}

TEST(CalcLifetime, MinersRule)
{
    // damage = 1000 / 1e6 + 500 / 1e5 = 0.001 + 0.005 = 0.006 per year; Leben = 1 / 0.006 = 166.667 years.
    TRecorderSetup setup = SmallSetup();
    TMatrixData m;
    m.AnnualCounts[0][0] = 1000;
    m.AnnualCounts[1][1] = 500;
    m.CyclesToFailure = {1e6, 1e5};
    m.AnnualCounts[2][0] = 1e9;  // outside the classes in use
    CalcLifetime(setup, m);
    EXPECT_DOUBLE_EQ(1.0 / 0.006, m.Leben);
}

TEST(CalcLifetime, NoDamageMeansTheMarkerLifetime)
{
    TRecorderSetup setup = SmallSetup();
    TMatrixData m;
    m.CyclesToFailure = {1e6, 1e5};
    CalcLifetime(setup, m);
    EXPECT_EQ(100000.0, m.Leben);
}

TEST(CalcLifetime, ZeroCyclesToFailureIsAFaultEvenWithoutCounts)
{
    TRecorderSetup setup = SmallSetup();
    TMatrixData m;
    m.Leben = 42;
    m.CyclesToFailure = {1e6, 0};  // class 1 has no counts either
    m.AnnualCounts[0][0] = 10;
    EXPECT_THROW(CalcLifetime(setup, m), std::domain_error);
    EXPECT_EQ(42.0, m.Leben);

    // Zero beyond NAmpli takes no part.
    m.CyclesToFailure = {1e6, 1e5, 0};
    CalcLifetime(setup, m);
    EXPECT_DOUBLE_EQ(1.0 / 1e-5, m.Leben);
}

TEST(Evaluation, FullChainOfTheLifetimeDriver)
{
    // Chain in the driver's order: stress factor, cycles to failure, statistics, annual matrix, lifetime.
    // Setup: classes 0-100-200 µm, 5-15-25 Hz; 1 h of measuring (YearFactor 8760).
    // FACTOR 160 (as given by the device): class stresses 8 and 24; with M = 24 the cycles to failure are
    // 1525.87890625 and 1255.86741255 (see above).
    // Counts 10 in (0,0) and 20 in (1,1): AnnualCounts 87600 and 175200.
    // damage = 87600 / 1525.87890625 + 175200 x 0.0007962624 = 57.409536 + 139.50517248 = 196.91470848;
    // Leben = 1 / 196.91470848 = 0.00507834081 years.
    TRecorderSetup setup = SmallSetup();
    TMatrixData m;
    OneHourOfMeasuring(setup, m);
    m.Counts[0][0] = 10;
    m.Counts[1][1] = 20;
    m.FACTOR = 160;
    TwoBranchCurve(m, 24);
    CalcCyclesToFailure(setup, m);
    CalcStatistics(setup, m);
    CalcAnnualMatrix(setup, m);
    CalcLifetime(setup, m);
    EXPECT_DOUBLE_EQ(87600.0, m.AnnualCounts[0][0]);
    EXPECT_DOUBLE_EQ(175200.0, m.AnnualCounts[1][1]);
    EXPECT_NEAR(0.00507834081, m.Leben, 1e-11);
}
