#include "project/lifetime_driver.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Two amplitude classes (100|300|500 µm), two frequency classes (5|15|25 Hz, mid 10 and 20 Hz),
// 600 measurements of 6 s every 600 s: one hour measured, year factor 8760.
// Counts: 100 half cycles in (class 0, 10 Hz), 20 in (class 1, 20 Hz).
struct Example {
    TRecorderSetup Setup;
    TMatrixData Matrix;
    TDeviceParams Device;
    TSimpleDaten Simple;

    Example()
    {
        Setup.NAmpli = 2;
        Setup.MinAmpli = 100;
        Setup.AmpliBounds[0] = 300;
        Setup.AmpliBounds[1] = 500;
        Setup.NFreq = 2;
        Setup.MinFreq = 5;
        Setup.FreqBounds[0] = 15;
        Setup.FreqBounds[1] = 25;
        Setup.CycleTimeBase = 60;
        Setup.CycleCount = 10;
        Setup.Duration = 6;
        Matrix.NoOfMess = 600;
        Matrix.Counts[0][0] = 100;
        Matrix.Counts[1][1] = 20;
        Device.MAXAMP = 250;
        Device.DIST = 89;
        Device.A = 450;
        Device.B = 263;
        Device.Y = -0.2;
        Device.Z = -0.17;
        Device.M = 15.6;
        Device.EOut = 70000;
        Device.MAXBEND = 300;
        Device.STRESS = 50;
        Device.TEMP = 20;
        Device.DOUT = 3.5;
    }

    void ExpectStatistics() const
    {
        EXPECT_DOUBLE_EQ(Matrix.TotalDuration, 1);
        EXPECT_DOUBLE_EQ(Matrix.YearFactor, 8760);
        // (100 / 10 Hz + 20 / 20 Hz) x 8760 / 3600 / 2
        EXPECT_NEAR(Matrix.VibrationTime, 13.383333333, 1e-8);
        // 120 half cycles x 8760 / 2
        EXPECT_DOUBLE_EQ(Matrix.NumOfCycles, 525600);
    }
};

const TLayerRows SteelCoreAluminium = {{1, 3.5, 200000}, {6, 3.5, 200000}, {12, 3.5, 70000}};

}  // namespace

TEST(LifetimeDriver, UseChoiceAboveThreeCountsAsNone)
{
    EXPECT_EQ(UseChoiceOf(0), useStrandData);
    EXPECT_EQ(UseChoiceOf(2), useFactor);
    EXPECT_EQ(UseChoiceOf(3), useNone);
    EXPECT_EQ(UseChoiceOf(200), useNone);
}

TEST(LifetimeDriver, StrandSumsOfTheWiresOwnArea)
{
    double area = 0, ei = 0;
    SumStrandData({{1, 3.5, 0}, {6, 3.5, 0}, {12, 3.5, 0}}, area, ei);
    EXPECT_NEAR(area, 182.8014, 1e-4);  // 19 x 3.5² x pi / 4
    SumStrandData(SteelCoreAluminium, area, ei);
    // (7 x 200000 + 12 x 70000) x 3.5^4 x pi / 64
    EXPECT_NEAR(ei, 16500233.6653, 1e-3);
    SumStrandData({}, area, ei);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(ei, 0);
}

// The stress/amplitude factor taken from the row: class stresses 50 x 400 / 2000 = 10 (lower S-N
// branch, (10/263)^(1/-0.17) = 225,258,337 cycles) and 50 x 800 / 2000 = 20 (upper branch,
// (20/450)^(1/-0.2) = 5,766,503.9 cycles); damage 876,000 / 225,258,337 + 175,200 / 5,766,503.9.
TEST(LifetimeDriver, FactorFromTheDeviceRow)
{
    Example x;
    x.Device.USE = useFactor;
    x.Device.FACTOR = 50;
    x.Matrix.STRESS = 7;
    x.Matrix.AREA = 8;
    x.Matrix.EI = 9;
    x.Matrix.DOUT = 10;
    ASSERT_TRUE(EvaluateMatrix(x.Setup, x.Matrix, x.Device, {}, x.Simple));
    EXPECT_EQ(x.Matrix.FACTOR, 50);
    EXPECT_EQ(x.Matrix.MAXAMP, 250);
    EXPECT_EQ(x.Matrix.DIST, 89);
    EXPECT_EQ(x.Matrix.EOut, 70000);
    EXPECT_EQ(x.Matrix.MAXBEND, 300);
    EXPECT_EQ(x.Matrix.A, 450);
    EXPECT_EQ(x.Matrix.Z, -0.17);
    EXPECT_DOUBLE_EQ(x.Matrix.ClassStresses[0], 10);
    EXPECT_DOUBLE_EQ(x.Matrix.ClassStresses[1], 20);
    EXPECT_NEAR(x.Matrix.CyclesToFailure[0] / 225258336.957, 1, 1e-9);
    EXPECT_NEAR(x.Matrix.CyclesToFailure[1] / 5766503.90625, 1, 1e-9);
    EXPECT_DOUBLE_EQ(x.Matrix.AnnualCounts[0][0], 876000);
    EXPECT_DOUBLE_EQ(x.Matrix.AnnualCounts[1][1], 175200);
    EXPECT_NEAR(x.Matrix.Leben, 29.1789946941, 1e-8);
    x.ExpectStatistics();
    // Conductor values are not taken with a given factor.
    EXPECT_EQ(x.Matrix.STRESS, 7);
    EXPECT_EQ(x.Matrix.AREA, 8);
    EXPECT_EQ(x.Matrix.EI, 9);
    EXPECT_EQ(x.Matrix.DOUT, 10);
    EXPECT_EQ(x.Simple.NL, 0);
}

// AREA 200 mm², EI 2e7 N·mm²: p = sqrt(50 x 200 / 2e7) = 0.0223607 /mm;
// FACTOR = p² x 3.5 x 70000 / (4 x (exp(-89 p) - 1 + 89 p)) = 27.17916588.
TEST(LifetimeDriver, AreaAndEIFromTheDeviceRow)
{
    Example x;
    x.Device.USE = useAreaEI;
    x.Device.AREA = 200;
    x.Device.EI = 2e7;
    x.Device.FACTOR = 999;  // not used
    ASSERT_TRUE(EvaluateMatrix(x.Setup, x.Matrix, x.Device, SteelCoreAluminium, x.Simple));
    EXPECT_EQ(x.Matrix.AREA, 200);
    EXPECT_EQ(x.Matrix.EI, 2e7);
    EXPECT_EQ(x.Matrix.STRESS, 50);
    EXPECT_EQ(x.Matrix.TEMP, 20);
    EXPECT_EQ(x.Matrix.DOUT, 3.5);
    EXPECT_NEAR(x.Matrix.FACTOR, 27.1791658761, 1e-8);
    EXPECT_NEAR(x.Matrix.ClassStresses[1], 10.8716663505, 1e-8);
    EXPECT_NEAR(x.Matrix.Leben, 724.945609709, 1e-6);
    x.ExpectStatistics();
    EXPECT_EQ(x.Simple.NL, 0);  // rings only for strand data
}

// Layers 1 + 6 steel and 12 aluminium wires of 3.5 mm: AREA 182.8014 mm², EI 16,500,233.67 N·mm²,
// FACTOR 27.86058254; rings: core, 6 on pitch 7 mm, 12 on pitch 14 mm; tension 50 x AREA.
TEST(LifetimeDriver, StrandDataGiveAreaEIAndTheConductorRings)
{
    Example x;
    x.Device.USE = useStrandData;
    x.Device.AREA = 1;  // not used
    ASSERT_TRUE(EvaluateMatrix(x.Setup, x.Matrix, x.Device, SteelCoreAluminium, x.Simple));
    EXPECT_NEAR(x.Matrix.AREA, 182.801422531, 1e-8);
    EXPECT_NEAR(x.Matrix.EI, 16500233.6653, 1e-3);
    EXPECT_NEAR(x.Matrix.FACTOR, 27.8605825404, 1e-8);
    EXPECT_NEAR(x.Matrix.Leben, 626.68052175, 1e-6);
    x.ExpectStatistics();
    EXPECT_EQ(x.Simple.NL, 2);
    EXPECT_EQ(x.Simple.n[1], 6);
    EXPECT_EQ(x.Simple.n[2], 12);
    EXPECT_EQ(x.Simple.E[2], 70000);
    EXPECT_NEAR(x.Simple.T, 9140.07112654, 1e-6);
    EXPECT_DOUBLE_EQ(x.Simple.alpha, 0.24434609527920614);
    EXPECT_DOUBLE_EQ(x.Simple.mu, 0.5);
}

TEST(LifetimeDriver, NoneRunsOnlyTheStatistics)
{
    for (int use : {3, 4, 255}) {
        Example x;
        x.Device.USE = use;
        x.Device.FACTOR = 50;
        x.Matrix.ClassStresses[0] = 1.5;
        x.Matrix.CyclesToFailure[0] = 2.5;
        x.Matrix.Leben = 3.5;
        x.Matrix.A = 4.5;
        ASSERT_TRUE(EvaluateMatrix(x.Setup, x.Matrix, x.Device, SteelCoreAluminium, x.Simple));
        EXPECT_EQ(x.Matrix.FACTOR, -1);
        EXPECT_EQ(x.Matrix.EOut, -1);
        EXPECT_EQ(x.Matrix.MAXBEND, -1);
        EXPECT_EQ(x.Matrix.MAXAMP, 250);
        EXPECT_EQ(x.Matrix.DIST, 89);
        EXPECT_EQ(x.Matrix.ClassStresses[0], 1.5);
        EXPECT_EQ(x.Matrix.CyclesToFailure[0], 2.5);
        EXPECT_EQ(x.Matrix.Leben, 3.5);
        EXPECT_EQ(x.Matrix.A, 4.5);
        x.ExpectStatistics();
    }
}

TEST(LifetimeDriver, StatisticsFailureWithoutFactorGoesToTheCaller)
{
    Example x;
    x.Device.USE = useNone;
    x.Matrix.NoOfMess = 0;  // interval set: zero hours measured
    EXPECT_ANY_THROW(EvaluateMatrix(x.Setup, x.Matrix, x.Device, {}, x.Simple));
}

TEST(LifetimeDriver, BadInputFailsWithFactorMinusOneAndKeepsTheConductorModel)
{
    // A first successful strand evaluation fills the conductor model.
    Example ok;
    ok.Device.USE = useStrandData;
    ASSERT_TRUE(EvaluateMatrix(ok.Setup, ok.Matrix, ok.Device, SteelCoreAluminium, ok.Simple));
    const double tension = ok.Simple.T;

    struct Case {
        const char* Name;
        int Use;
        TLayerRows Layers;
        double EI;
        std::uint32_t NoOfMess;
    };
    const Case cases[] = {
        {"strand data without layers: 0/0 factor, then the lifetime sum", useStrandData, {}, 0, 600},
        {"layer of wire diameter 0", useStrandData, {{1, 3.5, 200000}, {6, 0, 200000}}, 0, 600},
        {"EI of 0", useAreaEI, {}, 0, 600},
        {"no measurement time", useFactor, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Example x;
        x.Simple = ok.Simple;
        x.Device.USE = c.Use;
        x.Device.AREA = 200;
        x.Device.EI = c.EI;
        x.Device.FACTOR = 50;
        x.Matrix.NoOfMess = c.NoOfMess;
        EXPECT_FALSE(EvaluateMatrix(x.Setup, x.Matrix, x.Device, c.Layers, x.Simple));
        EXPECT_EQ(x.Matrix.FACTOR, -1);
        EXPECT_EQ(x.Matrix.EOut, 70000);  // written before the failure, stays
        EXPECT_EQ(x.Simple.T, tension);
        EXPECT_EQ(x.Simple.NL, 2);
    }
}
