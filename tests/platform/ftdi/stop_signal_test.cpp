// A thread that sleeps between rounds wakes for a stop at once on wall time, and steps virtual time
// as before, looking at the stop between steps.
#include "platform/ftdi/link_clock.h"
#include "platform/ftdi/stop_signal.h"

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(StopSignal, RaisedWhileSleepingOnWallTimeWakesTheSleeper)
{
    TStopSignal stop;
    std::promise<void> sleeping;
    // A minute: a sleeper that is not woken fails here, it does not pass late.
    auto sleeper = std::async(std::launch::async, [&] {
        sleeping.set_value();
        return SteadyLinkClock().SleepMsUnless(60000, stop);
    });
    sleeping.get_future().wait();
    stop.Raise();
    EXPECT_FALSE(sleeper.get());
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
    TStopSignal stop;
    stop.Raise();
    EXPECT_FALSE(SteadyLinkClock().SleepMsUnless(60000, stop));
    TVirtualLinkClock clock(1000);
    EXPECT_FALSE(clock.SleepMsUnless(60000, stop));
    EXPECT_EQ(clock.NowUs(), 1000);  // virtual time did not move on
    stop.Clear();
    EXPECT_TRUE(clock.SleepMsUnless(10, stop));
    EXPECT_EQ(clock.NowUs(), 1000 + 10000);
}

}  // namespace
