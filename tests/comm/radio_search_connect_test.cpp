// The search and connect threads against the simulated dongle on virtual time.
#include "comm/broadcast_thrd.h"
#include "comm/connect_thrd.h"
#include "radio_fixture.h"
#include "radio_pump.h"

#include <atomic>
#include <thread>

namespace {

using TStrings = std::vector<std::string>;

// Gathers what the search and connect threads report into Found, Texts, Progress and Ended. The
// reports are posted through Box, which is bound to Window, so they reach these members only while
// the test pumps events.
class RadioSearchConnectTest : public TRadioFixture {
protected:
    void SetUp() override
    {
        TRadioFixture::SetUp();
        Window = std::make_unique<QObject>();
        Box = std::make_shared<TGuiPostBox>(Window.get());
    }
    void TearDown() override
    {
        // Detaches the post box before the form and the collecting members go, so late posts are
        // dropped instead of being delivered.
        Box->Detach();
        TRadioFixture::TearDown();
    }

    TBroadcastReports SearchReports()
    {
        // The three callbacks, in order, take each found id, each progress value in seconds, and
        // the end of the run.
        return {[this](const std::string& Id) { Found.push_back(Id); },
                [this](int Seconds) { Progress.push_back(Seconds); }, [this] { Ended = true; }};
    }
    TConnectReports ConnectReports()
    {
        // Positionally, the first, second and fourth callbacks append "config", "linked" and
        // "done". The third records progress and the last marks the end.
        return {[this] { Texts.push_back("config"); }, [this] { Texts.push_back("linked"); },
                [this](int Seconds) { Progress.push_back(Seconds); }, [this] { Texts.push_back("done"); },
                [this] { Ended = true; }};
    }

    // Stops Thread when the dongle receives Line (the thread may still be starting).
    template <class T>
    void StopAt(const std::string& Line, std::atomic<T*>& Thread)
    {
        // Runs inside the dongle when it receives a line and captures Thread by reference. It
        // spins until the test has stored the pointer, because the thread can send Line before its
        // constructor returns to the test.
        Dongle->OnLine = [&Thread, Line](const std::string& Got) {
            if (Got != Line)
                return;
            while (!Thread.load())
                std::this_thread::yield();
            Thread.load()->Terminate();
        };
    }

    std::unique_ptr<QObject> Window;
    std::shared_ptr<TGuiPostBox> Box;
    TStrings Found;
    TStrings Texts;
    std::vector<int> Progress;
    bool Ended = false;
};

TEST_F(RadioSearchConnectTest, SearchListsEachIdOnceUntilItsTimeIsUp)
{
    // The peers answer at 100, 500 and 900 ms. CD34 and cd34 count as different ids, so the
    // expected order is AB12, cd34, CD34, each listed once.
    TSimRadioPeer Late = Peer("CD34", 900000);
    Late.Tag = "01x1y";
    TSimRadioPeer Other = Peer("cd34", 500000);
    AttachDongle({Peer("AB12", 100000), Late, Other});
    const std::int64_t Start = NowUs();
    TBroadCastThrd Thread(Comm->Converter, Box, SearchReports(), 180);
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_EQ(Found, (TStrings{"AB12", "cd34", "CD34"}));
    ASSERT_FALSE(Progress.empty());
    // The last progress value reaches the 180 s limit, which the next check bounds at 182 s of
    // virtual time.
    EXPECT_GE(Progress.back(), 180);
    // The limit is tested between rounds: at most one round (1.5 s here) over.
    EXPECT_LT(NowUs() - Start, 182000000);
    const TStrings Lines = Dongle->Lines();
    // Only the first four lines have a fixed order; after them come the search rounds, and the run
    // ends with the closing configuration line.
    EXPECT_EQ(TStrings(Lines.begin(), Lines.begin() + 4), (TStrings{"<CONFIG_MODE>", "#S10000", "#S03", "#S01"}));
    EXPECT_EQ(Lines.back(), "<\\CONFIG_MODE>");
    EXPECT_FALSE(Dongle->InConfigMode());
}

TEST_F(RadioSearchConnectTest, StopDuringARoundEndsItAtItsNextEmptyReadAndLeavesConfigurationMode)
{
    AttachDongle({Peer("AB12", 10000)});
    // A round lasts 60 s, so finishing within 1 s of virtual time shows that the stop, not the
    // round, ended it.
    Dongle->RoundUs = 60000000;
    const std::int64_t Start = NowUs();
    std::atomic<TBroadCastThrd*> Stop{nullptr};
    StopAt("#S01", Stop);
    {
        TBroadCastThrd Thread(Comm->Converter, Box, SearchReports(), 180);
        Stop = &Thread;
        ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    }
    EXPECT_EQ(Dongle->Lines(), (TStrings{"<CONFIG_MODE>", "#S10000", "#S03", "#S01", "<\\CONFIG_MODE>"}));
    EXPECT_LT(NowUs() - Start, 1000000);
    EXPECT_TRUE(Found.empty());  // the round was cut before its end line
}

TEST_F(RadioSearchConnectTest, SearchWithADongleThatDoesNotEnterItsSearchModeEndsWithoutRounds)
{
    AttachDongle({Peer("AB12")});
    // A silent dongle gives no answer after the third line, so no round starts and no progress is
    // ever reported.
    Dongle->Silent = true;
    TBroadCastThrd Thread(Comm->Converter, Box, SearchReports(), 180);
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_EQ(Dongle->Lines(), (TStrings{"<CONFIG_MODE>", "#S10000", "#S03"}));
    EXPECT_TRUE(Progress.empty());
}

TEST_F(RadioSearchConnectTest, ConnectAfterNacksLinksAndChecksTheRecorder)
{
    TSimRadioPeer Target = Peer("AB12");
    // Two refusals and then acceptance give three "#S02AB12" writes. The first write carries two
    // lines in a single buffer.
    Target.Nacks = 2;
    AttachDongle({Target});
    TConnectThrd Thread(Comm->Converter, Box, ConnectReports(), "AB12", 180);
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_TRUE(Thread.Connected());
    EXPECT_EQ(Texts, (TStrings{"config", "linked", "done"}));
    EXPECT_EQ(Writes(), (TStrings{"<CONFIG_MODE>\r\n#S10001\r\n", "#S03\r\n", "#S02AB12\r\n", "#S02AB12\r\n",
                                  "#S02AB12\r\n", "<\\CONFIG_MODE>\r\n", "KDC336\r"}));
    EXPECT_EQ(Dongle->ConnectedId(), "AB12");
}

TEST_F(RadioSearchConnectTest, ConnectRefusedEveryRoundRunsUntilItsLimitAndLeavesConfigurationMode)
{
    TSimRadioPeer Target = Peer("AB12");
    // 1 << 30 refusals means the recorder is never accepted within 180 s.
    Target.Nacks = 1 << 30;
    AttachDongle({Target});
    TConnectThrd Thread(Comm->Converter, Box, ConnectReports(), "AB12", 180);
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_FALSE(Thread.Connected());
    EXPECT_GE(Progress.back(), 180);
    EXPECT_EQ(Texts, (TStrings{"config"}));
    EXPECT_EQ(Dongle->Lines().back(), "<\\CONFIG_MODE>");
    EXPECT_EQ(Dongle->ConnectedId(), "");
}

TEST_F(RadioSearchConnectTest, ACancelledConnectIsNoConnectionEvenWhenTheDongleAccepted)
{
    AttachDongle({Peer("AB12")});
    std::atomic<TConnectThrd*> Stop{nullptr};
    StopAt("#S02AB12", Stop);
    TConnectThrd Thread(Comm->Converter, Box, ConnectReports(), "AB12", 180);
    Stop = &Thread;
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_FALSE(Thread.Connected());
    // Acceptance is still reported as "linked" before the stop takes effect. A second "config"
    // follows and "done" never comes.
    EXPECT_EQ(Texts, (TStrings{"config", "linked", "config"}));
    for (const std::string& W : Writes())
        EXPECT_NE(W.substr(0, 2), "KD");  // the recorder is not even tried
}

TEST_F(RadioSearchConnectTest, UnpluggingTheDongleEndsAConnectRunAtOnce)
{
    TSimRadioPeer Target = Peer("AB12");
    Target.Nacks = 1 << 30;
    AttachDongle({Target});
    const std::int64_t Start = NowUs();
    // The unplug comes 2 s into the run, and the run must end well before 5 s of virtual time, far
    // short of its 180 s limit.
    Device->UnplugAfterMs(2000);
    TConnectThrd Thread(Comm->Converter, Box, ConnectReports(), "AB12", 180);
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    EXPECT_FALSE(Thread.Connected());
    EXPECT_LT(NowUs() - Start, 5000000);
}

TEST_F(RadioSearchConnectTest, DeviceClosedDuringAConnectRunEndsIt)
{
    TSimRadioPeer Target = Peer("AB12");
    Target.Nacks = 1 << 30;
    AttachDongle({Target});
    // No window: the run below Qt, closed from this thread as the plug detection would.
    TConnectThrd Thread(Comm->Converter, nullptr, ConnectReports(), "AB12", 180);
    // Closes the converter from the test thread while the run is retrying.
    Comm->Converter.SetConnected(false);
    const std::int64_t ClosedAt = NowUs();
    // Without a window no reports arrive, so the wait uses the thread's own Ended.
    ASSERT_TRUE(PumpUntil([&] { return Thread.Ended(); }));
    EXPECT_FALSE(Thread.Connected());
    // Within the step that was running, not at the end of its 180 s.
    EXPECT_LT(NowUs() - ClosedAt, 3000000);
}

TEST_F(RadioSearchConnectTest, ReportsToAWindowThatIsGoneAreDropped)
{
    AttachDongle({Peer("AB12")});
    // Detaching before Window is destroyed means nothing is posted to a freed object. The run
    // still ends, but Found and Ended stay unchanged.
    Box->Detach();
    Window.reset();
    TBroadCastThrd Thread(Comm->Converter, Box, SearchReports(), 3);
    // The result is not asserted; the final processEvents flushes anything still queued before the
    // checks.
    PumpUntil([&] { return Thread.Ended(); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(Found.empty());
    EXPECT_FALSE(Ended);
}

}  // namespace
