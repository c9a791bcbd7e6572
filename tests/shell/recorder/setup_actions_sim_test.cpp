// The setup and service actions against the simulated recorder: the exact requests they send.
#include "comm/frm_comm.h"
#include "shell/recorder/comm_link.h"
#include "shell/recorder/setup_actions.h"
#include "shell/widgets/date_time_edits.h"
#include "sim/sim_device.h"
#include "tests/shell/fake_prompts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {


// The real comm setup link with Sleep replaced: pauses are only recorded, so tests run without
// waiting and can check them.
class TVirtualSetupLink : public TCommSetupLink {
public:
    using TCommSetupLink::TCommSetupLink;
    std::vector<int> Sleeps;
    void Sleep(int Milliseconds) override { Sleeps.push_back(Milliseconds); }
};

class SetupActionsSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        // One simulated KD300 recorder sits on a virtual bus behind a converter with the same
        // serial number. The converter is marked connected so that requests go through.
        Bus = TSimBus::Virtual();
        Device = Bus->Plug("FT4XQ2ZB", "KD300", DefaultSimRecorderState());
        Comm = std::make_unique<TfrmComm>(nullptr, Bus);
        Comm->Converter.SerialNumber = "FT4XQ2ZB";
        Comm->Converter.SetConnected(true);
        MainLink = std::make_unique<TCommLink>(*Comm);
        // The setup link wakes the recorder through the main comm link with the ORMALIX variant.
        Link = std::make_unique<TVirtualSetupLink>(
            *Comm, [this](bool AllowAnyType) { return WakeRecorder(*MainLink, AllowAnyType, OrmalixVariant()); });
        Dialogs.ShowResultMessage = [this](std::uint16_t Code) { Messages.push_back(Code); };
        Dialogs.Now = [] { return 45000.0; };  // 2023-03-15 00:00
        // Reset presets are read from and written to the temporary ini file, so the initial-reset
        // test can check what was stored.
        Dialogs.ReadResetPresets = [this] { return ReadResetPresets(IniFile(), OrmalixVariant()); };
        Dialogs.WriteResetPresets = [this](const TResetPresets& P) { WriteResetPresets(IniFile(), P); };
        Dialogs.ReadOutNow = [this] { ++ReadOuts; };
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString IniFile() const { return Dir.filePath(QStringLiteral("settings.ini")); }
    TSetupActions& Actions()
    {
        if (!FActions)
            FActions = std::make_unique<TSetupActions>(*Link, Prompts, Dialogs);
        return *FActions;
    }
    // Requests without their CRC digits, from the first one on.
    std::vector<std::string> Sent(std::size_t From = 0)
    {
        std::vector<std::string> out;
        const auto all = Device->Requests();
        // Passing the request count taken before an action keeps only that action's requests.
        for (std::size_t i = From; i < all.size(); ++i)
            out.push_back(all[i].substr(0, all[i].size() - 4));
        return out;
    }
    // Requests of one setup read.
    int SetupReadRequests()
    {
        // Counts the requests of one GetSetup, so fault positions can be given without hard-coding
        // that count. The count comes from a real read, which itself reaches the simulated
        // recorder.
        const auto before = Device->Requests().size();
        TRecorderSetup setup;
        EXPECT_EQ(Comm->GetSetup(setup), 0);
        return static_cast<int>(Device->Requests().size() - before);
    }
    // Returns the texts of the prompts of one kind, such as "Question" or "Information".
    std::vector<std::string> Shown(const char* Kind)
    {
        std::vector<std::string> out;
        for (const auto& p : Prompts.Shown)
            if (p.Kind == Kind)
                out.push_back(p.Text.toStdString());
        return out;
    }

    QTemporaryDir Dir;
    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TfrmComm> Comm;
    std::unique_ptr<TCommLink> MainLink;
    std::unique_ptr<TVirtualSetupLink> Link;
    TFakePrompts Prompts;
    TSetupDialogs Dialogs;
    std::vector<int> Messages;
    int ReadOuts = 0;
    std::unique_ptr<TSetupActions> FActions;
};

TEST_F(SetupActionsSim, ConfirmedServiceCommands)
{
    struct TCase {
        const char* Name;
        std::function<void(TSetupActions&)> Run;
        const char* Question;
        std::vector<std::string> Requests;  // after the answer Yes
        const char* Information;
    };
    // After Yes, each sequence starts with the bare "KD" link check. Resetting the recorder also
    // sends "KDs" and then clears the data with "KDFf".
    const TCase cases[] = {
        {"DataClear", [](TSetupActions& A) { A.DataClear(); },
         "All recorded data will be cleared\rfrom the recorder!\rContinue?", {"KD", "KDFf"}, "Data deleted."},
        {"ResetBattery", [](TSetupActions& A) { A.ResetBattery(); }, "Did you replace the batteries?", {"KD", "KDab"},
         "Battery capacity was reset."},
        {"ResetRecorder", [](TSetupActions& A) { A.ResetRecorder(); },
         "Are you sure that you want\rto reset the recorder to\rthe factory defaults?", {"KD", "KDR", "KDs", "KDFf"},
         "Recorded reset to\rthe factory defaults"},
        {"SaveDefault", [](TSetupActions& A) { A.SaveCurrentSetupAsDefault(); },
         "Are you sure that you want\rto save the curent setup as default?", {"KD", "KDS"},
         "Current setup saved as default."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Shown.clear();
        // The answer No must leave the recorder untouched, so the request count is taken before
        // each run.
        Prompts.Answers = {TPromptAnswer::No};
        std::size_t from = Device->Requests().size();
        c.Run(Actions());
        EXPECT_TRUE(Sent(from).empty());  // No: nothing sent, nothing shown
        ASSERT_EQ(Prompts.Shown.size(), 1u);
        EXPECT_EQ(Prompts.Shown[0].Text.toStdString(), c.Question);

        Prompts.Shown.clear();
        Prompts.Answers = {TPromptAnswer::Yes};
        from = Device->Requests().size();
        c.Run(Actions());
        EXPECT_EQ(Sent(from), c.Requests);
        EXPECT_EQ(Shown("Information"), std::vector<std::string>{c.Information});
    }
    // These commands report success through an information box, so ShowResultMessage is never
    // called.
    EXPECT_TRUE(Messages.empty());
}

TEST_F(SetupActionsSim, FailureShowsItsMessageInsteadOfTheInformation)
{
    Device->InjectFault(SimFault(TSimFaultKind::Silence, 1, -1));  // the link check answers, then silence
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions().DataClear();
    EXPECT_EQ(Messages, std::vector<int>{2});
    EXPECT_TRUE(Shown("Information").empty());
}

TEST_F(SetupActionsSim, ClockIsReadEditedAndSent)
{
    TDateTime shown = 0;
    Dialogs.EditClock = [&](TDateTime& DateTime) {
        shown = DateTime;
        DateTime = DaysFromDateTime(QDate(2024, 3, 9), QTime(10, 15));
        return true;
    };
    Actions().SetDateTime();
    // The simulated clock is 1,700,000,000 s after 1970; it is offered to EditClock as days on the
    // TDateTime scale.
    EXPECT_NEAR(shown, UnixEpochDays + 1700000000 / 86400.0, 1e-9);
    const auto sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    // The edited time goes out as day, month, year, hour and minute: 9 March 2024, 10:15 becomes
    // "KDT090320241015". Unlike the service commands, the clock write reports code 0 through
    // ShowResultMessage.
    EXPECT_EQ(sent.back(), "KDT090320241015");
    EXPECT_EQ(Messages, std::vector<int>{0});
}

TEST_F(SetupActionsSim, ParametersAreWrittenThenDataCleared)
{
    int shownDuration = -1;
    Dialogs.EditParameters = [&](TRecorderSetup& Setup) {
        shownDuration = Setup.Duration;
        Setup.Duration = 3;
        return true;
    };
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions().SetParameters();
    // The editor sees the duration read from the recorder, 10 s, and its change to 3 s is read
    // back after the write.
    EXPECT_EQ(shownDuration, 10);
    EXPECT_EQ(Shown("Question"),
              std::vector<std::string>{"All recorded data will be deleted,\rwhen sending the setup to the recorder!\rContinue?"});
    // The data are cleared only after the setup was written.
    EXPECT_EQ(Sent().back(), "KDFf");
    EXPECT_EQ(Messages, std::vector<int>{0});
    TRecorderSetup after;
    ASSERT_EQ(Comm->GetSetup(after), 0);
    EXPECT_EQ(after.Duration, 3);
}

TEST_F(SetupActionsSim, FailedParameterWriteLeavesTheDataUncleared)
{
    Dialogs.EditParameters = [](TRecorderSetup&) { return true; };
    // The recorder refuses the setup writes (after link check, setup read, link check).
    Device->InjectFault(SimFault(TSimFaultKind::Silence, 2 + SetupReadRequests(), -1));
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions().SetParameters();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0], 0);
    const auto sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "KDFf"), 0);
    // Both bare link checks are sent, but the failed write is not followed by the clearing
    // request.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "KD"), 2);
}

TEST_F(SetupActionsSim, ConfigurationCancelledSendsNothingMore)
{
    // Cancelling the editor sends no clearing request and shows nothing.
    Dialogs.EditConfiguration = [](TRecorderSetup&) { return false; };
    Actions().RecorderConfiguration();
    const auto sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "KDFf"), 0);
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Prompts.Shown.empty());
}

TEST_F(SetupActionsSim, ConfigurationFailedWakeUpIsReportedAsTimeout)
{
    // Status '3' on every answer from the first request on makes the wake-up fail. The failure is
    // shown as message 2, and the editor is never opened.
    Device->InjectFault(SimFault(TSimFaultKind::Status, 0, -1, '3'));
    bool opened = false;
    Dialogs.EditConfiguration = [&](TRecorderSetup&) { return opened = true; };
    Actions().RecorderConfiguration();
    EXPECT_FALSE(opened);
    EXPECT_EQ(Messages, std::vector<int>{2});
}

TEST_F(SetupActionsSim, InitialResetKeepsTheChoiceEvenWhenTheRecorderFails)
{
    TResetPresets offered;
    // The first run offers the ini defaults: Wind 1, Bridge 0 and TSic306 off. The choice {1, 2,
    // true} goes out as "KDaa 130 1", followed by clearing the data.
    Dialogs.ResetOptions = [&](TResetPresets& Choice) {
        offered = Choice;
        Choice = {1, 2, true};  // 20 m/s, QL20000, TSic 306
        return true;
    };
    Actions().ResetToFactoryDefaults();
    EXPECT_EQ(offered.Wind, 1);
    EXPECT_EQ(offered.Bridge, 0);
    EXPECT_FALSE(offered.TSic306);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"KD", "KDaa 130 1", "KDFf"}));
    EXPECT_EQ(Shown("Information"), std::vector<std::string>{"Initial recorder reset done."});

    // Silence from the next request on makes the recorder fail, yet the new choice is still stored
    // and is offered on the next run.
    Device->InjectFault(SimFault(TSimFaultKind::Silence, 0, -1));
    Dialogs.ResetOptions = [&](TResetPresets& Choice) {
        offered = Choice;
        Choice = {2, 1, false};
        return true;
    };
    FActions.reset();  // the actions keep their own copy of the dialogs
    Actions().ResetToFactoryDefaults();
    EXPECT_EQ(offered.Bridge, 2);  // the previous choice is offered again
    EXPECT_TRUE(offered.TSic306);
    EXPECT_EQ(Messages, std::vector<int>{2});
    const TResetPresets stored = ReadResetPresets(IniFile(), OrmalixVariant());
    EXPECT_EQ(stored.Wind, 2);
    EXPECT_EQ(stored.Bridge, 1);
    EXPECT_FALSE(stored.TSic306);
}

TEST_F(SetupActionsSim, BatteryAndIdentification)
{
    // Called once normally and once in admin mode; admin mode adds the used count of 12,345.
    Actions().BatteryInfo();
    Actions().AdminMode = true;
    Actions().BatteryInfo();
    Actions().RecorderInfo();
    // (250,000 - 12,345) x 100 / 250,000 = 95.06
    EXPECT_EQ(Shown("Information"), (std::vector<std::string>{"Remaining battery capacity: 95 %",
                                                              "Remaining battery capacity: 95 % (12345)",
                                                              "Serial number: 04711234 -B\rRelease: R 3.17"}));
}

// Control bytes are shown as \xNN escapes: the tab as \x09, the newline as \x0A, the byte 0x9D as
// \xC2\x9D and ESC as \x1B. The release keeps its first 80 characters (6 characters, two control
// bytes and 72 x) and then "...".
TEST_F(SetupActionsSim, IdentificationWithControlBytesIsShownEscapedAndCut)
{
    Device->Recorder().State.SerialNumber = "0471\t234";
    TSimCommandState& sim = Device->Recorder().Commands;
    sim.Release = "R 3.17\n\x9D" + std::string(100, 'x');
    sim.SerialSuffix = "-B\x1B[2J";
    Actions().RecorderInfo();
    const std::string release = "R 3.17\\x0A\\xC2\\x9D" + std::string(72, 'x') + "...";
    EXPECT_EQ(Shown("Information"),
              std::vector<std::string>{"Serial number: 0471\\x09234 -B\\x1B[2J\rRelease: " + release});
}

TEST_F(SetupActionsSim, AnalogPartOnAndOff)
{
    Actions().SwitchAnalog(true);
    Actions().SwitchAnalog(false);
    // Each switch is its own exchange: a link check, then "KDY1" or "KDY0".
    EXPECT_EQ(Sent(), (std::vector<std::string>{"KD", "KDY1", "KD", "KDY0"}));
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Prompts.Shown.empty());
}

TEST_F(SetupActionsSim, TestDataFillWritesSixHundredEntriesThenResetsTheBattery)
{
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions().FillSlowTimeHistory();
    const auto sent = Sent();
    // The 602 requests are the link check, 600 entries and the final battery reset "KDab".
    ASSERT_EQ(sent.size(), 602u);
    // now - 500 days = day 44,500 = 18,931 days after 1970 = 1,635,638,400 s; 16 h = 57,600 s per entry.
    EXPECT_EQ(sent[1], "KDxz1635638400 0 0 200 64");
    // The third field is the entry index and the fourth is the index plus 200; the entries are
    // 57,600 s apart.
    EXPECT_EQ(sent[56], "KDxz" + std::to_string(1635638400 + 55 * 57600) + " 0 55 255 64");
    EXPECT_EQ(sent[600], "KDxz" + std::to_string(1635638400 + 599 * 57600) + " 49 599 799 64");
    EXPECT_EQ(sent[601], "KDab");
    EXPECT_EQ(Messages, std::vector<int>{0});
}

TEST_F(SetupActionsSim, SingleMeasurementOnTheCableWithoutKeepAliveClosesAfterTheWait)
{
    int timer1 = -2;
    bool timed = false;
    Dialogs.MeasurementTimer = [&](int Seconds) { timer1 = Seconds; };
    Dialogs.WaitForMeasurement = [&](bool Timed) { return timed = Timed; };
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions().DoSingleMeasurement();
    EXPECT_EQ(timer1, 10 + 4);  // measurement duration + extra wait
    // On this cable the wait counter brings no keep-alive, so the wait box is the timed kind.
    EXPECT_TRUE(timed);
    // The only pause is the one second before the measurement request.
    EXPECT_EQ(Link->Sleeps, std::vector<int>{1000});
    EXPECT_EQ(Sent().back(), "KDX");
    EXPECT_EQ(Shown("Question"),
              std::vector<std::string>{"Single measurement completed\rWould you like to read\rout the recorded data?"});
    EXPECT_EQ(ReadOuts, 1);
}

TEST_F(SetupActionsSim, FailedMeasurementRequestEndsWithItsMessage)
{
    bool waited = false;
    Dialogs.MeasurementTimer = [](int) {};
    Dialogs.WaitForMeasurement = [&](bool) { return waited = true; };
    // Everything up to the measurement request gets through: the link check and the setup read.
    Device->InjectFault(SimFault(TSimFaultKind::ShortWrite, 1 + SetupReadRequests(), -1));
    // The short write fails the measurement request itself: its code is shown, and there is no
    // wait box, no question and no read-out.
    Actions().DoSingleMeasurement();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0], 0);
    EXPECT_FALSE(waited);
    EXPECT_TRUE(Shown("Question").empty());
    EXPECT_EQ(ReadOuts, 0);
}

}  // namespace
