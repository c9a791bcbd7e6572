#include "records/bending_stress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void ExpectClose(double expected, double actual)
{
    EXPECT_NEAR(expected, actual, std::abs(expected) * 1e-9) << "expected " << expected;
}

// Steel core of 3 mm (E 200000) and one ring of six 3 mm aluminium wires (E 70000), tension 20 kN,
// lay angle 14 degrees, friction 0.5.
TSimpleDaten CoreAndOneRing()
{
    TSeil seil;
    seil.SetCore(3.0, 200000);
    seil.AddLayer(6, 3.0, 70000, StandardLayAngle, StandardRingFriction);
    seil.SetTension(20000);
    TSimpleDaten daten;
    daten.CopyFrom(seil.Daten());
    return daten;
}

}  // namespace

// Worked by hand for the conductor above at x = 89 mm:
//   A = pi x 9 / 4 = 7.06858347 mm² for every wire;
//   S = (1 x 200000 + 6 x 70000) x 7.06858347 = 4382521.75;
//   Tw_0 = 200000 x 7.06858347 x 20000 / S = 6451.6129 N, Tw_1 = 2258.0645 N (= 20000 x 7 / 62);
//   r_0 = 0, r_1 = 3 + 3 - (3 + 3) / 2 = 3 mm;
//   EIw_0 = 200000 x pi x 81 / 64 = 795215.64, EIw_1 = 6 x 70000 x pi x 81 / 64 = 1669952.84;
//   EI_min = 2465168.49; X_1 = 6 x 70000 x 9 x 9 x pi / 8 = 13359622.76; EI_max = 15824791.24;
//   p_min = sqrt(20000 / EI_min) = 0.0900723916, p_max = sqrt(20000 / EI_max) = 0.0355505237;
//   p_min x = 8.01644285, exp(-p_min x) = 0.000329991767;
//   p_max x = 3.16399661, tanh = 0.996435138, p_max x / tanh - 1 = 2.17531617;
//   sin(14°) = 0.241921896, cos²(14°) = 0.941473796, exp(0.5 x 0.241921896 x pi / 2) = 1.20925566;
//   sigma_slip = 0.20925566 x 2258.0645 / 7.06858347 = 66.8468839;
//   sigma_ss = 0.241921896 x 9 x 70000 / 2 x 2258.0645 x 2 x 0.5 / (0.941473796 x 7.06858347 x 70000 x 3)
//            = 123.129511;
//   SlipStartAmplitude = 4 x 2258.0645 x 0.5 x 0.241921896 / (p_max² x 0.941473796 x 7.06858347 x 70000 x 3)
//            x 2.17531617 = 1.34558761 mm.
// Yb = 0.5 mm (below the slip start):
//   kappa_min = p_min² x 0.5 / (2 x (0.000329992 - 1 + 8.01644285)) = 0.000289058657,
//   kappa_max = p_max² x 0.5 / (2 x 2.17531617) = 0.000145247821;
//   Spa = 123.129511 x 0.5 / 1.34558761 = 45.7530636; Sps = 3 x 70000 x kappa_min / 2 = 30.3511589;
//   Spu = (0 + 3) x 200000 x kappa_max / 2 = 43.5743463 (core radius and modulus).
// Yb = 2 mm (above): kappa_min = 0.00115623463, kappa_max = 0.000580991284;
//   Spa = 66.8468839 + 3 x 70000 x kappa_max / 2 = 127.850969; Sps = 121.404636; Spu = 174.297385.
TEST(TSimpleDaten, StressesBelowAndAboveTheSlipStart)
{
    TSimpleDaten daten = CoreAndOneRing();
    ASSERT_TRUE(daten.CalcStresses(0.5, 89));
    ExpectClose(3.0, daten.r[1]);
    ExpectClose(2465168.485363741, daten.EI_min);
    ExpectClose(15824791.244754335, daten.EI_max);
    ExpectClose(2258.064516129032, daten.Tw[1]);
    ExpectClose(1.345587608055796, daten.SlipStartAmplitude);
    ExpectClose(45.7530636127111, daten.Spa);
    ExpectClose(30.351158945888148, daten.Sps);
    ExpectClose(43.57434629782011, daten.Spu);

    ASSERT_TRUE(daten.CalcStresses(2.0, 89));
    ExpectClose(1.345587608055796, daten.SlipStartAmplitude);
    ExpectClose(127.85096869502084, daten.Spa);
    ExpectClose(121.40463578355259, daten.Sps);
    ExpectClose(174.29738519128043, daten.Spu);
    EXPECT_EQ(2.0, daten.Yb);
    EXPECT_EQ(89.0, daten.x);
}

TEST(TSimpleDaten, SlipStartIsTheJoinOfTheTwoLaws)
{
    TSimpleDaten daten = CoreAndOneRing();
    daten.CalcStresses(1.0, 89);
    const double slipStart = daten.SlipStartAmplitude;

    // At the slip start exactly: the linear law reaches sigma_ss.
    daten.CalcStresses(slipStart, 89);
    ExpectClose(123.12951085570522, daten.Spa);
    // Just above: sigma_slip + sigma_stick, a jump down for this conductor.
    daten.CalcStresses(slipStart * (1 + 1e-9), 89);
    ExpectClose(66.84688387807269 + 41.04317028523508, daten.Spa);
}

TEST(TSimpleDaten, RepeatedCallsAreIndependentAndProportional)
{
    TSimpleDaten daten = CoreAndOneRing();
    daten.CalcStresses(0.5, 89);
    const TSimpleDaten first = daten;
    daten.CalcStresses(1.0, 89);
    ExpectClose(2 * first.Sps, daten.Sps);
    ExpectClose(2 * first.Spu, daten.Spu);
    EXPECT_EQ(first.EI_min, daten.EI_min);  // not accumulated over calls
    daten.CalcStresses(0.5, 89);
    EXPECT_EQ(first.EI_min, daten.EI_min);
    EXPECT_EQ(first.Sps, daten.Sps);
    EXPECT_EQ(first.Spa, daten.Spa);
    EXPECT_LE(daten.EI_min, daten.EI_max);
    EXPECT_LE(daten.p_max, daten.p_min);
}

TEST(TSimpleDaten, SpuUsesTheContactWithTheSecondOuterRing)
{
    // Three layers: Spu = (2 r_1 + d_1) x E_1 x kappa_max / 2 with r_1 = d_0 / 2 + d_1 / 2.
    TSeil seil;
    BuildConductorRings(seil, {{1, 4.0, 200000}, {6, 3.0, 70000}, {12, 2.5, 60000}});
    seil.SetTension(15000);
    TSimpleDaten daten;
    daten.CopyFrom(seil.Daten());
    ASSERT_EQ(2, daten.NL);
    daten.CalcStresses(0.8, 89);
    EXPECT_EQ(3.5, daten.r[1]);
    EXPECT_EQ(2 + 3 + 1.25, daten.r[2]);
    ExpectClose((2 * 3.5 + 3.0) * 70000 * daten.kappa_max / 2, daten.Spu);
    ExpectClose(2.5 * 60000 * daten.kappa_min / 2, daten.Sps);
}

TEST(TSimpleDaten, ConductorWithoutRingsGivesNoCurves)
{
    TSeil seil;
    seil.SetCore(3.0, 200000);
    seil.SetTension(20000);
    TSimpleDaten daten = CoreAndOneRing();
    daten.CalcStresses(0.5, 89);
    daten.CopyFrom(seil.Daten());
    EXPECT_FALSE(daten.CalcStresses(0.5, 89));
    EXPECT_EQ(0.0, daten.Sps);
    EXPECT_EQ(0.0, daten.Spu);
    EXPECT_EQ(0.0, daten.Spa);
    EXPECT_EQ(0.0, daten.SlipStartAmplitude);
}

TEST(TSimpleDaten, ArithmeticFaultsAreRaised)
{
    struct Case {
        const char* name;
        double tension, coreD, ringE, x;
    };
    const Case cases[] = {
        {"no tension: 0/0 in the clamp curvature", 0, 3.0, 70000, 89},
        {"negative tension: root of a negative value", -20000, 3.0, 70000, 89},
        {"distance 0: tanh(0) divides", 20000, 3.0, 70000, 0},
        {"no axial stiffness", 20000, 3.0, 0, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSeil seil;
        seil.SetCore(c.coreD, c.ringE == 0 ? 0 : 200000);
        seil.AddLayer(6, 3.0, c.ringE, StandardLayAngle, StandardRingFriction);
        seil.SetTension(c.tension);
        TSimpleDaten daten;
        daten.CopyFrom(seil.Daten());
        EXPECT_THROW(daten.CalcStresses(0.5, c.x), std::domain_error);
    }
}
