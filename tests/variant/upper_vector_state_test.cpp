// The bundle evaluation starts with the upper halves of the vector registers unused, whatever Qt left
// in them (see records/upper_vector_state.h).
#include "tests/support/upper_vector_state_probe.h"
#include "variant/subspan.h"

#include <gtest/gtest.h>

TEST(CalcSubspanMatrix, RunsWithTheUpperVectorHalvesUnused)
{
    if (!UpperVectorStateObservable())
        GTEST_SKIP() << "this processor does not show the upper halves' state";
    TRecorderSetup setup;
    setup.NAmpli = 2;
    setup.AmpliBounds[0] = 10;
    setup.AmpliBounds[1] = 20;
    setup.NFreq = 2;
    setup.FreqBounds[0] = 1;
    setup.FreqBounds[1] = 2;
    TMatrixData matrix;
    matrix.Force = 14400;
    matrix.Weight = 1;
    matrix.SubspanLength = 60;
    matrix.SensorDistance = 4;
    matrix.Counts[1][1] = 7;
    MarkUpperVectorStateInUse();
    CalcSubspanMatrix(setup, matrix);
    EXPECT_EQ(UpperVectorStateInUse(), false);
}
