/*
 * Evaluates one count matrix in steps, each writing TMatrixData fields that later steps read.
 * CalcStatistics sets the measuring hours and YearFactor. CalcStressFactor sets FACTOR.
 * CalcCyclesToFailure turns FACTOR into class stresses and those into cycles to failure.
 * CalcAnnualMatrix scales the counts by YearFactor. CalcLifetime sums annual counts over cycles to
 * failure. Run out of this order, a step reads stale fields. Each step first clears the upper
 * vector state and then uses checked operations, which raise on faults.
 */
#include "records/evaluation.h"

#include "records/checked_math.h"
#include "records/upper_vector_state.h"

#include <cmath>

TStressFactorParams StressFactorParamsOf(const TMatrixData& Matrix)
{
    return {Matrix.DOUT, Matrix.EOut, Matrix.MAXBEND, Matrix.MAXAMP, Matrix.AREA,
            Matrix.EI,   Matrix.STRESS, Matrix.TEMP, Matrix.FACTOR, Matrix.DIST};
}

double MeasuringHours(const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    // A product of zero means measuring without interval. Example: with no interval and time
    // stamps one and a half days apart, the result is 36 hours.
    const int interval = int(Setup.CycleTimeBase) * int(Setup.CycleCount);
    if (std::abs(interval) <= 1e-5)
        return (Matrix.LastMeas - Matrix.FirstMeas) * 24;
    // In floating point: the integer product of count and seconds could wrap.
    return double(Matrix.NoOfMess) * double(Setup.Duration) / 3600;
}

double MidAmplitude(const TRecorderSetup& Setup, int r)
{
    // Class r spans from the previous upper bound (MinAmpli for r = 0) to AmpliBounds[r]. Example:
    // MinAmpli 0 with bounds 50 and 100 gives mids 25 and 75.
    const double lower = r == 0 ? Setup.MinAmpli : Setup.AmpliBounds[r - 1];
    return (lower + Setup.AmpliBounds[r]) / 2;
}

double MidFrequency(const TRecorderSetup& Setup, int c)
{
    const double lower = c == 0 ? Setup.MinFreq : Setup.FreqBounds[c - 1];
    return (lower + Setup.FreqBounds[c]) / 2;
}

void CalcStatistics(const TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ClearUpperVectorState();
    const int rows = Setup.AmpliClassCount();
    const int cols = Setup.FreqClassCount();

    const double hours = MeasuringHours(Setup, Matrix);
    Matrix.TotalDuration = hours;
    // A last measurement before the first one would give a negative year factor and lifetime.
    if (hours < 0)
        RaiseInvalidOperation();
    // 8760 is the hours of a year. Example: 876 measured hours give YearFactor 10. Zero hours
    // raise division by zero.
    Matrix.YearFactor = CheckedDiv(8760, hours);
    Matrix.VibrationTime = 0;
    Matrix.NumOfCycles = 0;

    // A cell is cleared when it holds more than ten times the counts its mid frequency could
    // produce over the whole measuring time.
    if (Matrix.DropImplausible != 0) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (Matrix.Counts[r][c] > MidFrequency(Setup, c) * Matrix.TotalDuration * 3600 * 10)
                    Matrix.Counts[r][c] = 0;
    }

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double counts = Matrix.Counts[r][c];
            // 1 / frequency is the length of one count in seconds, so this sum is seconds per
            // year. Below it becomes hours.
            Matrix.VibrationTime =
                CheckedFinite(Matrix.VibrationTime + CheckedDiv(1, MidFrequency(Setup, c)) * counts * Matrix.YearFactor);
            Matrix.NumOfCycles = CheckedFinite(Matrix.NumOfCycles + counts * Matrix.YearFactor);
        }

    Matrix.VibrationTime = Matrix.VibrationTime / 3600 / 2;
    Matrix.NumOfCycles = Matrix.NumOfCycles / 2;
}

void CalcStressFactor(TStressFactorParams& Params)
{
    ClearUpperVectorState();
    try {
        // The steps compute p = sqrt(STRESS·AREA/EI) and FACTOR = p²·DOUT·EOut / (4·(e^(−p·DIST) −
        // 1 + p·DIST)). A zero DIST makes the denominator zero, and the catch then yields
        // NoStressFactor.
        const double p = CheckedSqrt(CheckedDiv(CheckedFinite(Params.STRESS * Params.AREA), Params.EI));
        const double pDist = CheckedFinite(p * Params.DIST);
        const double denominator = CheckedFinite(4 * (CheckedExp(-pDist) - 1 + pDist));
        const double numerator = CheckedFinite(CheckedPower(p, 2) * Params.DOUT * Params.EOut);
        Params.FACTOR = CheckedDiv(numerator, denominator);
    } catch (const std::exception&) {
        Params.FACTOR = NoStressFactor;
    }
}

void CalcStressFactor(TMatrixData& Matrix)
{
    TStressFactorParams params = StressFactorParamsOf(Matrix);
    CalcStressFactor(params);
    Matrix.FACTOR = params.FACTOR;
}

void CalcClassStresses(const TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ClearUpperVectorState();
    const int rows = Setup.AmpliClassCount();
    for (int r = 0; r < rows; ++r) {
        const double lower = r == 0 ? Setup.MinAmpli : Setup.AmpliBounds[r - 1];
        // Mid amplitude in mm: (lower + upper) / 2 / 1000.
        Matrix.ClassStresses[r] = CheckedFinite(Matrix.FACTOR * (lower + Setup.AmpliBounds[r]) / 2000);
    }
}

void CalcCyclesToFailure(const TRecorderSetup& Setup, TMatrixData& Matrix)
{
    CalcClassStresses(Setup, Matrix);
    const int rows = Setup.AmpliClassCount();
    for (int r = 0; r < rows; ++r) {
        const double s = Matrix.ClassStresses[r];
        // A stress equal to M belongs to the upper branch; a NaN stress falls to the lower one.
        if (s >= Matrix.M)
            Matrix.CyclesToFailure[r] = CheckedPower(CheckedDiv(s, Matrix.A), CheckedDiv(1, Matrix.Y));
        else
            Matrix.CyclesToFailure[r] = CheckedPower(CheckedDiv(s, Matrix.B), CheckedDiv(1, Matrix.Z));
    }
}

void CalcAnnualMatrix(const TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ClearUpperVectorState();
    const int rows = Setup.AmpliClassCount();
    const int cols = Setup.FreqClassCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            Matrix.AnnualCounts[r][c] = CheckedFinite(Matrix.Counts[r][c] * Matrix.YearFactor);
}

void CalcLifetime(const TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ClearUpperVectorState();
    const int rows = Setup.AmpliClassCount();
    const int cols = Setup.FreqClassCount();
    double damage = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            damage = CheckedFinite(damage + CheckedDiv(Matrix.AnnualCounts[r][c], Matrix.CyclesToFailure[r]));
    // Only the final division falls back to NoDamageLifetime. A fault inside the sum still raises.
    try {
        Matrix.Leben = CheckedDiv(1, damage);
    } catch (const std::exception&) {
        Matrix.Leben = NoDamageLifetime;
    }
}
