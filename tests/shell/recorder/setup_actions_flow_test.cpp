// The setup actions' decisions with a scripted recorder: clock fallback, single measurement on
// cable and radio, LVDT position monitor, battery box.
#include "shell/recorder/setup_actions.h"
#include "tests/shell/fake_prompts.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace {

// Every command answers the code queued under its name (0 when none is queued).
class TScriptedSetupLink : public TSetupLink {
public:
    // Log of the commands in call order. Sleep is logged here too, and the fixture adds
    // MeasurementTimer, Reconnect and ReadOutNow, so their order against the requests can be
    // checked.
    std::vector<std::string> Calls;
    // Queued result codes per command name; each code is used once, in order.
    std::map<std::string, std::deque<int>> Codes;
    TRecorderSetup Setup;
    TDateTime Clock = 45000.5;
    bool Radio = false, KeepAlive = true;
    std::vector<int> WaitCounters;
    std::deque<std::uint16_t> Absolute;  // LVDT readings
    std::function<void()> OnRead;

    // Logs the name and returns the next queued code, or 0 once the queue is empty, so unscripted
    // commands succeed. operator[] creates an empty queue for names that were never scripted.
    int Code(const std::string& Name)
    {
        Calls.push_back(Name);
        auto& q = Codes[Name];
        if (q.empty())
            return 0;
        const int c = q.front();
        q.pop_front();
        return c;
    }
    // The two wake kinds log different names so that a test can tell which one an action used.
    int WakeRecorder(bool AllowAnyType) override { return Code(AllowAnyType ? "Wake any" : "Wake"); }
    bool IsRadio() override { return Radio; }
    int GetSetup(TRecorderSetup& S) override
    {
        // The setup is copied out even when a failure code is scripted.
        S = Setup;
        return Code("GetSetup");
    }
    int SetSetup(const TRecorderSetup&) override { return Code("SetSetup"); }
    int SetAdminSetup(const TRecorderSetup&) override { return Code("SetAdminSetup"); }
    int ClearData() override { return Code("ClearData"); }
    int SaveSetupAsDefault() override { return Code("SaveSetupAsDefault"); }
    int ResetToFactoryDefaults(std::uint8_t, std::uint8_t) override { return Code("ResetToFactoryDefaults"); }
    int ResetToDefault() override { return Code("ResetToDefault"); }
    int ClearBatteryUsage() override { return Code("ClearBatteryUsage"); }
    int GetStatistics(TMatrixData&) override { return Code("GetStatistics"); }
    int GetVersionInfo(std::string&, std::string&, std::string&) override { return Code("GetVersionInfo"); }
    int SwitchAnalog(const std::string& Arg) override { return Code("SwitchAnalog " + Arg); }
    int GetDateTime(TDateTime& T) override
    {
        T = Clock;
        return Code("GetDateTime");
    }
    int SetDateTime(TDateTime) override { return Code("SetDateTime"); }
    int FillSlowTimeHist(int, std::uint16_t, TDateTime, std::uint16_t, std::uint16_t) override
    {
        return Code("FillSlowTimeHist");
    }
    int DoSingleMeasurement() override { return Code("DoSingleMeasurement"); }
    // Runs OnRead first, then answers a fixed amplitude of 9999 and the next queued absolute LVDT
    // reading, or 0 once that queue is empty.
    int GetSimpleMonitorData(std::uint16_t& Amplitude, std::uint16_t& Abs, std::uint16_t&, std::uint16_t&) override
    {
        if (OnRead)
            OnRead();
        Amplitude = 9999;
        Abs = Absolute.empty() ? 0 : Absolute.front();
        if (!Absolute.empty())
            Absolute.pop_front();
        return Code("GetSimpleMonitorData");
    }
    // Returns KeepAlive, so a test can make the wait counter fail; the single-measurement flow
    // then runs the measurement timer, as in case CableWithoutKeepAlive.
    bool SetWaitCounter(std::uint16_t Seconds) override
    {
        WaitCounters.push_back(Seconds);
        return KeepAlive;
    }
    // The pause is only logged, so no real waiting happens.
    void Sleep(int Milliseconds) override { Calls.push_back("Sleep " + std::to_string(Milliseconds)); }
};

class SetupActionsFlow : public ::testing::Test {
protected:
    // Result messages are collected and Now is fixed at 46000.25. The measurement timer is logged
    // into Link.Calls so it can be ordered against Sleep and the request. The wait box records
    // whether it is timed and returns WaitResult, and Reconnect returns ReconnectResult.
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        Link.Setup.Duration = 10;
        Dialogs.ShowResultMessage = [this](std::uint16_t Code) { Messages.push_back(Code); };
        Dialogs.Now = [] { return 46000.25; };
        Dialogs.MeasurementTimer = [this](int Seconds) {
            Link.Calls.push_back("MeasurementTimer " + std::to_string(Seconds));
        };
        Dialogs.WaitForMeasurement = [this](bool Timed) {
            WaitBoxes.push_back(Timed);
            return WaitResult;
        };
        Dialogs.Reconnect = [this] {
            Link.Calls.push_back("Reconnect");
            return ReconnectResult;
        };
        Dialogs.ReadOutNow = [this] { Link.Calls.push_back("ReadOutNow"); };
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // The actions are created on first use, so a test can set further hooks such as EditClock
    // before the actions take their copy of Dialogs.
    TSetupActions& Actions()
    {
        if (!FActions)
            FActions = std::make_unique<TSetupActions>(Link, Prompts, Dialogs);
        return *FActions;
    }

    TScriptedSetupLink Link;
    TFakePrompts Prompts;
    TSetupDialogs Dialogs;
    std::vector<int> Messages;
    std::vector<bool> WaitBoxes;  // per box: closed by the measurement timer too
    bool WaitResult = true;
    int ReconnectResult = 0;
    std::unique_ptr<TSetupActions> FActions;
};

TEST_F(SetupActionsFlow, UnreadableRecorderClockFallsBackToThePCClock)
{
    // Code 3 from the clock read makes the action warn "Invalid date/time" and offer the PC time
    // from Now instead of the recorder's time.
    Link.Codes["GetDateTime"] = {3};
    TDateTime offered = 0;
    Dialogs.EditClock = [&](TDateTime& T) {
        offered = T;
        return false;
    };
    Actions().SetDateTime();
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Text, "Invalid date/time");
    EXPECT_DOUBLE_EQ(offered, 46000.25);
    EXPECT_TRUE(Messages.empty());  // Cancel: nothing sent, nothing shown
    EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "SetDateTime"), 0);

    // Any other failure code, here 4, is passed to ShowResultMessage.
    Link.Codes["GetDateTime"] = {4};
    Actions().SetDateTime();
    EXPECT_EQ(Messages, std::vector<int>{4});
}

TEST_F(SetupActionsFlow, SingleMeasurementPaths)
{
    struct TCase {
        const char* Name;
        bool Radio, KeepAlive, WaitOK;
        int Reconnect;
        TPromptAnswer Answer;
        int TimerSeconds;  // the measurement timer's seconds, -1 when the keep-alive thread ends the wait
        std::vector<int> Messages;
        bool Question, ReadOut;
    };
    // On the cable with keep-alive the wait box is untimed and no timer starts. Without
    // keep-alive, and always on the radio, the timer runs for 14 s. On the radio a failed wait
    // does not stop the flow; a nonzero Reconnect code is shown as the message. On the cable a
    // failed wait reports code 2. Only a completed measurement asks the question, and Yes leads to
    // one read-out.
    const TCase cases[] = {
        {"CableDone", false, true, true, 0, TPromptAnswer::Yes, -1, {}, true, true},
        {"CableDoneNo", false, true, true, 0, TPromptAnswer::No, -1, {}, true, false},
        {"CableKeepAliveEnded", false, true, false, 0, TPromptAnswer::Yes, -1, {2}, false, false},
        {"CableWithoutKeepAlive", false, false, true, 0, TPromptAnswer::Yes, 14, {}, true, true},
        {"RadioReconnected", true, true, false, 0, TPromptAnswer::Yes, 14, {}, true, true},
        {"RadioReconnectCancelled", true, true, true, 99, TPromptAnswer::Yes, 14, {99}, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Link.Calls.clear();
        Link.WaitCounters.clear();
        Prompts.Shown.clear();
        Messages.clear();
        WaitBoxes.clear();
        Link.Radio = c.Radio;
        Link.KeepAlive = c.KeepAlive;
        WaitResult = c.WaitOK;
        ReconnectResult = c.Reconnect;
        Prompts.Answers = {c.Answer};
        Actions().DoSingleMeasurement();
        // Every case sets the wait counter once, to 14: the setup's 10 s duration plus 4.
        EXPECT_EQ(Link.WaitCounters, std::vector<int>{14});
        EXPECT_EQ(WaitBoxes, std::vector<bool>{c.TimerSeconds >= 0});
        // The measurement timer runs from before the one-second pause ahead of the request, as the recorder does.
        std::vector<std::string> Timeline;
        for (const std::string& Call : Link.Calls)
            if (Call.rfind("MeasurementTimer", 0) == 0 || Call.rfind("Sleep", 0) == 0 || Call == "DoSingleMeasurement")
                Timeline.push_back(Call);
        // When the timer runs, it starts before the one-second pause, which itself comes before
        // the request.
        std::vector<std::string> Expected{"Sleep 1000", "DoSingleMeasurement"};
        if (c.TimerSeconds >= 0)
            Expected.insert(Expected.begin(), "MeasurementTimer " + std::to_string(c.TimerSeconds));
        EXPECT_EQ(Timeline, Expected);
        EXPECT_EQ(Messages, c.Messages);
        EXPECT_EQ(!Prompts.Shown.empty(), c.Question);
        EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "ReadOutNow"), c.ReadOut ? 1 : 0);
        EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "Reconnect"), c.Radio ? 1 : 0);
    }
}

TEST_F(SetupActionsFlow, FailedMeasurementRequestStopsTheCountdownAndShowsOnlyItsMessage)
{
    // A failed request sets the wait counter back to 0 after the 14, opens no wait box and asks no
    // question.
    Link.Codes["DoSingleMeasurement"] = {2};
    Actions().DoSingleMeasurement();
    EXPECT_EQ(Link.WaitCounters, (std::vector<int>{14, 0}));
    EXPECT_TRUE(WaitBoxes.empty());
    EXPECT_EQ(Messages, std::vector<int>{2});
    EXPECT_TRUE(Prompts.Shown.empty());

    Messages.clear();
    // A failed setup read stops the action before the wait counter is set.
    Link.Codes["GetSetup"] = {5};
    Actions().DoSingleMeasurement();
    EXPECT_EQ(Messages, std::vector<int>{5});
    EXPECT_EQ(Link.WaitCounters.size(), 2u);  // not set again

    // On the radio the request's failure also stops the measurement timer.
    Link.Calls.clear();
    Link.Radio = true;
    Link.Codes["DoSingleMeasurement"] = {2};
    Actions().DoSingleMeasurement();
    EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "MeasurementTimer -1"), 1);
    EXPECT_TRUE(WaitBoxes.empty());
}

// Box whose Cancelled starts returning true after CancelAfter passes. Because Passes counts from
// 0, it returns false CancelAfter times, so the monitor shows that many readings; Open, Show and
// Close are recorded.
class TScriptedBox : public TLVDTMonitorBox {
public:
    struct TShown {
        std::string Position, Verdict;
        int Percent;
        bool Error;
    };
    std::vector<TShown> Shown;
    int Passes = 0;
    int CancelAfter = 1;
    bool Opened = false, Closed = false;
    void Open() override { Opened = true; }
    void Show(const QString& P, const QString& V, int Percent, bool Error) override
    {
        Shown.push_back({P.toStdString(), V.toStdString(), Percent, Error});
    }
    bool Cancelled() override { return Passes++ >= CancelAfter; }
    void Close() override { Closed = true; }
};

TEST_F(SetupActionsFlow, LVDTPositionMonitor)
{
    Link.Setup.LVDTPosKalibValue = {51, 204};  // 2 and 8 mm
    Link.Setup.LVDTPosKalibBits = {100, 700};
    // Bits 100 and 700 span 2 to 8 mm, which is 0.01 mm per bit. So 400 gives (400 - 100) x 0.01 +
    // 2 = 5.0 mm, 50 gives 1.5 mm and 1000 gives 11.0 mm. The percent shown is the position times
    // 10, and of these readings only 5.0 mm is valid.
    Link.Absolute = {400, 50, 0, 1000, 700};
    TScriptedBox box;
    box.CancelAfter = 5;
    Actions().MonitorLVDTPosition(box);
    ASSERT_EQ(box.Shown.size(), 5u);
    const TScriptedBox::TShown expected[] = {
        {"5.0mm", "Position is valid", 50, false},
        {"1.5mm", "Position is NOT valid", 15, true},
        {"1.0mm", "Position is NOT valid", 10, true},  // (0 - 100) x 0.01 + 2
        {"11.0mm", "Position is NOT valid", 110, true},
        {"8.0mm", "Position is NOT valid", 80, true},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(box.Shown[i].Position, expected[i].Position) << i;
        EXPECT_EQ(box.Shown[i].Verdict, expected[i].Verdict) << i;
        EXPECT_EQ(box.Shown[i].Percent, expected[i].Percent) << i;
        EXPECT_EQ(box.Shown[i].Error, expected[i].Error) << i;
    }
    // The monitor wakes the recorder with any recorder type allowed and ends by switching the
    // analog part off.
    EXPECT_EQ(Link.Calls.front(), "Wake any");
    EXPECT_EQ(Link.Calls.back(), "SwitchAnalog 0");
    EXPECT_TRUE(box.Closed);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(SetupActionsFlow, LVDTMonitorIsSilentAndLeavesTheAnalogPartAfterAFailedRead)
{
    // When switching the analog part on fails, the box is never opened and no message is shown.
    Link.Codes["SwitchAnalog 1"] = {2};
    TScriptedBox box;
    Actions().MonitorLVDTPosition(box);
    EXPECT_FALSE(box.Opened);
    EXPECT_TRUE(Messages.empty());

    Link.Calls.clear();
    // The first read succeeds and the second fails with 3: one value is shown, and the analog part
    // is not switched off.
    Link.Codes["GetSimpleMonitorData"] = {0, 3};
    Link.Absolute = {400, 400};
    box.CancelAfter = 2;
    box.Passes = 0;
    Actions().MonitorLVDTPosition(box);
    EXPECT_EQ(box.Shown.size(), 1u);
    EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "SwitchAnalog 0"), 0);
    EXPECT_TRUE(Messages.empty());
}

TEST(SetupActionsPure, LVDTPositionNeedsTwoDistinctCalibrationPoints)
{
    TRecorderSetup s;
    s.LVDTPosKalibValue = {51, 204};
    s.LVDTPosKalibBits = {300, 300};
    double mm = -1;
    // Equal bits give no scale, so LVDTPosition returns false and reports no position.
    EXPECT_FALSE(LVDTPosition(s, 400, mm));
    s.LVDTPosKalibBits = {700, 100};  // falling order works as well
    s.LVDTPosKalibValue = {204, 51};
    // Here 400 lies halfway between 700 and 100, so the position lies halfway between 8 and 2 mm.
    ASSERT_TRUE(LVDTPosition(s, 400, mm));
    EXPECT_NEAR(mm, 5.0, 1e-12);
}

TEST(SetupActionsPure, BatteryBox)
{
    struct TCase {
        std::uint32_t Capacity, Used;
        bool Admin;
        const char* Text;
    };
    // The text shows (capacity - used) / capacity as a rounded percent. Capacity 0 gives 0 %, and
    // so does used beyond capacity (250 of 100). Admin mode appends the used count in parentheses.
    // The last case still gives 75 % with both counts near the top of the 32-bit range.
    const TCase cases[] = {
        {0, 0, false, "Remaining battery capacity: 0 %"},
        {100, 250, false, "Remaining battery capacity: 0 %"},
        {1000, 250, false, "Remaining battery capacity: 75 %"},
        {1000, 250, true, "Remaining battery capacity: 75 % (250)"},
        {200, 1, false, "Remaining battery capacity: 100 %"},  // 99.5 rounds up
        {4000000000u, 1000000000u, true, "Remaining battery capacity: 75 % (1000000000)"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BatteryText(c.Capacity, c.Used, c.Admin).toStdString(), c.Text) << c.Capacity << " " << c.Used;
}

}  // namespace
