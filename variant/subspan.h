#pragma once
// The second program's matrix evaluation: measuring duration and the conversion of the measured
// count matrix into amplitudes at the antinode of the subspan loop.
#include "records/kddata.h"

// TotalDuration in hours, from the time stamps when the recorder measures without interval.
void CalcMeasuringDuration(TRecorderSetup Setup, TMatrixData& Matrix);

// F0 and SubspanCounts from Counts, the bundle parameters of Matrix and the class bounds of Setup.
// A bundle parameter at most 0.001 (or not finite) gives F0 = -1 and a plain copy. Never raises.
void CalcSubspanMatrix(TRecorderSetup Setup, TMatrixData& Matrix);

constexpr double NoNaturalFrequency = -1;
