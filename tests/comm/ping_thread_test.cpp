// The keep-alive thread against the simulated recorder on virtual time, below Qt (a recording sink)
// and through the communication form to the status bar's view.
#include "comm/ping_thrd.h"
#include "comm/result_codes.h"
#include "radio_fixture.h"
#include "radio_pump.h"

#include <QLocale>

#include <condition_variable>
#include <variant>

namespace {

// One record per sink callback, stamped with virtual time; Kind decides which of On, Flag, Result
// and State carry meaning, and the rest keep their defaults.
struct TEvent {
    enum TKind { Status, Activity, Error, WaitDone, Ended } Kind;
    std::int64_t AtUs = 0;
    bool On = false;
    bool Flag = false;  // Activity: error colour; Ended: wait counter set
    int Result = 0;
    TPingStatus State;
};

// Called from the ping thread, it appends each callback as an event under the mutex, while the
// test thread blocks in WaitFor until the events it needs have arrived.
class TRecordingSink final : public TPingSink {
public:
    // The clock is held by reference, so it must outlive the sink; each fixture passes the bus
    // clock, which does.
    explicit TRecordingSink(TLinkClock& Clock) : FClock(Clock) {}
    void ShowStatus(const TPingStatus& S) override { Add({TEvent::Status, 0, false, false, 0, S}); }
    void ShowActivity(bool On, bool Error) override { Add({TEvent::Activity, 0, On, Error, 0, {}}); }
    void PingError(int Result) override { Add({TEvent::Error, 0, false, false, Result, {}}); }
    void WaitDone() override { Add({TEvent::WaitDone, 0, false, false, 0, {}}); }
    void PingEnded(bool Set) override { Add({TEvent::Ended, 0, false, Set, 0, {}}); }

    // Waits (real time) until Condition holds over the events so far.
    bool WaitFor(const std::function<bool(const std::vector<TEvent>&)>& Condition)
    {
        std::unique_lock Lock(FMutex);
        // The predicate runs under the lock on every notify, so it always sees a whole vector;
        // false means 20 real seconds passed without it holding, which the tests turn into a
        // failed assertion.
        return FChanged.wait_for(Lock, std::chrono::seconds(20), [&] { return Condition(FEvents); });
    }
    std::vector<TEvent> Events()
    {
        std::lock_guard Guard(FMutex);
        // Returns a copy, so the test can inspect the events after the thread has gone without
        // holding the lock.
        return FEvents;
    }
    static int Count(const std::vector<TEvent>& Events, TEvent::TKind Kind)
    {
        return static_cast<int>(std::count_if(Events.begin(), Events.end(), [&](const TEvent& E) { return E.Kind == Kind; }));
    }

private:
    void Add(TEvent E)
    {
        // Stamped before locking, with the virtual time of the callback itself rather than of
        // whenever the lock is free.
        E.AtUs = FClock.NowUs();
        std::lock_guard Guard(FMutex);
        FEvents.push_back(std::move(E));
        FChanged.notify_all();
    }
    TLinkClock& FClock;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<TEvent> FEvents;
};

class PingThreadTest : public TRadioFixture {
protected:
    void AttachCable(const TSimRecorderState& State = DefaultSimRecorderState())
    {
        // Plugs the recorder and gives the converter the same serial number, then marks it
        // connected, so the ping thread polls this device.
        Device = Bus->Plug("FT4XQ2ZB", "KD300", State);
        Comm->Converter.SerialNumber = "FT4XQ2ZB";
        Comm->Converter.SetConnected(true);
        ASSERT_TRUE(Comm->Converter.Connected());
    }
};

TEST_F(PingThreadTest, PollsTheStatusAfterThreeSecondsAndBlinksGreenForEachAnswer)
{
    AttachCable();
    TRecordingSink Sink(Bus->Clock());
    const std::int64_t Start = NowUs();
    {
        // Leaving the block destroys the thread, so the Ended event checked below must arrive
        // during that destruction.
        TPingThrd Thread(Comm->Converter, Sink);
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) { return TRecordingSink::Count(E, TEvent::Status) >= 2; }));
    }
    const auto Events = Sink.Events();
    ASSERT_GE(Events.size(), 4u);
    EXPECT_EQ(Events[0].Kind, TEvent::Status);
    // The first poll comes 3 s after the start, within a 100 ms window (3 000 000 to 3 100 000
    // µs).
    EXPECT_GE(Events[0].AtUs - Start, 3000000);
    EXPECT_LT(Events[0].AtUs - Start, 3100000);
    const TPingStatus& S = Events[0].State;
    EXPECT_EQ(S.StatusIdent, "KD300");
    EXPECT_EQ(S.ProductCode, "RM");
    EXPECT_EQ(S.StatusName, "Line 7 span 12");
    EXPECT_EQ(S.BatteryCapacity, 250000u);
    EXPECT_EQ(S.BatteryUsed, 12345u);
    EXPECT_EQ(S.TemperatureRaw, 358);
    // The recorder's clock runs on: about 3 s after it was plugged in.
    EXPECT_GE(S.RecorderDate, UnixSecondsToDateTime(1700000000));
    EXPECT_LE(S.RecorderDate, UnixSecondsToDateTime(1700000004));
    // A green blink: switched on without the error colour right after the status, then switched
    // off.
    EXPECT_EQ(Events[1].Kind, TEvent::Activity);
    EXPECT_TRUE(Events[1].On && !Events[1].Flag);
    EXPECT_TRUE(Events[2].Kind == TEvent::Activity && !Events[2].On);
    // About every 2 s plus the exchange.
    const auto Second = std::find_if(Events.begin() + 1, Events.end(), [](const TEvent& E) { return E.Kind == TEvent::Status; });
    // Consecutive polls are 2 s apart plus the exchange, here under 100 ms.
    EXPECT_GE(Second->AtUs - Events[0].AtUs, 2000000);
    EXPECT_LT(Second->AtUs - Events[0].AtUs, 2100000);
    EXPECT_EQ(Events.back().Kind, TEvent::Ended);
    // Flag false because no wait counter was set when the thread ended.
    EXPECT_FALSE(Events.back().Flag);
}

// Name becomes the test name suffix; Result is the expected error code; Red tells whether the
// blink after the failed poll uses the error colour.
struct TFailedPollCase {
    const char* Name;
    TSimFault Fault;
    int Result;
    bool Red;
};

class FailedPoll : public PingThreadTest, public ::testing::WithParamInterface<TFailedPollCase> {};

TEST_P(FailedPoll, IsReportedWithItsCodeAndAMissingReplyBlinksRed)
{
    const TFailedPollCase& Case = GetParam();
    AttachCable();
    // Injected before the thread starts, so the very first poll already fails.
    Device->InjectFault(Case.Fault);
    TRecordingSink Sink(Bus->Clock());
    {
        TPingThrd Thread(Comm->Converter, Sink);
        // Two Activity events are the on and off of the first failed poll's blink.
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) { return TRecordingSink::Count(E, TEvent::Activity) >= 2; }));
    }
    const auto Events = Sink.Events();
    // The error reaches the sink before the blink, and no Status is ever shown for a failed poll.
    EXPECT_EQ(Events[0].Kind, TEvent::Error);
    EXPECT_EQ(Events[0].Result, Case.Result);
    EXPECT_EQ(Events[1].Kind, TEvent::Activity);
    EXPECT_EQ(Events[1].Flag, Case.Red);
    EXPECT_EQ(TRecordingSink::Count(Events, TEvent::Status), 0);
}

// Silence must give rcTimeout with a red blink; the Status fault must give rcUnknownCommand with a
// green one, since a reply did arrive.
INSTANTIATE_TEST_SUITE_P(Faults, FailedPoll,
                         ::testing::Values(TFailedPollCase{"NoReply", SimFault(TSimFaultKind::Silence, 0, -1), rcTimeout, true},
                                           TFailedPollCase{"UnknownCommand",
                                                           SimFault(TSimFaultKind::Status, 0, -1, '1'),
                                                           rcUnknownCommand, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PingThreadTest, DeviceClosedByThePlugDetectionMakesEveryPollFailWithTwo)
{
    AttachCable();
    TRecordingSink Sink(Bus->Clock());
    {
        TPingThrd Thread(Comm->Converter, Sink);
        // One successful status first, so the unplug happens while the thread is already polling.
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) { return TRecordingSink::Count(E, TEvent::Status) >= 1; }));
        Bus->Unplug("FT4XQ2ZB");
        Comm->Converter.SetConnected(false);  // as the plug detection does, on the GUI thread
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) { return TRecordingSink::Count(E, TEvent::Error) >= 2; }));
    }
    for (const TEvent& E : Sink.Events())
        if (E.Kind == TEvent::Error) {
            // Every poll after the unplug must fail with rcTimeout, none with another code.
            EXPECT_EQ(E.Result, rcTimeout);
        }
}

TEST_F(PingThreadTest, SingleMeasurementCountsDownThenListensAndReportsDone)
{
    AttachCable();
    TRecordingSink Sink(Bus->Clock());
    {
        TPingThrd Thread(Comm->Converter, Sink);
        // Three means three one-second countdown steps, each a red blink, before WaitDone and the
        // return to status polls.
        Thread.SetWaitCounter(3);
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) { return TRecordingSink::Count(E, TEvent::WaitDone) == 1; }));
        // The counter is back at zero once WaitDone is reported.
        EXPECT_EQ(Thread.WaitCounter(), 0);
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) { return TRecordingSink::Count(E, TEvent::Status) >= 1; }));
    }
    const auto Events = Sink.Events();
    // Three red blinks of a second, then the listen (the recorder sends nothing here, so five status
    // polls follow, the first of which answers), then back to status polls.
    std::vector<std::int64_t> RedOn;
    for (const TEvent& E : Events)
        if (E.Kind == TEvent::Activity && E.On && E.Flag)
            RedOn.push_back(E.AtUs);
    ASSERT_GE(RedOn.size(), 3u);
    // Exact to the microsecond, since the countdown runs on virtual time.
    EXPECT_EQ(RedOn[1] - RedOn[0], 1000000);
    EXPECT_EQ(RedOn[2] - RedOn[1], 1000000);
    EXPECT_EQ(TRecordingSink::Count(Events, TEvent::Error), 0);
}

TEST_F(PingThreadTest, EndingDuringASingleMeasurementSaysSo)
{
    AttachCable();
    TRecordingSink Sink(Bus->Clock());
    {
        TPingThrd Thread(Comm->Converter, Sink);
        // A long countdown, so the thread is surely still counting when the block ends.
        Thread.SetWaitCounter(60000);
        ASSERT_TRUE(Sink.WaitFor([](const auto& E) {
            // The first red blink proves the countdown has begun before the thread is destroyed.
            return std::any_of(E.begin(), E.end(), [](const TEvent& X) { return X.Kind == TEvent::Activity && X.Flag; });
        }));
    }
    EXPECT_EQ(Sink.Events().back().Kind, TEvent::Ended);
    // Flag true because the wait counter was still set when the thread ended.
    EXPECT_TRUE(Sink.Events().back().Flag);
}

TEST(PingShow, StatusBecomesNameBatteryDateAndTemperature)
{
    // A fixed locale keeps the decimal point and the date text the same on every machine; the
    // system locale is restored at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCase {
        std::uint32_t Capacity, Used;
        int Battery;
    };
    // Expected percent left: 1 of 8 gives 12 and 2 of 3 gives 67, so 12.5 goes down while 66.7
    // goes up; Used at or above Capacity gives 0; zero Capacity gives -1 and no date text.
    for (const TCase& Case : {TCase{8, 7, 12}, TCase{1000, 250, 75}, TCase{100, 100, 0}, TCase{100, 150, 0},
                              TCase{3, 1, 67}, TCase{0, 0, -1}}) {
        SCOPED_TRACE(Case.Capacity);
        TPingStatus S;
        S.BatteryCapacity = Case.Capacity;
        S.BatteryUsed = Case.Used;
        S.RecorderDate = UnixEpochDays;
        const TPingShow Show = MakePingShow(S);
        EXPECT_EQ(Show.Battery, Case.Battery);
        EXPECT_EQ(Show.DateText.isEmpty(), Case.Capacity == 0);
    }
    EXPECT_EQ(TemperatureText(512), QString::fromUtf8("50.1 \u00B0C"));
    // A raw value of 0 gives empty text, not a temperature.
    EXPECT_EQ(TemperatureText(0), QString());
    struct TTypeCase {
        std::string Code;
        TRecorderType Type;
        std::string Name;
    };
    // QL maps to rtQL, RM and NOV to rtRM, anything else to rtOther; the name is the ident plus a
    // dash and the code, or the bare ident when the code is empty.
    for (const TTypeCase& Case : {TTypeCase{"QL", rtQL, "KD300-QL"}, TTypeCase{"RM", rtRM, "KD300-RM"},
                                  TTypeCase{"NOV", rtRM, "KD300-NOV"}, TTypeCase{"", rtOther, "KD300"},
                                  TTypeCase{"J", rtOther, "KD300-J"}}) {
        TPingStatus S;
        S.StatusIdent = "KD300";
        S.ProductCode = Case.Code;
        const TPingShow Show = MakePingShow(S);
        EXPECT_EQ(Show.RecorderType, Case.Type);
        EXPECT_EQ(Show.Name, Case.Name);
    }
    QLocale::setDefault(QLocale::system());
}

TEST(PingShow, LinkStatusViewFollowsDeviceBatteryAndExtraMode)
{
    // Arguments are connected, serial number, name, date, temperature, battery percent and extra
    // mode; when not connected the serial is replaced by the no-device text and nothing else
    // shows.
    const TLinkStatusView Closed = MakeLinkStatusView(false, "FT4XQ2ZB", "KD300-RM", "d", "t", 80, true);
    EXPECT_EQ(Closed.DeviceText, " No device connected - KD300-RM");
    EXPECT_FALSE(Closed.DateAndBatteryVisible || Closed.TemperatureVisible || Closed.RecorderIndicator);
    // 12 percent shows red; with extra mode off the temperature stays hidden.
    const TLinkStatusView Low = MakeLinkStatusView(true, "FT4XQ2ZB", "KD300-RM", "d", "t", 12, false);
    EXPECT_EQ(Low.DeviceText, " FT4XQ2ZB - KD300-RM");
    EXPECT_TRUE(Low.DateAndBatteryVisible && Low.BatteryShown && Low.RecorderIndicator);
    EXPECT_FALSE(Low.TemperatureVisible);
    EXPECT_EQ(Low.BatteryColor, QColor(255, 0, 0));
    EXPECT_EQ(Low.DateText, " d");
    // An empty name drops the dash and the name and turns the recorder indicator off; 30 percent
    // already shows green.
    const TLinkStatusView Full = MakeLinkStatusView(true, "FT4XQ2ZB", "", "", "", 30, true);
    EXPECT_EQ(Full.DeviceText, " FT4XQ2ZB");
    EXPECT_EQ(Full.BatteryColor, QColor(0, 255, 0));
    EXPECT_TRUE(Full.TemperatureVisible);
    EXPECT_FALSE(Full.RecorderIndicator);
    // A battery of -1, as from zero capacity, hides date, battery and temperature even with extra
    // mode on.
    const TLinkStatusView Unknown = MakeLinkStatusView(true, "FT4XQ2ZB", "", "", "", -1, true);
    EXPECT_FALSE(Unknown.DateAndBatteryVisible || Unknown.TemperatureVisible || Unknown.BatteryShown);
}

TEST(PingShow, LinkStatusViewShowsTheRecordersNameEscapedAndCut)
{
    const std::string name = "Line 7\n\x9D" + std::string(100, 'x');
    // Control and non-ASCII characters appear as hex escapes of their UTF-8 bytes; the text is cut
    // at 90 shown characters (6 + 4 + 8 + 72) and gets three dots.
    const QString shown = QStringLiteral("Line 7\\x0A\\xC2\\x9D") + QString(72, 'x') + QStringLiteral("...");
    EXPECT_EQ(MakeLinkStatusView(true, "FT4XQ2ZB", name, "d", "t", 80, false).DeviceText, " FT4XQ2ZB - " + shown);
    EXPECT_EQ(MakeLinkStatusView(false, "FT4XQ2ZB", name, "d", "t", 80, false).DeviceText,
              " No device connected - " + shown);
}

TEST_F(PingThreadTest, KeepAliveStatusReachesTheIndicators)
{
    AttachCable();
    // Extra mode is what makes the temperature visible in the view below.
    Comm->ExtraMode = true;
    TLinkStatusView Last;
    std::vector<std::pair<bool, bool>> Activity;
    QObject::connect(Comm.get(), &TfrmComm::LinkStatusChanged, [&](const TLinkStatusView& V) { Last = V; });
    QObject::connect(Comm.get(), &TfrmComm::ActivityIndicatorChanged,
                     [&](bool On, bool Error) { Activity.emplace_back(On, Error); });
    Comm->ConverterList.GetDeviceInfoList();
    Comm->StartPing(true);
    // Runs the Qt event loop until the thread's first status and blink have passed through the
    // form's signals.
    ASSERT_TRUE(PumpUntil([&] { return Last.RecorderIndicator && Activity.size() >= 2; }));
    EXPECT_EQ(Last.DeviceText, " FT4XQ2ZB - KD300-RM");
    EXPECT_EQ(Last.Battery, 95);  // (250000 - 12345) x 100 / 250000 = 95.06
    EXPECT_TRUE(Last.TemperatureVisible);
    // The RM product code from the simulated recorder sets the form's recorder type.
    EXPECT_EQ(Comm->RecorderType, rtRM);
    EXPECT_EQ(Activity[0], std::make_pair(true, false));
    EXPECT_EQ(Activity[1], std::make_pair(false, false));
}

TEST_F(PingThreadTest, RestartWhileTheOldThreadEndsStartsTheNewOneAfterIt)
{
    AttachCable();
    Comm->StartPing(true);
    Comm->StopPing();
    // Refused while no thread is running to count it down.
    EXPECT_FALSE(Comm->SetPingWaitCounter(5));  // nobody would count it down
    // Started again while the stopped thread may still be ending; the new thread must start only
    // after it.
    Comm->StartPing(true);
    bool Ended = false;
    QObject::connect(Comm.get(), &TfrmComm::PingEnded, [&](bool) { Ended = true; });
    // The old thread's PingEnded comes through first; after it the new thread must be known and
    // running.
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_TRUE(Comm->PingThreadKnown());
    EXPECT_TRUE(Comm->PingRunning);
    EXPECT_TRUE(Comm->SetPingWaitCounter(5));
}

TEST_F(PingThreadTest, ErrorCountersCountPollFailuresAndStartClearsAllButTheRetrySum)
{
    Comm->ErrorCounters[0] = 7;
    // Each call counts one failure under its result code, even before any cable is attached.
    Comm->WMPingError(8);
    Comm->WMPingError(8);
    Comm->WMPingError(12);
    EXPECT_EQ(Comm->ErrorCounters[8], 2);
    AttachCable();
    Comm->StartPing(true);
    EXPECT_EQ(Comm->ErrorCounters[8], 0);
    // Starting the ping clears the counters, except index 0, which keeps its 7.
    EXPECT_EQ(Comm->ErrorCounters[0], 7);
}

}  // namespace
