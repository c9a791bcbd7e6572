// Each calculation that the chart windows run on the GUI thread starts with the upper halves of the
// vector registers unused, whatever Qt left in them: otherwise its SSE arithmetic runs several times
// slower on processors with AVX.
#include "records/bending_stress.h"
#include "records/conductor_rings.h"
#include "records/evaluation.h"
#include "records/upper_vector_state.h"
#include "tests/support/upper_vector_state_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The inputs every calculation case works on, built fresh for each test so one calculation's
// results do not feed the next.
struct TInputs {
    TRecorderSetup Setup;
    TMatrixData Matrix;
    TSimpleDaten Conductor;
};

// A small but filled setup: two amplitude and two frequency classes, counts in two matrix cells,
// the matrix constants set one by one, and a conductor of three rings under tension whose data
// Conductor takes over.
TInputs EvaluationInputs()
{
    TInputs in;
    in.Setup.NAmpli = 2;
    in.Setup.AmpliBounds[0] = 100;
    in.Setup.AmpliBounds[1] = 200;
    in.Setup.NFreq = 2;
    in.Setup.MinFreq = 5;
    in.Setup.FreqBounds[0] = 15;
    in.Setup.FreqBounds[1] = 25;
    in.Setup.CycleTimeBase = 1;
    in.Setup.CycleCount = 600;
    in.Setup.Duration = 6;
    in.Matrix.NoOfMess = 600;
    in.Matrix.Counts[0][0] = 2;
    in.Matrix.Counts[1][1] = 4;
    in.Matrix.STRESS = 50;
    in.Matrix.AREA = 400;
    in.Matrix.EI = 2e8;
    in.Matrix.DOUT = 28;
    in.Matrix.EOut = 70000;
    in.Matrix.DIST = 89;
    in.Matrix.FACTOR = 20;
    in.Matrix.YearFactor = 8760;
    in.Matrix.AnnualCounts[0][0] = 17520;
    in.Matrix.CyclesToFailure[0] = 1e9;
    in.Matrix.CyclesToFailure[1] = 1e8;
    in.Matrix.A = 450;
    in.Matrix.Y = -0.2;
    in.Matrix.B = 263;
    in.Matrix.Z = -0.168;
    in.Matrix.M = 22.5;
    TSeil seil;
    BuildConductorRings(seil, {{1, 3.45, 200000}, {6, 3.45, 200000}, {12, 3.45, 70000}});
    seil.SetTension(30000);
    in.Conductor.CopyFrom(seil.Daten());
    return in;
}

using TCalculation = TCalculationCase<TInputs>;

// Parameterised over named calculations; each instance gets one TCalculation from the list below.
class UpperVectorStateAtCalculation : public testing::TestWithParam<TCalculation> {};

}  // namespace

TEST(ClearUpperVectorState, MarksTheUpperHalvesUnused)
{
    // Without a readable state the test skips rather than passes.
    if (!UpperVectorStateObservable())
        GTEST_SKIP() << "this processor does not show the upper halves' state";
    // Puts the upper halves in use first, so the check shows that ClearUpperVectorState changes
    // the state and does not merely find it clear.
    MarkUpperVectorStateInUse();
    ClearUpperVectorState();
    EXPECT_EQ(UpperVectorStateInUse(), false);
}

TEST_P(UpperVectorStateAtCalculation, RunsWithTheUpperHalvesUnused)
{
    if (!UpperVectorStateObservable())
        GTEST_SKIP() << "this processor does not show the upper halves' state";
    TInputs inputs = EvaluationInputs();
    // GetParam() is the calculation of this instance, run on the fresh inputs.
    EXPECT_EQ(UpperVectorStateAfter(GetParam(), inputs), false);
}

// The last argument names each instance after its calculation, so a failure reads as, for example,
// Evaluation/UpperVectorStateAtCalculation.RunsWithTheUpperHalvesUnused/Lifetime.
INSTANTIATE_TEST_SUITE_P(
    Evaluation, UpperVectorStateAtCalculation,
    testing::Values(TCalculation{"Statistics", [](TInputs& in) { CalcStatistics(in.Setup, in.Matrix); }},
                    TCalculation{"StressFactor", [](TInputs& in) { CalcStressFactor(in.Matrix); }},
                    TCalculation{"ClassStresses", [](TInputs& in) { CalcClassStresses(in.Setup, in.Matrix); }},
                    TCalculation{"CyclesToFailure", [](TInputs& in) { CalcCyclesToFailure(in.Setup, in.Matrix); }},
                    TCalculation{"AnnualMatrix", [](TInputs& in) { CalcAnnualMatrix(in.Setup, in.Matrix); }},
                    TCalculation{"Lifetime", [](TInputs& in) { CalcLifetime(in.Setup, in.Matrix); }},
                    TCalculation{"OuterWireStresses", [](TInputs& in) { in.Conductor.CalcStresses(0.5, 89); }}),
    [](const testing::TestParamInfo<TCalculation>& info) { return info.param.Name; });
