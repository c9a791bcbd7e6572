#include "platform/ftdi/link_clock.h"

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
