// The simulated radio dongle: its configuration-mode answers, the timing of a broadcast round and
// the pass-through of recorder frames once a radio connection is up.
#include "records/crc16.h"
#include "sim/sim_dongle.h"
#include "sim/sim_field_setup.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// One read's text with the bus-clock time, in microseconds, at which the read returned.
struct TTimedText {
    std::int64_t AtUs;
    std::string Text;
};

class SimDongleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual bus supplies the clock that every timing check in this suite measures.
        Bus = TSimBus::Virtual();
        Dongle = std::make_shared<TSimDongle>();
        // AB12 answers after 0.3 s; CD34 answers after 0.1 s, carries a tag and refuses one
        // connect (Nacks = 1), so its first #S02 gets NACK and the second gets ACK.
        TSimRadioPeer A;
        A.Id = "AB12";
        A.AnswerAfterUs = 300000;
        TSimRadioPeer B;
        B.Id = "CD34";
        B.Tag = "01abc";
        B.AnswerAfterUs = 100000;
        B.Nacks = 1;
        Dongle->Peers = {A, B};
        // Plugged in under this serial number, which the next line opens.
        Device = PlugSimDongle(*Bus, "DGL00001", Dongle);
        ASSERT_EQ(Bus->OpenBySerialNumber("DGL00001", Port), ftOk);
        Port->SetTimeouts(20, 200);
    }
    void Send(const std::string& Text)
    {
        std::uint32_t Written = 0;
        // A failing ASSERT here returns only from Send, not from the calling test.
        ASSERT_EQ(Port->Write(reinterpret_cast<const std::uint8_t*>(Text.data()), static_cast<std::uint32_t>(Text.size()), Written), ftOk);
        ASSERT_EQ(Written, Text.size());
    }
    // Everything that arrives within Us, each read with the time it returned.
    std::vector<TTimedText> Collect(std::int64_t Us)
    {
        std::vector<TTimedText> Out;
        // Reads until the bus clock passes End, keeping only reads that returned data.
        const std::int64_t End = Bus->Clock().NowUs() + Us;
        while (Bus->Clock().NowUs() < End) {
            std::uint8_t Buffer[256];
            std::uint32_t Got = 0;
            Port->Read(Buffer, sizeof Buffer, Got);
            if (Got > 0)
                Out.push_back({Bus->Clock().NowUs(), std::string(reinterpret_cast<char*>(Buffer), Got)});
        }
        return Out;
    }
    static std::string Joined(const std::vector<TTimedText>& Parts)
    {
        std::string Out;
        for (const auto& P : Parts)
            Out += P.Text;
        return Out;
    }

    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TSimDongle> Dongle;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TFtPort> Port;
};

TEST_F(SimDongleTest, ConfigurationRequestsAreAnsweredOnlyInConfigurationMode)
{
    // Outside configuration mode, #S00 gets no answer.
    Send("#S00\r\n");
    EXPECT_EQ(Joined(Collect(200000)), "");
    // Inside the mode each request is answered in order; after leaving it, the trailing #S00 is
    // again not answered.
    Send("<CONFIG_MODE>\r\n#S00\r\n#R07\r\n#S10000\r\n#S03\r\n<\\CONFIG_MODE>\r\n#S00\r\n");
    EXPECT_EQ(Joined(Collect(300000)), "#s00,R1.4\r\n#r07,5A\r\n#s10,000\r\n#s03,terminate connection\r\n");
    EXPECT_FALSE(Dongle->InConfigMode());
}

TEST_F(SimDongleTest, BroadcastLinesComeAtEachRecordersTimeAndTheEndLineLast)
{
    // The broadcast lines come in the order of the peers' answer times: CD34 (0.1 s) first, then
    // AB12 (0.3 s), then the end line.
    Send("<CONFIG_MODE>\r\n#S01\r\n");
    const std::int64_t Start = Bus->Clock().NowUs();
    const auto Parts = Collect(2000000);
    EXPECT_EQ(Joined(Parts), "#s01,01abcCD34\r\n#s01,00x1yAB12\r\n#s01,broadcast end\r\n");
    // When the text up to the end of each line had come.
    const auto LineDone = [&](std::size_t Length) {
        std::size_t Have = 0;
        for (const auto& P : Parts)
            if ((Have += P.Text.size()) >= Length)
                return P.AtUs - Start;
        return std::int64_t(-1);
    };
    // Each recorder line is 16 characters ("#s01," 5, tag 5, Id 4, "\r\n" 2), so the ends lie at
    // 16 and 32; the end line adds 20 more, giving 52.
    EXPECT_GT(LineDone(16), 100000);
    EXPECT_LT(LineDone(16), 300000);
    EXPECT_GT(LineDone(32), 300000);
    EXPECT_LT(LineDone(32), 1500000);
    EXPECT_GT(LineDone(52), 1500000);
}

TEST_F(SimDongleTest, ConnectNacksAsToldThenPassesRecorderFramesThrough)
{
    Send("KDC336\r");  // no radio connection: the frame goes nowhere
    EXPECT_EQ(Joined(Collect(200000)), "");
    // #S10001 is echoed as "#s10,001"; the first #S02CD34 is refused, the second accepted, and the
    // unknown XXXX refused, which leaves the connection on CD34.
    Send("<CONFIG_MODE>\r\n#S10001\r\n#S03\r\n#S02CD34\r\n#S02CD34\r\n#S02XXXX\r\n<\\CONFIG_MODE>\r\n");
    EXPECT_EQ(Joined(Collect(300000)),
              "#s10,001\r\n#s03,terminate connection\r\n#s02,NACK\r\n#s02,ACK\r\n#s02,NACK\r\n");
    EXPECT_EQ(Dongle->ConnectedId(), "CD34");
    Send("KDC336\r");
    const std::string Frame = Joined(Collect(200000));
    // With a connection up, the frame reaches CD34's recorder and its reply comes back; only its
    // first 8 characters are checked.
    EXPECT_EQ(Frame.substr(0, 8), "BODP0080");
    // The recorder's own configuration text also passes straight through.
    Send("<KD-300_config>\r\n#V97\r\n");
    EXPECT_EQ(Joined(Collect(200000)), "\r\n--  KD-300 in config mode  --\r\nRID00042\n");
    // #S03 ends the connection.
    Send("<CONFIG_MODE>\r\n#S03\r\n<\\CONFIG_MODE>\r\n");
    Collect(200000);
    EXPECT_EQ(Dongle->ConnectedId(), "");
}

// Each recorder in range keeps its own clock running while the dongle passes its frames.
TEST_F(SimDongleTest, ConnectedRecordersClockRunsWithTheLine)
{
    TSimRecorder& Recorder = *Dongle->Peer("AB12")->Recorder;
    const std::uint32_t Start = Recorder.State.ClockSeconds;
    Send("<CONFIG_MODE>\r\n#S02AB12\r\n<\\CONFIG_MODE>\r\n");
    Collect(200000);
    ASSERT_EQ(Dongle->ConnectedId(), "AB12");
    Send("KDxp1574\r");
    Collect(200000);
    // About 2.7 s of bus time pass from the first request to the second, and the recorder's clock
    // is expected to have advanced 2 whole seconds.
    Bus->Clock().SleepMs(2500);
    Send("KDxp1574\r");
    Collect(200000);
    EXPECT_EQ(Recorder.State.ClockSeconds, Start + 2);
    EXPECT_EQ(Dongle->Peer("CD34")->Recorder->State.ClockSeconds, Start);  // not asked: not started
}

}  // namespace

namespace {

TEST(SimDongleSelection, TheProgramsDongleSimulationListsTheDongle)
{
    // The "dongle" simulation lists exactly one device.
    auto Driver = SimulatorDriverFromName("dongle");
    ASSERT_TRUE(Driver);
    std::vector<TFtDeviceInfo> List;
    ASSERT_EQ(Driver->GetDeviceInfoList(List), ftOk);
    ASSERT_EQ(List.size(), 1u);
    EXPECT_EQ(List[0].Description, "KD300_RADIO");
    EXPECT_EQ(List[0].SerialNumber, "DGL00001");
}

// The program's two radio recorders are distinct recorders, each with its own season.
TEST(SimDongleSelection, TheProgramsRadioRecordersCarryTheirOwnSeason)
{
    // The argument becomes recorder A's clock in seconds.
    const auto Dongle = FieldDongle(1765551723u);
    ASSERT_EQ(Dongle->Peers.size(), 2u);
    const TSimRecorderState& A = Dongle->Peers[0].Recorder->State;
    const TSimRecorderState& B = Dongle->Peers[1].Recorder->State;
    EXPECT_NE(A.SerialNumber, B.SerialNumber);
    EXPECT_EQ(A.ClockSeconds, 1765551723u);
    EXPECT_EQ(A.NoOfMess, B.NoOfMess);
    EXPECT_GT(A.NoOfMess, 0u);
    EXPECT_EQ(A.WindCounts, B.WindCounts);  // neighbouring spans, the same weather
    EXPECT_NE(A.Counts, B.Counts);
}

// The version request ("KDxv") names the recorder that answers: its serial number follows the 120
// characters of the release text.
std::string VersionSerial(TSimRecorder& Recorder)
{
    // The request is the text followed by four uppercase hex digits of its CRC-16; the 5-byte
    // buffer holds those four digits and the terminator.
    const std::string Text = "KDxv";
    char Digits[5];
    std::snprintf(Digits, sizeof Digits, "%04X",
                  CalcCrc16(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()));
    const TSimReply Reply = Recorder.HandleRequest(Text + Digits);
    EXPECT_EQ(Reply.Status, '0');
    const std::string Payload(Reply.Payload.begin(), Reply.Payload.end());
    // c_str() + 120 stops at the first zero byte; a payload of 120 characters or fewer gives an
    // empty serial.
    return Payload.size() > 120 ? std::string(Payload.c_str() + 120) : std::string();
}

TEST(SimFieldRecorders, EachAnswersTheVersionRequestWithItsOwnSerialNumber)
{
    // The cable recorder answers with serial 04711234; each radio peer answers with "0471"
    // followed by its Id.
    TSimRecorder Cable(FieldSetup("RM"));
    EXPECT_EQ(VersionSerial(Cable), "04711234");
    const auto Dongle = FieldDongle(1719882000u);
    ASSERT_EQ(Dongle->Peers.size(), 2u);
    for (const TSimRadioPeer& Peer : Dongle->Peers)
        EXPECT_EQ(VersionSerial(*Peer.Recorder), "0471" + Peer.Id) << Peer.Id;
}

}  // namespace
