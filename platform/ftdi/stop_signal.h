#pragma once
// A stop request for a thread that sleeps between rounds: raising it wakes the sleeper at once, so
// the thread needs no short naps to notice it and lies still while it waits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class TStopSignal {
public:
    void Raise();
    void Clear() { FRaised = false; }
    bool Raised() const { return FRaised.load(); }
    // The flag itself, for code that only looks at it between steps.
    const std::atomic<bool>& Flag() const { return FRaised; }
    // Waits until Deadline or a Raise; false when raised.
    bool WaitUntil(std::chrono::steady_clock::time_point Deadline);

private:
    std::atomic<bool> FRaised{false};
    std::mutex FMutex;
    std::condition_variable FWake;
};
