// The simulated recorder on its own: how it answers a damaged or unknown request, the reply layouts
// the exchange relies on, byte pacing on virtual time, and unplugging.
#include "sim/sim_device.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own virtual bus with one recorder plugged in under serial S1, opened, and
// with the 20 ms read timeout that the pacing test counts on; an ASSERT here ends the test before
// its body runs.
class SimLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Device = Bus->Plug("S1", "KD300");
        ASSERT_EQ(Bus->OpenBySerialNumber("S1", Port), ftOk);
        ASSERT_EQ(Port->SetTimeouts(20, 200), ftOk);
    }

    // Writes the request, then keeps reading until two reads in a row bring nothing, so a reply
    // that arrives in several chunks is returned whole; if the recorder never answers, the result
    // is empty.
    TBytes Exchange(const std::string& Request)
    {
        std::uint32_t Written = 0;
        EXPECT_EQ(Port->Write(reinterpret_cast<const std::uint8_t*>(Request.data()),
                              static_cast<std::uint32_t>(Request.size()), Written),
                  ftOk);
        TBytes Reply;
        for (int Empty = 0; Empty < 2;) {
            std::uint8_t Buffer[1024];
            std::uint32_t Got = 0;
            EXPECT_EQ(Port->Read(Buffer, sizeof Buffer, Got), ftOk);
            Reply.insert(Reply.end(), Buffer, Buffer + Got);
            // A read that brings bytes resets the count, so only two empty reads back to back end
            // the loop: reads of 10, 0, 5, 0 and 0 bytes give a 15-byte reply.
            Empty = Got == 0 ? Empty + 1 : 0;
        }
        return Reply;
    }

    std::shared_ptr<TSimBus> Bus = TSimBus::Virtual();
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TFtPort> Port;
};

// Name becomes the test's name through the lambda below; Reply is compared byte for byte, so a
// status or CRC byte that differs fails the case.
struct TAnswerCase {
    const char* Name;
    std::string Request;
    TBytes Reply;
};

class Answers : public SimLine, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(Answers, CarryTheStatusOfTheRequest)
{
    EXPECT_EQ(Exchange(GetParam().Request), GetParam().Reply);
}

// Frames with their CRC bytes computed by hand.
INSTANTIATE_TEST_SUITE_P(
    Requests, Answers,
    ::testing::Values(TAnswerCase{"Carried", "KDC336\r", {'B', 'O', 'D', 'P', '0', '0', '8', '0', 0xE8, 0xBE}},
                      TAnswerCase{"DamagedCrc", "KDC337\r", {'B', 'O', 'D', 'P', '0', '0', '8', '2', 0x69, 0x7F}},
                      TAnswerCase{"LowerCaseCrcDigits", "KDc336\r", {'B', 'O', 'D', 'P', '0', '0', '8', '2', 0x69, 0x7F}},
                      TAnswerCase{"NoCrcDigits", "K\r", {'B', 'O', 'D', 'P', '0', '0', '8', '2', 0x69, 0x7F}},
                      TAnswerCase{"UnknownCommand", "KDq3283\r", {'B', 'O', 'D', 'P', '0', '0', '8', '1', 0x29, 0x7E}},
                      TAnswerCase{"UnknownMatrixRequest",
                                  "KDxM3A245\r",
                                  {'B', 'O', 'D', 'P', '0', '0', '8', '1', 0x29, 0x7E}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Status is 52 fixed bytes plus the name and its terminator; the matrix has 128-byte blocks of
// 4-byte counts, and only the outer two bytes of the count are checked.
TEST(SimPayloads, StatusAndConfigurationHaveTheirLayouts)
{
    TSimRecorderState State = DefaultSimRecorderState("NOV");
    const TBytes Status = EncodeStatusPayload(State);
    ASSERT_EQ(Status.size(), 56u);  // 52 bytes, "NOV" and its zero byte
    EXPECT_EQ(std::string(Status.begin() + 52, Status.begin() + 55), "NOV");
    // A big-endian 16-bit value: raw 0x0123 would sit as 0x01 at 42 and 0x23 at 43.
    EXPECT_EQ(Status[42] * 256 + Status[43], State.TemperatureRaw);
    const TBytes Config = EncodeConfigPayload(State);
    ASSERT_EQ(Config.size(), 255u);
    EXPECT_EQ(std::string(Config.begin() + 4, Config.begin() + 12), State.SerialNumber);
    EXPECT_EQ(Config[105], State.NAmpli);
    EXPECT_EQ(Config[172], State.NFreq);
    EXPECT_EQ(Config[239], State.NWind);
    EXPECT_EQ(Config[253], State.LVDTPosKalibValue[0]);
    const TBytes Matrix = EncodeMatrixPayload(State, 8);
    ASSERT_EQ(Matrix.size(), 512u);
    // Block 2 (frequency class 10), amplitude class 5 at offset 128 x 2 + 4 x 5, big-endian.
    const std::uint32_t Count = State.Counts[5][10];
    // The offset is 128 x 2 + 4 x 5 = 276, so bytes 276 to 279 hold the count, with its highest
    // byte first.
    EXPECT_EQ(Matrix[276], Count >> 24);
    EXPECT_EQ(Matrix[279], Count & 0xFF);
    EXPECT_EQ(EncodeStatisticsPayload(State).size(), 32u);
    EXPECT_EQ(EncodeWindPayload(State).size(), 32u);
}

TEST_F(SimLine, RepliesArePacedAtTheLineRateAfterTheLatency)
{
    const std::int64_t Start = Bus->Clock().NowUs();
    std::uint32_t Written = 0;
    // The request is the 9-byte constant used in the time sum below.
    ASSERT_EQ(Port->Write(reinterpret_cast<const std::uint8_t*>("KDxC0034\r"), 9, Written), ftOk);
    std::uint8_t Buffer[600];
    std::uint32_t Got = 0;
    std::uint32_t Total = 0;
    // Reads of 20 ms each bring what has arrived; the 265-byte frame takes 22.8 ms on the wire.
    while (Total < 265) {
        // Each read fills the buffer after what has already arrived, so the frame ends up
        // contiguous; the 600-byte buffer leaves room beyond the 265 bytes.
        ASSERT_EQ(Port->Read(Buffer + Total, sizeof Buffer - Total, Got), ftOk);
        // An empty read would mean the reply stalled; without this check the loop would never end.
        ASSERT_GT(Got, 0u);
        Total += Got;
    }
    // Request 9 bytes (781 us at 11,520 bytes/s), latency 5 ms, reply 265 bytes (23,003 us), then
    // 2 ms of quiet line.
    EXPECT_EQ(Bus->Clock().NowUs() - Start, 781 + 5000 + 23003 + 2000);
    // Exactly 265 bytes shows that no extra byte came with the last read.
    EXPECT_EQ(Total, 265u);
}

// After 2.5 s the clock has gained 2 s; 0.6 s more makes 3.1 s, and the check for 3 fails if the
// half second left over from the first step is dropped.
TEST_F(SimLine, RecorderClockRunsWithTheLine)
{
    const std::uint32_t Start = Device->Recorder().State.ClockSeconds;
    Bus->Clock().SleepMs(2500);
    Exchange("KDxp1574\r");
    EXPECT_EQ(Device->Recorder().State.ClockSeconds, Start + 2);
    Bus->Clock().SleepMs(600);
    Exchange("KDxp1574\r");
    EXPECT_EQ(Device->Recorder().State.ClockSeconds, Start + 3);
}

TEST_F(SimLine, UnpluggedDeviceFailsAndLeavesTheBus)
{
    std::uint32_t Count = 0;
    ASSERT_EQ(Bus->CountDevices(Count), ftOk);
    EXPECT_EQ(Count, 1u);
    // The unplug takes effect at exactly 50 ms: the device is still present at 49 ms and gone at
    // 50 ms.
    Device->UnplugAfterMs(50);
    Bus->Clock().SleepMs(49);
    EXPECT_TRUE(Device->Present());
    Bus->Clock().SleepMs(1);
    EXPECT_FALSE(Device->Present());
    ASSERT_EQ(Bus->CountDevices(Count), ftOk);
    EXPECT_EQ(Count, 0u);
    std::uint8_t Byte;
    std::uint32_t Got = 0;
    // A port that is already open fails with an I/O error, while a new open cannot find the
    // device.
    EXPECT_EQ(Port->Read(&Byte, 1, Got), ftIoError);
    std::unique_ptr<TFtPort> Again;
    EXPECT_EQ(Bus->OpenBySerialNumber("S1", Again), ftDeviceNotFound);
}

TEST(SimBus, ListsDescriptionsAndOpensOnce)
{
    auto Bus = TSimBus::Virtual();
    Bus->Plug("FT4XQ2ZB", "KD300");
    Bus->Plug("FT9RADIO", "KD300_RADIO");
    std::vector<TFtDeviceInfo> List;
    ASSERT_EQ(Bus->GetDeviceInfoList(List), ftOk);
    ASSERT_EQ(List.size(), 2u);
    // The list keeps the order in which the devices were plugged in.
    EXPECT_EQ(List[1].SerialNumber, "FT9RADIO");
    EXPECT_EQ(List[1].Description, "KD300_RADIO");
    std::unique_ptr<TFtPort> First, Second;
    EXPECT_EQ(Bus->OpenByDescription("KD300_RADIO", First), ftOk);
    // While First holds the device it cannot be opened again; destroying First frees it.
    EXPECT_EQ(Bus->OpenByDescription("KD300_RADIO", Second), ftDeviceNotOpened);
    First.reset();
    EXPECT_EQ(Bus->OpenByDescription("KD300_RADIO", Second), ftOk);
}

TEST(SimSelection, NamesTheSimulations)
{
    // Count starts at 9, so each check proves that CountDevices wrote it.
    std::uint32_t Count = 9;
    auto Recorder = SimulatorDriverFromName("recorder-ql");
    ASSERT_TRUE(Recorder);
    ASSERT_EQ(Recorder->CountDevices(Count), ftOk);
    EXPECT_EQ(Count, 1u);
    auto None = SimulatorDriverFromName("none");
    ASSERT_TRUE(None);
    ASSERT_EQ(None->CountDevices(Count), ftOk);
    EXPECT_EQ(Count, 0u);
    // A name that is not a simulation gives no driver at all.
    EXPECT_FALSE(SimulatorDriverFromName("hardware"));
}

}  // namespace

namespace {

// The program pages the wind/temperature history by the setup's measuring interval, so the
// simulated ring must be written at that interval.
TEST(SimSlowRing, EntriesAreOneMeasuringIntervalApart)
{
    struct TCase {
        std::uint8_t TimeBase;
        std::uint16_t Count;
        std::uint32_t Spacing;
    };
    const TSimRecorderState Default = DefaultSimRecorderState();
    // In the two explicit rows the expected spacing is TimeBase x Count: 2 x 300 = 600 and 10 x 6
    // = 60.
    for (const TCase& C : {TCase{Default.CycleTimeBase, Default.CycleCount, 900u}, TCase{2, 300, 600u}, TCase{10, 6, 60u}}) {
        TSimRecorderState S = Default;
        S.CycleTimeBase = C.TimeBase;
        S.CycleCount = C.Count;
        auto Bus = TSimBus::Virtual();
        const auto& Ring = Bus->Plug("S1", "KD300", S)->Recorder().Commands.SlowRing;
        // At least three entries, so the first gap and the last gap are different pairs of
        // entries.
        ASSERT_GE(Ring.size(), 3u);
        EXPECT_EQ(Ring[0].Seconds, 1690000000u);
        // TimeBase is cast to int so that the uint8_t prints as a number and not as a character.
        EXPECT_EQ(Ring[1].Seconds - Ring[0].Seconds, C.Spacing) << int(C.TimeBase) << "x" << C.Count;
        EXPECT_EQ(Ring.back().Seconds - Ring[Ring.size() - 2].Seconds, C.Spacing);
    }
}

}  // namespace
