// Reading a stored measurement. One whose DATA blob is far longer than its layout, as a damaged or
// hostile file may hold, is damaged by its length alone. Goals: telling so takes no memory beyond the
// project's own copy, whatever the blob's length (BM_ReadMatrixWithOversizedBlob; counter peak_MB,
// the growth of the resident set while the measurement is read, for a blob of the argument's
// megabytes; the same for a text value of zero bytes, whose length SQLite's length() stops counting at
// its first byte: BM_ReadMatrixWithOversizedText); a whole matrix reads in well under a millisecond
// (BM_ReadWholeMatrix).
#include "peak_memory.h"
#include "project/dm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A project in memory with one recorder and one stored matrix.
std::shared_ptr<TDatabase> OneMatrix(TDM& DM)
{
    auto db = std::make_shared<TDatabase>(":memory:", true);
    CreateProjectTables(*db, OrmalixVariant());
    DM.OpenProjectTables(db, "P");
    DM.nxTProjects.Append();
    DM.nxTDevices.Append();
    DM.nxTDevices.Edit();
    DM.nxTDevices.SetValue("SERIALNO", std::string("12345678"));
    DM.nxTDevices.Post();
    DM.nxTMatrices.Append();
    DM.nxTMatrices.Edit();
    TMatrixData matrix{};
    matrix.FirstMeas = matrix.LastMeas = 45000;
    DM.WriteMatrixData(DM.nxTMatrices, TRecorderSetup{}, matrix);
    DM.nxTMatrices.Post();
    return db;
}

void BM_ReadWholeMatrix(benchmark::State& State)
{
    TDM dm(OrmalixVariant());
    const auto db = OneMatrix(dm);
    for (auto _ : State) {
        TRecorderSetup setup{};
        TMatrixData matrix{};
        if (!dm.ReadMatrixData(dm.nxTMatrices, setup, matrix).Whole())
            std::abort();
        benchmark::DoNotOptimize(matrix);
    }
}
BENCHMARK(BM_ReadWholeMatrix)->Unit(benchmark::kMicrosecond);

void ReadMatrixWithOversizedData(benchmark::State& State, const std::string& Data)
{
    TDM dm(OrmalixVariant());
    const auto db = OneMatrix(dm);
    db->Exec("UPDATE matrices SET DATA = " + Data);
    double peak = 0;
    for (auto _ : State) {
        const TPeakMemory memory;
        TRecorderSetup setup{};
        TMatrixData matrix{};
        const TBlobRead read = dm.ReadMatrixData(dm.nxTMatrices, setup, matrix);
        if (read.Whole())
            std::abort();  // a blob of that length is never a whole matrix
        peak = std::max(peak, memory.Megabytes());
    }
    State.counters["peak_MB"] = peak;
}

std::string ZeroBlobOf(const benchmark::State& State)
{
    return "zeroblob(" + std::to_string(State.range(0) << 20) + ")";
}

void BM_ReadMatrixWithOversizedBlob(benchmark::State& State)
{
    ReadMatrixWithOversizedData(State, ZeroBlobOf(State));
}
BENCHMARK(BM_ReadMatrixWithOversizedBlob)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadMatrixWithOversizedText(benchmark::State& State)
{
    ReadMatrixWithOversizedData(State, "CAST(" + ZeroBlobOf(State) + " AS TEXT)");
}
BENCHMARK(BM_ReadMatrixWithOversizedText)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
