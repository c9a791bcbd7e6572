// Clock, live monitor, service and boot-loader commands against the simulated recorder.
#include "comm/crc_exchange.h"
#include "comm/result_codes.h"
#include "link_fixture.h"

#include <cmath>

namespace {


class CommandsService : public TLinkFixture {};

TEST_F(CommandsService, LiveMeasurementWaitsThreeSecondsBeforeItsFirstRead)
{
    // Payload 0x0100, 0x0300, 0x0040, 0xDEADBEEF, 0x5123, 0x45, 0xF6.
    std::uint16_t Min = 0, Max = 0, Period = 0, Third = 0;
    std::uint32_t Long = 0;
    std::uint8_t WindLow = 0;
    std::int8_t Temperature = 0;
    const auto Start = NowUs();
    ASSERT_EQ(Comm->GetMonitorData(Min, Max, Period, Long, Third, WindLow, Temperature), rcOk);
    EXPECT_EQ(Min, 256);
    EXPECT_EQ(Max, 768);
    EXPECT_EQ(Period, 64);
    EXPECT_EQ(Long, 0xDEADBEEFu);
    EXPECT_EQ(Third, 0x5123);
    EXPECT_EQ(Third & 0x0FFF, 291);
    EXPECT_EQ(((Third >> 12) << 8) | WindLow, 1349);
    EXPECT_EQ(Temperature, -10);
    // The reply came after 2.5 s; the first read only after the 3 s pause, then one empty read.
    const auto Ms = (NowUs() - Start) / 1000;
    EXPECT_GE(Ms, 3000);
    EXPECT_LT(Ms, 3100);

    // A measurement that outlasts both attempts (each 3 s + 80 x 20 ms) is not waited for.
    Device->Recorder().Commands.MonitorUs = 10000000;
    Min = 7;
    EXPECT_EQ(Comm->GetMonitorData(Min, Max, Period, Long, Third, WindLow, Temperature), rcTimeout);
    EXPECT_EQ(Min, 7);
}

TEST_F(CommandsService, SimpleMeasurementFollowsTheReplyOrder)
{
    // Reply 1, 2, 3, 4: LVDT absolute, LVDT amplitude, bridge corrected, bridge raw.
    std::uint16_t Amplitude = 0, Absolute = 0, Corrected = 0, Raw = 0;
    ASSERT_EQ(Comm->GetSimpleMonitorData(Amplitude, Absolute, Corrected, Raw), rcOk);
    EXPECT_EQ(Absolute, 1);
    EXPECT_EQ(Amplitude, 2);
    EXPECT_EQ(Corrected, 3);
    EXPECT_EQ(Raw, 4);
}

TEST_F(CommandsService, ConductorTemperatureAndClock)
{
    const struct {
        std::uint16_t Raw;
        double Celsius;
    } Cases[] = {{0, -50.0}, {1023, 150.0}, {358, 19.990224828934505}, {512, 50.09775171065494}};
    for (const auto& C : Cases) {
        Device->Recorder().Commands.TSicRaw = C.Raw;
        double Temperature = -999;
        ASSERT_EQ(Comm->GetTSicTemp(Temperature), rcOk);
        EXPECT_NEAR(Temperature, C.Celsius, 1e-9) << C.Raw;
    }

    Device->Recorder().State.ClockSeconds = 0;
    TDateTime Clock = -1;
    ASSERT_EQ(Comm->GetDateTime(Clock), rcOk);
    EXPECT_EQ(Clock, UnixEpochDays);  // the request took less than a second
}

TEST_F(CommandsService, TransferTestTimesAlsoAFailedExchange)
{
    std::uint32_t RoundTrip = 0;
    ASSERT_EQ(Comm->TestDataTransfer('A', RoundTrip), rcOk);
    EXPECT_LT(RoundTrip, 100u);
    EXPECT_EQ(Device->Requests().back().substr(0, 4), "KDUA");

    Device->InjectFault(SimFault(TSimFaultKind::Silence, 0, -1));
    EXPECT_EQ(Comm->TestDataTransfer('A', RoundTrip), rcTimeout);
    EXPECT_GE(RoundTrip, 3200u);  // two attempts of 80 empty reads of 20 ms
    EXPECT_LT(RoundTrip, 3300u);
}

TEST_F(CommandsService, VersionAndDataClearing)
{
    std::string Release = "x", Serial = "x", Suffix = "x";
    ASSERT_EQ(Comm->GetVersionInfo(Release, Serial, Suffix), rcOk);
    EXPECT_EQ(Release, "R 3.17");
    EXPECT_EQ(Serial, "04711234");
    EXPECT_EQ(Suffix, "-B");

    ASSERT_EQ(Comm->ClearBatteryUsage(), rcOk);
    ASSERT_EQ(Comm->ClearData(), rcOk);
    TMatrixData Matrix;
    Matrix.FirstMeas = 5;
    EXPECT_EQ(Comm->GetDaten(Matrix), rcNoData);
    EXPECT_EQ(Matrix.BatteryUsed, 0u);
    EXPECT_EQ(Matrix.StatWords, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Matrix.StatLong, 78u);  // the time-history counter moved on
}

TEST_F(CommandsService, SingleMeasurementIsSentOnlyAndAnsweredAtItsEnd)
{
    const auto Start = NowUs();
    ASSERT_EQ(Comm->DoSingleMeasurement(), rcOk);
    EXPECT_EQ(Device->Requests().back(), "KDX" + CrcText("KDX"));
    EXPECT_LT(NowUs() - Start, 10000);  // no read: only the write of eight bytes

    // Measuring: the recorder does not answer.
    EXPECT_EQ(Comm->GetConnection(), rcTimeout);

    // At the end of the measurement (10 s after the request) exactly one frame arrives.
    Bus->Clock().SleepUntilUs(Start + 10000000 + 20000);
    std::uint8_t Bytes[64];
    const int Got = Comm->Converter.Read(Bytes, sizeof Bytes);
    ASSERT_EQ(Got, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes), 8), "BODP0080");
    EXPECT_EQ(Comm->Converter.Read(Bytes, sizeof Bytes), 0);
    EXPECT_EQ(Comm->GetConnection(), rcOk);
}

TEST_F(CommandsService, BootLoaderAnswersOnlyItsCommands)
{
    std::string Text = "stale";
    EXPECT_EQ(Comm->EraseFlash(Text), rcUnknownCommand);  // the application does not erase itself
    EXPECT_EQ(Text, "");

    ASSERT_EQ(Comm->StartBootLoader(), rcOk);
    std::string Release, Serial, Suffix;
    ASSERT_EQ(Comm->GetVersionInfo(Release, Serial, Suffix), rcOk);
    EXPECT_EQ(Release.substr(2, 2), "BL");

    TRecorderSetup Setup;
    TMatrixData Matrix;
    std::uint16_t Top = 0, Bottom = 0;
    const struct {
        const char* Name;
        std::function<int()> Run;
    } Refused[] = {
        {"status and setup", [&] { return Comm->GetSetup(Setup); }},
        {"statistics", [&] { return Comm->GetStatistics(Matrix); }},
        {"ring state", [&] { return Comm->GetSlowTimeHistStat(Top, Bottom); }},
        {"clock", [&] { return Comm->SetDateTime(UnixEpochDays); }},
        {"clear data", [&] { return Comm->ClearData(); }},
        {"boot loader again", [&] { return Comm->StartBootLoader(); }},
    };
    for (const auto& R : Refused)
        EXPECT_EQ(R.Run(), rcUnknownCommand) << R.Name;

    EXPECT_EQ(Comm->GetConnection(), rcOk);
    ASSERT_EQ(Comm->EraseFlash(Text), rcOk);
    EXPECT_EQ(Text, "Flash erased");
    // A block of 2000 characters goes out in 16 pieces with 15 pauses of 200 ms.
    const std::string Block = std::string(1000, ':') + std::string(1000, 'F');
    const auto Start = NowUs();
    ASSERT_EQ(Comm->ProgramFlash(Block), rcOk);
    EXPECT_GE(NowUs() - Start, 3000000);
    ASSERT_EQ(Device->Recorder().Commands.FlashBlocks.size(), 1u);
    EXPECT_EQ(Device->Recorder().Commands.FlashBlocks[0], Block);
    ASSERT_EQ(Comm->LeaveBootLoader(Text), rcOk);
    EXPECT_EQ(Text, "Leaving bootloader");
    EXPECT_EQ(Comm->GetSetup(Setup), rcOk);

    Device->InjectFault(SimFault(TSimFaultKind::Silence, 0, -1));
    Text = "stale";
    EXPECT_EQ(Comm->LeaveBootLoader(Text), rcTimeout);
    EXPECT_EQ(Text, "");
}

}  // namespace
