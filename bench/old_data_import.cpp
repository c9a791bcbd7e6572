// File > Import of the older program's matrix file at sizes near its bound: one line as long as the
// file, a file without any line end, and a valid file of many count lines. The file itself must be
// the whole cost: counter "peak_MB" is the import's peak, "file_MB" the file's size (both MiB; the
// arguments are decimal megabytes) and "over_file_MB" what the import takes beyond the file.
#include "peak_memory.h"
#include "records/import_old_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Writes the file in pieces, so that the benchmark holds no copy of it while it measures.
std::string WriteFile(const QTemporaryDir& Dir, const std::function<void(std::ofstream&)>& Write)
{
    const std::string path = Dir.filePath("old.vdt").toStdString();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    Write(file);
    return path;
}

void Repeat(std::ofstream& File, char Byte, std::int64_t Count)
{
    const std::string chunk(1 << 20, Byte);
    for (std::int64_t left = Count; left > 0; left -= std::int64_t(chunk.size()))
        File.write(chunk.data(), std::min<std::int64_t>(left, std::int64_t(chunk.size())));
}

void ImportFile(benchmark::State& State, const std::string& Path, bool Valid)
{
    const double fileMegabytes = double(std::ifstream(Path, std::ios::binary | std::ios::ate).tellg()) / (1 << 20);
    double peak = 0;
    for (auto _ : State) {
        const TPeakMemory memory;
        TRecorderSetup setup{};
        TMatrixData matrix{};
        bool imported = true;
        try {
            ImportOldDataFile(Path, setup, matrix);
        } catch (const std::runtime_error&) {
            imported = false;
        }
        if (imported != Valid)
            State.SkipWithError("the import ended otherwise than the file asks for");
        peak = std::max(peak, memory.Megabytes());
    }
    State.counters["peak_MB"] = peak;
    State.counters["file_MB"] = fileMegabytes;
    State.counters["over_file_MB"] = peak - fileMegabytes;
}

// A second header line of the given length, then nothing: read to its end and refused there.
void BM_ImportOneLongLine(benchmark::State& State)
{
    const QTemporaryDir dir;
    const std::string path = WriteFile(dir, [&](std::ofstream& file) {
        file << "header\r\n";
        Repeat(file, 'x', State.range(0) * 1000000);
    });
    ImportFile(State, path, false);
}
BENCHMARK(BM_ImportOneLongLine)->Arg(524)->Unit(benchmark::kMillisecond)->Iterations(1);

// Not one line end in the whole file.
void BM_ImportWithoutLineEnds(benchmark::State& State)
{
    const QTemporaryDir dir;
    const std::string path = WriteFile(dir, [&](std::ofstream& file) { Repeat(file, 'x', State.range(0) * 1000000); });
    ImportFile(State, path, false);
}
BENCHMARK(BM_ImportWithoutLineEnds)->Arg(943)->Unit(benchmark::kMillisecond)->Iterations(1);

// A valid file of 32 x 32 cells with the given number of partial counts each.
void BM_ImportManyCountLines(benchmark::State& State)
{
    const std::int64_t parts = State.range(0);
    const QTemporaryDir dir;
    const std::string path = WriteFile(dir, [&](std::ofstream& file) {
        file << "ORMALIX import benchmark\r\nSerNr 4711\r\n32\r\n10\r\nlimits\r\n";
        for (int r = 1; r <= 32; ++r)
            file << 10 + r * 10 << "\r\n";
        file << "32\r\n1\r\nlimits\r\n";
        for (int c = 1; c <= 32; ++c)
            file << c << "\r\n";
        file << parts << "\r\n";
        for (std::int64_t i = 0; i < parts + 2; ++i)
            file << "0\r\n";
        file << "0\r\n0\r\n0\r\n";
        file << "6\r\n600\r\n30\r\n4\r\n";
        for (std::int64_t i = 0; i < 32 * 32 * parts; ++i)
            file << "12345\r\n";
        for (std::int64_t i = 0; i < 32 * parts + parts; ++i)
            file << "0\r\n";
        file << "1440\r\n96\r\n45292.25\r\n45293.75\r\n";
    });
    ImportFile(State, path, true);
}
BENCHMARK(BM_ImportManyCountLines)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
