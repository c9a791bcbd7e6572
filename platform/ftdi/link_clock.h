#pragma once
// The time base of the link: time-outs, pacing, pauses and trace stamps all ask this clock, so the
// simulated recorder can run the whole protocol on virtual time in tests.
#include <atomic>
#include <cstdint>

class TStopSignal;

class TLinkClock {
public:
    virtual ~TLinkClock() = default;
    virtual std::int64_t NowUs() = 0;
    virtual void SleepUntilUs(std::int64_t Us) = 0;

    void SleepMs(std::int64_t Ms) { SleepUntilUs(NowUs() + Ms * 1000); }
    // Sleeps Ms or until Stop is raised; false when it was. Virtual time moves on in 10 ms steps,
    // each after a look at Stop; wall time is waited for in one piece.
    virtual bool SleepMsUnless(std::int64_t Ms, TStopSignal& Stop);
    std::uint32_t NowMs() { return static_cast<std::uint32_t>(NowUs() / 1000); }  // wraps like a tick count
};

// Wall time: std::chrono::steady_clock and real sleeping.
class TSteadyLinkClock final : public TLinkClock {
public:
    std::int64_t NowUs() override;
    void SleepUntilUs(std::int64_t Us) override;
    bool SleepMsUnless(std::int64_t Ms, TStopSignal& Stop) override;
};
TLinkClock& SteadyLinkClock();

// Virtual time: sleeping moves the clock forward at once and never backwards.
class TVirtualLinkClock final : public TLinkClock {
public:
    explicit TVirtualLinkClock(std::int64_t StartUs = 0) : FNow(StartUs) {}
    std::int64_t NowUs() override { return FNow.load(); }
    void SleepUntilUs(std::int64_t Us) override;

private:
    std::atomic<std::int64_t> FNow;
};
