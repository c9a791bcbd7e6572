// Loading and checking firmware files of the full size bound (MaxFirmwareFileSize): floods of line
// ends, which must cost a few bytes a line, and the most wasteful image of the whole program memory,
// which must be accepted. Counter "peak_MB" is the memory the load takes at its peak.
#include "peak_memory.h"
#include "shell/recorder/hex_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

namespace {

std::string Utf16Le(const std::string& Text)
{
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + 2 * Text.size());
    for (const char c : Text)
        bytes += std::string{c, '\0'};
    return bytes;
}

std::string Record(unsigned Count, unsigned Address, unsigned Type, unsigned Byte)
{
    unsigned sum = Count + (Address >> 8) + (Address & 0xFF) + Type + (Count > 0 ? Byte : 0);
    char text[32];
    if (Count == 0)
        std::snprintf(text, sizeof text, ":%02X%04X%02X%02X\r\n", Count, Address, Type, (256 - sum % 256) % 256);
    else
        std::snprintf(text, sizeof text, ":%02X%04X%02X%02X%02X\r\n", Count, Address, Type, Byte,
                      (256 - sum % 256) % 256);
    return text;
}

// The whole program memory in one-byte records, each behind an address record of base 0, UTF-16
// with its mark.
std::string FullImage()
{
    std::string text;
    for (unsigned address = 0; address < 0x10000; ++address)
        text += ":020000040000FA\r\n" + Record(1, address, 0, address & 0xFF);
    text += Record(0, 0, 1, 0);
    return Utf16Le(text);
}

std::string Flood(const std::string& Lead, const std::string& LineEnd)
{
    std::string content = Lead;
    content.reserve(MaxFirmwareFileSize);
    while (content.size() + LineEnd.size() <= MaxFirmwareFileSize)
        content += LineEnd;
    return content;
}

void LoadFirmwareFile(benchmark::State& State, const std::string& Content, bool Accepted)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("fw.hex").toStdString();
    std::ofstream(path, std::ios::binary) << Content;
    double peak = 0;
    for (auto _ : State) {
        const TPeakMemory memory;
        const THexLines hex = LoadHexFile(path);
        peak = std::max(peak, memory.Megabytes());
        if (hex.Ok() != Accepted)
            State.SkipWithError(hex.Ok() ? "accepted" : hex.Error.c_str());
        benchmark::DoNotOptimize(hex.Lines.size());
    }
    State.counters["peak_MB"] = peak;
    State.counters["file_MB"] = double(Content.size()) / (1 << 20);
}

void BM_FirmwareFullImage(benchmark::State& State)
{
    const std::string image = FullImage();
    if (image.size() != MaxFirmwareFileSize)
        State.SkipWithError("the image is not at the size bound");
    LoadFirmwareFile(State, image, true);
}
BENCHMARK(BM_FirmwareFullImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirmwareFloodOfLineEnds(benchmark::State& State)
{
    LoadFirmwareFile(State, Flood(":0100000000FF\n:00000001FF\n", "\n"), true);
}
BENCHMARK(BM_FirmwareFloodOfLineEnds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirmwareFloodOfZeroLines(benchmark::State& State) { LoadFirmwareFile(State, Flood("", "0\n"), false); }
BENCHMARK(BM_FirmwareFloodOfZeroLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirmwareFloodOfUtf16LineEnds(benchmark::State& State)
{
    LoadFirmwareFile(State, Flood(Utf16Le(":0100000000FF\n:00000001FF\n"), std::string("\n\0", 2)), true);
}
BENCHMARK(BM_FirmwareFloodOfUtf16LineEnds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
