#pragma once
// The bridge channel's calibration line from the setup's calibration points.
#include "records/kddata.h"

// CalibC0/CalibC1 of the line through points 0 and 2; -1/0 when they do not make one.
void CalcCalibration(TRecorderSetup& Setup);
// False where CalcCalibration found no line and left its marker (C0 -1, C1 0, C2 0).
bool HasCalibrationLine(const TRecorderSetup& Setup);
