#pragma once
// The smallest matrix the chart windows and reports show: two amplitude classes 0-100-200, one
// frequency class 0-2 Hz (middle 1 Hz); five counts in amplitude class 1 (middle 50).
#include "records/kddata.h"

inline void SmallMatrixExample(TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ClearSetupRecord(Setup);
    Setup.NAmpli = 2;
    Setup.AmpliBounds[0] = 100;
    Setup.AmpliBounds[1] = 200;
    Setup.NFreq = 1;
    Setup.FreqBounds[0] = 2;
    ClearMatrixRecord(Matrix);
    Matrix.Counts[0][0] = 5;
}
