#pragma once
// Evaluation of one count matrix: measuring duration and its scaling to a year, the
// Poffenberger/Swart stress/amplitude factor, class stresses, cycles to failure from the two-branch
// S-N curve, counts per year and the lifetime by Miner's rule.
//
// Arithmetic faults raise std::domain_error (division by zero, invalid operation) or
// std::overflow_error; fields written before the fault keep their new values. Only rows below
// NAmpli and columns below NFreq (at most the array sizes) take part.
#include "records/kddata.h"

// The stress-factor inputs and result, in the order the matrix record holds them; the project editor
// passes its own copy of this block.
struct TStressFactorParams {
    double DOUT = 0;
    double EOut = 0;
    double MAXBEND = 0;
    double MAXAMP = 0;
    double AREA = 0;
    double EI = 0;
    double STRESS = 0;
    double TEMP = 0;
    double FACTOR = 0;
    double DIST = 0;
};

TStressFactorParams StressFactorParamsOf(const TMatrixData& Matrix);

// Hours actually spent measuring: the time-stamp span when the recorder measures without interval,
// otherwise the number of measurements times their length. Never raises.
double MeasuringHours(const TRecorderSetup& Setup, const TMatrixData& Matrix);

// Middle of amplitude class r (µm) and of frequency class c (Hz).
double MidAmplitude(const TRecorderSetup& Setup, int r);
double MidFrequency(const TRecorderSetup& Setup, int c);

void CalcStatistics(const TRecorderSetup& Setup, TMatrixData& Matrix);
// Any fault gives FACTOR = -1; never raises.
void CalcStressFactor(TStressFactorParams& Params);
void CalcStressFactor(TMatrixData& Matrix);
void CalcClassStresses(const TRecorderSetup& Setup, TMatrixData& Matrix);
void CalcCyclesToFailure(const TRecorderSetup& Setup, TMatrixData& Matrix);
void CalcAnnualMatrix(const TRecorderSetup& Setup, TMatrixData& Matrix);
// A zero damage sum gives Leben = 100000 (no damage counted).
void CalcLifetime(const TRecorderSetup& Setup, TMatrixData& Matrix);

constexpr double NoDamageLifetime = 100000;
constexpr double NoStressFactor = -1;
