#include "platform/ftdi/stop_signal.h"

void TStopSignal::Raise()
{
    {
        // Set under the lock, so a sleeper between its check and its wait cannot miss the wake-up.
        std::lock_guard Lock(FMutex);
        FRaised = true;
    }
    FWake.notify_all();
}

bool TStopSignal::WaitUntil(std::chrono::steady_clock::time_point Deadline)
{
    std::unique_lock Lock(FMutex);
    return !FWake.wait_until(Lock, Deadline, [this] { return FRaised.load(); });
}
