// A thread that sleeps between rounds wakes for a stop at once on wall time, and steps virtual time
// as before, looking at the stop between steps.
#include "platform/ftdi/link_clock.h"
#include "platform/ftdi/stop_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Sleeps that only a stop can end within the test's patience; a test that has to wait for one to
// sleep out has already failed.
constexpr std::int64_t HourMs = 3600 * 1000;
// How long a raised stop may take to end the sleep: wakes take microseconds, this leaves room for a
// loaded machine and the sanitizers and still fails within seconds.
constexpr std::chrono::seconds Patience(5);

// The scheduler's state of one of this process's threads: 'S' while it waits for something.
char ThreadState(pid_t Tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(Tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread's name may hold blanks and parentheses: the state follows the last ')'.
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// SleepMsUnless on wall time in a thread of its own. A sleeper that does not end in time is left
// behind, so that the test reports the lost wake-up at once instead of sleeping out with it.
class TWallSleeper {
public:
    explicit TWallSleeper(std::int64_t Ms, bool RaisedBefore = false) : FShared(std::make_shared<TShared>())
    {
        SteadyLinkClock();  // made here, so the sleeper waits for nothing but the stop
        if (RaisedBefore)
            FShared->Stop.Raise();
        FResult = FShared->Result.get_future();
        FThread = std::thread([Shared = FShared, Ms] {
            Shared->Tid = gettid();
            Shared->Result.set_value(SteadyLinkClock().SleepMsUnless(Ms, Shared->Stop));
        });
    }
    ~TWallSleeper()
    {
        if (FResult.valid() && FResult.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            FThread.detach();
        else
            FThread.join();
    }

    TStopSignal& Stop() { return FShared->Stop; }

    // True once the thread waits; only then does a raise test the wake-up and not the look before it.
    bool Asleep()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (const pid_t tid = FShared->Tid.load(); tid != 0 && ThreadState(tid) == 'S')
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // What SleepMsUnless gave, if it returned within the patience.
    std::optional<bool> Result()
    {
        if (FResult.wait_for(Patience) != std::future_status::ready)
            return std::nullopt;
        return FResult.get();
    }

private:
    struct TShared {
        TStopSignal Stop;
        std::atomic<pid_t> Tid{0};
        std::promise<bool> Result;
    };
    std::shared_ptr<TShared> FShared;
    std::future<bool> FResult;
    std::thread FThread;
};

TEST(StopSignal, RaisedWhileSleepingOnWallTimeWakesTheSleeper)
{
    TWallSleeper sleeper(HourMs);
    ASSERT_TRUE(sleeper.Asleep());
    sleeper.Stop().Raise();
    EXPECT_EQ(sleeper.Result(), std::optional<bool>(false)) << "the raise did not wake the sleeper";
}

TEST(StopSignal, SleepsOutWithoutAStop)
{
    TStopSignal stop;
    EXPECT_TRUE(SteadyLinkClock().SleepMsUnless(20, stop));
    TVirtualLinkClock clock(1000);
    EXPECT_TRUE(clock.SleepMsUnless(2005, stop));
    EXPECT_EQ(clock.NowUs(), 1000 + 2005000);
}

TEST(StopSignal, RaisedBeforeTheSleepReturnsAtOnceAndCanBeCleared)
{
    TWallSleeper sleeper(HourMs, true);
    EXPECT_EQ(sleeper.Result(), std::optional<bool>(false));
    TStopSignal stop;
    stop.Raise();
    TVirtualLinkClock clock(1000);
    EXPECT_FALSE(clock.SleepMsUnless(60000, stop));
    EXPECT_EQ(clock.NowUs(), 1000);  // virtual time did not move on
    stop.Clear();
    EXPECT_TRUE(clock.SleepMsUnless(10, stop));
    EXPECT_EQ(clock.NowUs(), 1000 + 10000);
}

}  // namespace
