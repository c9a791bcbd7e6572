#pragma once
// Peak growth of the process's resident set, for benchmarks that report memory as a counter.
#include <malloc.h>

#include <fstream>
#include <string>

// Kilobytes of the process's resident set: "VmRSS" now, "VmHWM" its peak.
inline long StatusKilobytes(const std::string& Key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(Key + ":"))
            return std::stol(line.substr(Key.size() + 1));
    return 0;
}

// Peak growth of the resident set from construction on. Resetting the kernel's peak mark makes each
// measurement its own, whatever ran before in this process.
class TPeakMemory {
public:
    TPeakMemory()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        FStart = StatusKilobytes("VmRSS");
    }
    double Megabytes() const { return double(StatusKilobytes("VmHWM") - FStart) / 1024; }

private:
    long FStart = 0;
};
