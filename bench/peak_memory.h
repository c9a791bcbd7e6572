#pragma once
// Peak growth of the process's resident set and its page faults, for benchmarks that report memory
// as counters.
#include <malloc.h>
#include <sys/resource.h>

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

// Page faults the process has taken so far that read nothing from a disk: mostly pages taken from the
// system at their first touch.
inline long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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
