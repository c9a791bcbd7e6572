// Plug detection: the device list's count changes as converters come and go, and the communication
// form's reaction to each change.
#include "comm/result_codes.h"
#include "radio_fixture.h"
#include "radio_pump.h"
#include "tests/support/idle_probe.h"
#include "tests/support/test_names.h"

#include <functional>

namespace {

// One event in a plug sequence: Action picks what Run does, and Serial and Description identify
// the converter for "plug" and "unplug".
struct TStep {
    const char* Action;  // "plug", "unplug", "fail", "heal"
    std::string Serial;
    std::string Description;
};

// State the form must show after the last poll: caption, whether the converter is open, radio
// mode, link, stored description, and the device text of the last status signal.
struct TExpect {
    std::string Caption;
    bool Open;
    bool IsRadio;
    bool Linked;
    std::string DeviceDescription;
    std::string StatusPanelText;
};

struct TPlugCase {
    const char* Name;
    std::vector<TStep> Steps;  // a poll after every step
    TExpect Expect;            // after the last poll
};

class DeviceListPlugTest : public TRadioFixture {
protected:
    // Applies one step to the simulated bus or driver, then polls the device list once, so the
    // form reacts to each step separately.
    void Run(const TStep& Step)
    {
        // The radio description plugs a simulated dongle instead of a plain converter entry, so
        // radio cases have a device that can answer at plug-in.
        if (std::string(Step.Action) == "plug" && Step.Description == "KD300_RADIO")
            PlugSimDongle(*Bus, Step.Serial, std::make_shared<TSimDongle>());
        else if (std::string(Step.Action) == "plug")
            Bus->Plug(Step.Serial, Step.Description);
        else if (std::string(Step.Action) == "unplug")
            Bus->Unplug(Step.Serial);
        else if (std::string(Step.Action) == "fail")
            Driver->FailCount = ftDeviceNotFound;
        else
            Driver->FailCount = 0;
        // The poll runs after every step, including "fail" and "heal".
        Comm->ConverterList.Poll();
    }
};

// The caption is serial/description/1 while exactly one known converter is linked, and "No device
// connected" when there are none or two. A description that differs by a trailing blank or by
// letter case gives "Unknown device". Control characters in a serial appear as \x escapes in both
// the caption and the status text.
const std::vector<TPlugCase> PlugCases = {
    {"recorder on its cable at start",
     {{"plug", "FT4XQ2ZB", "KD300"}},
     {"FT4XQ2ZB/KD300/1", true, false, true, "KD300", " FT4XQ2ZB"}},
    {"radio dongle",
     {{"plug", "DGL00001", "KD300_RADIO"}},
     {"DGL00001/KD300_RADIO/1", true, true, false, "KD300_RADIO", " DGL00001"}},
    {"unplugged",
     {{"plug", "FT4XQ2ZB", "KD300"}, {"unplug", "FT4XQ2ZB", ""}},
     {"No device connected", false, false, false, "KD300", " No device connected"}},
    {"a second converter ends the link but leaves the first open",
     {{"plug", "FT4XQ2ZB", "KD300"}, {"plug", "OTHER001", "KD300"}},
     {"No device connected", true, false, false, "KD300", " FT4XQ2ZB"}},
    {"two going to one is no new device",
     {{"plug", "FT4XQ2ZB", "KD300"}, {"plug", "OTHER001", "KD300"}, {"unplug", "OTHER001", ""}},
     {"No device connected", true, false, false, "KD300", " FT4XQ2ZB"}},
    {"all gone after two",
     {{"plug", "FT4XQ2ZB", "KD300"}, {"plug", "OTHER001", "KD300"}, {"unplug", "OTHER001", ""},
      {"unplug", "FT4XQ2ZB", ""}},
     {"No device connected", false, false, false, "KD300", " No device connected"}},
    {"a converter serial number with a line break and an escape sequence",
     {{"plug", "FT4\nQ\x1B[2J", "KD300"}},
     {"FT4\\x0AQ\\x1B[2J/KD300/1", true, false, true, "KD300", " FT4\\x0AQ\\x1B[2J"}},
    {"description with a trailing blank",
     {{"plug", "FT4XQ2ZB", "KD300 "}},
     {"Unknown device", false, false, false, "", " No device connected"}},
    {"description in other letter case",
     {{"plug", "FT4XQ2ZB", "kd300"}},
     {"Unknown device", false, false, false, "", " No device connected"}},
    {"a failed count reports no change; the next good one compares with the last good count",
     {{"fail", "", ""}, {"plug", "FT4XQ2ZB", "KD300"}, {"heal", "", ""}},
     {"FT4XQ2ZB/KD300/1", true, false, true, "KD300", " FT4XQ2ZB"}},
};

// Each TPlugCase runs on a fresh DeviceListPlugTest fixture.
class PlugSequences : public DeviceListPlugTest, public ::testing::WithParamInterface<TPlugCase> {};

TEST_P(PlugSequences, LeaveTheFormAndTheLinkAsExpected)
{
    const TPlugCase& Case = GetParam();
    // Reports are off so that the "fail" step raises no error box.
    Comm->ConverterList.EnableErrorReports = false;
    TLinkStatusView Last;
    // Only the most recent LinkStatusChanged view is kept; the checks below concern the state
    // after the final poll.
    QObject::connect(Comm.get(), &TfrmComm::LinkStatusChanged, [&](const TLinkStatusView& V) { Last = V; });
    for (const TStep& Step : Case.Steps)
        Run(Step);
    EXPECT_EQ(Comm->Caption().toStdString(), Case.Expect.Caption);
    EXPECT_EQ(Comm->Converter.Connected(), Case.Expect.Open);
    EXPECT_EQ(Comm->IsRadio(), Case.Expect.IsRadio);
    EXPECT_EQ(Comm->Linked(), Case.Expect.Linked);
    EXPECT_EQ(Comm->DeviceDescription, Case.Expect.DeviceDescription);
    EXPECT_EQ(Last.DeviceText.toStdString(), Case.Expect.StatusPanelText);
    // No plug sequence sets the recorder indicator.
    EXPECT_FALSE(Last.RecorderIndicator);
    // The keep-alive runs exactly while a cable recorder is linked; a stopped one reports its end.
    if (Case.Expect.Linked)
        EXPECT_TRUE(Comm->PingThreadKnown() && Comm->PingRunning);
    else
        EXPECT_TRUE(PumpUntil([&] { return !Comm->PingThreadKnown() && !Comm->PingRunning; }));
}

// Test names come from each case's Name through CaseName.
INSTANTIATE_TEST_SUITE_P(Sequences, PlugSequences, ::testing::ValuesIn(PlugCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

TEST_F(DeviceListPlugTest, DongleReleaseIsReadAtPlugIn)
{
    auto Dongle = std::make_shared<TSimDongle>();
    PlugSimDongle(*Bus, "DGL00001", Dongle);
    Comm->ConverterList.Poll();
    // The release is stored as the dongle sent it, trailing carriage return included.
    EXPECT_EQ(Comm->DongleRelease, "R1.4\r");
}

TEST_F(DeviceListPlugTest, UnreadableDongleReleaseIsUnkknown)
{
    auto Mute = std::make_shared<TSimDongle>();
    // A silent dongle gives no release; the stored text is compared exactly, and the form still
    // counts the device as radio.
    Mute->Silent = true;
    PlugSimDongle(*Bus, "DGL00002", Mute);
    Comm->ConverterList.Poll();
    EXPECT_EQ(Comm->DongleRelease, "Unkknown");
    EXPECT_TRUE(Comm->IsRadio());
}

TEST_F(DeviceListPlugTest, UnknownDescriptionIsTriedFortyTimesHalfASecondApart)
{
    Bus->Plug("FT4XQ2ZB", "KD300 ");
    const std::int64_t Start = NowUs();
    Comm->ConverterList.Poll();
    // One poll of an unknown description spends 40 tries of 500,000 µs each, 20,000,000 µs of
    // virtual time, before settling on "Unknown device".
    EXPECT_EQ(NowUs() - Start, 40 * 500000);
    EXPECT_EQ(Comm->Caption(), "Unknown device");
}

TEST_F(DeviceListPlugTest, APersistentDriverErrorIsReportedOnceUntilItChanges)
{
    std::vector<std::string> Boxes;
    Comm->ConverterList.EnableErrorReports = true;
    Comm->ConverterList.ErrorBox = [&](const std::string& Text) { Boxes.push_back(Text); };
    // Three failing polls, a good one, then a failing one give two boxes. The first failure is
    // reported, repeats are not, and after a success the same error is reported again.
    Driver->FailCount = ftDeviceNotFound;
    for (int i = 0; i < 3; ++i)
        Comm->ConverterList.Poll();
    Driver->FailCount = 0;
    Comm->ConverterList.Poll();
    Driver->FailCount = ftDeviceNotFound;
    Comm->ConverterList.Poll();
    EXPECT_EQ(Boxes, (std::vector<std::string>{"FT_ListDevices - Device not found...",
                                               "FT_ListDevices - Device not found..."}));
}

TEST_F(DeviceListPlugTest, PollingThreadReportsChangesAndStopsWhenItsHandlerIsCleared)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Changes;
    Comm->ConverterList.SleepTime = 2000;
    Bus->Plug("A0000001", "X");
    // Setting a handler starts the polling thread; its first poll sees one converter against the
    // earlier count of 0, giving the change (1, 0).
    Comm->ConverterList.SetOnDataChange([&](std::uint32_t New, std::uint32_t Old) { Changes.emplace_back(New, Old); });
    ASSERT_TRUE(PumpUntil([&] { return Changes.size() == 1; }));
    Bus->Plug("A0000002", "X");
    ASSERT_TRUE(PumpUntil([&] { return Changes.size() == 2; }));
    // Clearing the handler stops the thread by the time SetOnDataChange returns, as ThreadRunning
    // shows at once.
    Comm->ConverterList.SetOnDataChange(nullptr);
    EXPECT_FALSE(Comm->ConverterList.ThreadRunning());
    EXPECT_EQ(Changes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0}, {2, 1}}));
    // A new handler starts a new thread whose first poll compares with the last count.
    Bus->Unplug("A0000002");
    // The new thread's first poll compares with the count of 2 left by the old thread, so
    // unplugging one converter reports (1, 2), not (1, 0).
    Comm->ConverterList.SetOnDataChange([&](std::uint32_t New, std::uint32_t Old) { Changes.emplace_back(New, Old); });
    ASSERT_TRUE(PumpUntil([&] { return Changes.size() == 3; }));
    EXPECT_EQ(Changes.back(), (std::pair<std::uint32_t, std::uint32_t>{1, 2}));
}

// The thread counts on its own: while the converters stay as they are, the GUI thread is left alone.
TEST_F(DeviceListPlugTest, PollingThreadWakesTheGuiOnlyForAChange)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Changes;
    Bus->Plug("A0000001", "X");
    Comm->ConverterList.SetOnDataChange([&](std::uint32_t New, std::uint32_t Old) { Changes.emplace_back(New, Old); });
    ASSERT_TRUE(PumpUntil([&] { return Changes.size() == 1; }));
    // On virtual time the thread goes round many times while the loop waits here.
    const QStringList events = EventsWhileIdle(std::chrono::milliseconds(250));
    EXPECT_EQ(events.size(), 0) << "the first: " << events.value(0).toStdString();
    Bus->Plug("A0000002", "X");
    ASSERT_TRUE(PumpUntil([&] { return Changes.size() == 2; }));
    Comm->ConverterList.SetOnDataChange(nullptr);
    EXPECT_EQ(Changes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0}, {2, 1}}));
}

TEST_F(DeviceListPlugTest, DestroyingTheListWhileItsThreadWaitsForTheGuiEndsTheThread)
{
    // A list built directly on the driver, outside the form, so that it can be destroyed while its
    // thread is busy.
    auto List = std::make_unique<TFTDI_DevList>(*Driver);
    List->SetOnDataChange([](std::uint32_t, std::uint32_t) {});
    // No event processing: the thread is blocked in its call onto this thread; the destructor must
    // not wait for it for ever.
    List.reset();
    SUCCEED();
}

}  // namespace
