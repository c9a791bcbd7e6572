// The settings file as the program meets it at start and at quit: read the main settings, then write
// them back. A usual file, and files of blank lines that no settings file is: their cost in time and in
// peak memory (counter "peak_MB") must stay bounded however large the file is.
#include "shell/main_settings.h"
#include "peak_memory.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A settings file as the program writes it after some use.
QByteArray UsualSettings()
{
    QByteArray text = "[Main]\nStyle=1\nBuild=1.0.0\n\n[Report]\n";
    for (const char* key : ReportFlagKeys)
        text += QByteArray(key) + "=1\n";
    text += "\n[FFT]\nWindowsIndex=0\n\n[Devices]\nNumberOfDevices=2\nDevice1=0815\nDevice2=4711\nSelectedDevice=0\n";
    text += "\n[Project]\nName=/home/user/Documents/line A.kd3\n\n[MRUList]\n";
    for (int i = 1; i <= 5; ++i)
        text += "Item" + QByteArray::number(i) + "=/home/user/Documents/project " + QByteArray::number(i) + ".kd3\n";
    text += "\n[ToolbarLayout]\nState=" + QByteArray(1200, 'A') + "\n";
    return text;
}

void ReadAndWriteSettings(benchmark::State& State, const QByteArray& Content)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ORMALIX.ini");
    double peak = 0;
    for (auto _ : State) {
        State.PauseTiming();
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(Content);
        }
        State.ResumeTiming();
        const TPeakMemory memory;
        const TMainSettings settings = ReadMainSettings(path);
        WriteMainSettings(path, settings);
        peak = std::max(peak, memory.Megabytes());
    }
    State.counters["peak_MB"] = peak;
    State.counters["file_MB"] = double(Content.size()) / (1 << 20);
}

void BM_SettingsFileUsual(benchmark::State& State) { ReadAndWriteSettings(State, UsualSettings()); }
BENCHMARK(BM_SettingsFileUsual)->Unit(benchmark::kMillisecond);

// Blank lines after the usual settings: just within the size bound (read and written), 2 MB (about
// 510 MB and 4 s at quit once) and 30 MiB (once too much for the start).
void BM_SettingsFileOfBlankLines(benchmark::State& State)
{
    ReadAndWriteSettings(State, UsualSettings() + QByteArray(State.range(0), '\n'));
}
BENCHMARK(BM_SettingsFileOfBlankLines)->Arg(250'000)->Arg(2'000'000)->Arg(30 << 20)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
