// The matrix window's evaluation: one full chain over a 32 x 32 matrix, and one sweep of the
// outer-wire stress model over 100 amplitudes as the Papailiou page would ask for them.
#include "records/bending_stress.h"
#include "records/conductor_rings.h"
#include "records/evaluation.h"

#include <benchmark/benchmark.h>

namespace {

// Uses every amplitude and frequency class, with rising bounds: k = 0 gives 20 and 3, k = 1 gives
// 40 and 5.
TRecorderSetup FullSetup()
{
    TRecorderSetup s;
    s.NAmpli = MaxAmpliClasses;
    s.NFreq = MaxFreqClasses;
    s.MinAmpli = 0;
    s.MinFreq = 1;
    for (int k = 0; k < MaxAmpliClasses; ++k) {
        s.AmpliBounds[k] = 20.0 * (k + 1);
        s.FreqBounds[k] = 1 + 2.0 * (k + 1);
    }
    s.CycleTimeBase = 1;
    s.CycleCount = 600;
    s.Duration = 6;
    return s;
}

TMatrixData FullMatrix()
{
    TMatrixData m;
    // Every cell is non-zero and grows with row and column, so no class is skipped as empty:
    // [0][0] = 1 * 3 * 17 = 51, [1][2] = 2 * 5 * 17 = 170.
    for (int r = 0; r < MaxAmpliClasses; ++r)
        for (int c = 0; c < MaxFreqClasses; ++c)
            m.Counts[r][c] = std::uint32_t((r + 1) * (c + 3) * 17);
    m.NoOfMess = 144 * 90;
    m.DropImplausible = 1;
    m.STRESS = 50;
    m.AREA = 400;
    m.EI = 2e8;
    m.DOUT = 28;
    m.EOut = 70000;
    m.DIST = 89;
    m.A = 450;
    m.Y = -0.2;
    m.B = 263;
    m.Z = -0.168;
    m.M = 22.5;
    return m;
}

void BM_EvaluationChain32x32(benchmark::State& state)
{
    const TRecorderSetup setup = FullSetup();
    const TMatrixData input = FullMatrix();
    for (auto _ : state) {
        // A fresh copy each pass, because the calculations work on m in place; reusing it would
        // feed one pass's results into the next.
        TMatrixData m = input;
        CalcStressFactor(m);
        CalcCyclesToFailure(setup, m);
        CalcStatistics(setup, m);
        CalcAnnualMatrix(setup, m);
        CalcLifetime(setup, m);
        // Keeps the final result alive so the whole chain cannot be dropped as unused.
        benchmark::DoNotOptimize(m.Leben);
    }
}
BENCHMARK(BM_EvaluationChain32x32);

void BM_CalcStressesSweep100(benchmark::State& state)
{
    TSeil seil;
    BuildConductorRings(seil, {{1, 3.45, 200000}, {6, 3.45, 200000}, {12, 3.45, 70000}, {18, 3.45, 70000},
                               {24, 3.45, 70000}});
    seil.SetTension(30000);
    TSimpleDaten daten;
    daten.CopyFrom(seil.Daten());
    for (auto _ : state) {
        // Amplitudes 0.02 * i run from 0.02 (i = 1) to 2.0 (i = 100) in even steps.
        for (int i = 1; i <= 100; ++i) {
            daten.CalcStresses(0.02 * i, 89);
            benchmark::DoNotOptimize(daten.Spa);
        }
    }
}
BENCHMARK(BM_CalcStressesSweep100);

}  // namespace
