#include "platform/ftdi/link_clock.h"

#include "platform/ftdi/stop_signal.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::int64_t TSteadyLinkClock::NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void TSteadyLinkClock::SleepUntilUs(std::int64_t Us)
{
    using namespace std::chrono;
    std::this_thread::sleep_until(steady_clock::time_point(microseconds(Us)));
}

bool TLinkClock::SleepMsUnless(std::int64_t Ms, TStopSignal& Stop)
{
    for (std::int64_t Slept = 0; Slept < Ms; Slept += 10) {
        if (Stop.Raised())
            return false;
        SleepMs(std::min<std::int64_t>(10, Ms - Slept));
    }
    return !Stop.Raised();
}

bool TSteadyLinkClock::SleepMsUnless(std::int64_t Ms, TStopSignal& Stop)
{
    return Stop.WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms));
}

TLinkClock& SteadyLinkClock()
{
    static TSteadyLinkClock Clock;
    return Clock;
}

void TVirtualLinkClock::SleepUntilUs(std::int64_t Us)
{
    std::int64_t Now = FNow.load();
    while (Us > Now && !FNow.compare_exchange_weak(Now, Us)) {
    }
}
