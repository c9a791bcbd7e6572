// The clock, live monitor, service and boot-loader commands of TfrmComm.
#include "comm/command_trace.h"
#include "comm/comm_lock.h"
#include "comm/crc_exchange.h"
#include "comm/frm_comm.h"
#include "comm/recorder_decode.h"

namespace {

// Tries and IdleReads go to GetCrcDataPack in the two commands here that call it directly.
constexpr std::uint8_t Tries = 5;
constexpr std::uint16_t IdleReads = 80;
// The recorder takes one measurement before it answers "KDm".
constexpr std::uint16_t MonitorDelayMs = 3000;

// Layout of the version reply: release text in bytes 0 to 119, serial number in 120 to 131, suffix
// from 132 on.
constexpr std::size_t VersionSerialOffset = 120;
constexpr std::size_t VersionSuffixOffset = 132;

// The zero-ended text of a payload from Offset on (empty when the payload is shorter).
std::string PayloadText(TReplyCursor Payload, std::size_t Offset, std::size_t Length)
{
    std::string Text;
    // Payload is a copy, so moving its Pos leaves the caller's cursor where it was. An offset at
    // or past the end gives empty text, and the length is cut to what remains.
    if (Offset >= Payload.Remaining())
        return Text;
    Payload.Pos += Offset;
    ReadFixedString(Payload, static_cast<int>(std::min(Length, Payload.Remaining())), Text);
    return Text;
}

}  // namespace

int TfrmComm::GetMonitorData(std::uint16_t& MinValue, std::uint16_t& MaxValue, std::uint16_t& Period,
                             std::uint32_t& LongValue, std::uint16_t& ThirdAndWind, std::uint8_t& WindLow,
                             std::int8_t& Temperature)
{
    const TCommandParams Params{.Close = TCommandTrace::OnSuccess, .DelayMs = MonitorDelayMs};
    return RunCommand(*this, "GetMonitorData", "KDm", Params, [&](TReplyCursor C) {
        // All fields are read into locals first and copied out only if the reply was long enough.
        // A short reply therefore leaves every output unchanged.
        const std::uint16_t Min = ReadBEWord(C), Max = ReadBEWord(C), Per = ReadBEWord(C);
        const std::uint32_t Long = ReadBELongWord(C);
        const std::uint16_t Third = ReadBEWord(C);
        const std::uint8_t Low = ReadByte(C);
        const std::int8_t Temp = ReadShortInt(C);
        if (C.Overrun)
            return static_cast<int>(rcIncorrectData);
        MinValue = Min, MaxValue = Max, Period = Per, LongValue = Long, ThirdAndWind = Third, WindLow = Low;
        Temperature = Temp;
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                                   std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw)
{
    return RunCommand(*this, "GetSimpleMonitorData", "KDM", {.Close = TCommandTrace::OnSuccess}, [&](TReplyCursor C) {
        // Reply order: LVDT absolute, LVDT amplitude, bridge corrected, bridge raw.
        const std::uint16_t Absolute = ReadBEWord(C), Amplitude = ReadBEWord(C), Corrected = ReadBEWord(C),
                            Raw = ReadBEWord(C);
        if (C.Overrun)
            return static_cast<int>(rcIncorrectData);
        // Outputs are assigned by name rather than by reply position, so amplitude and absolute
        // change places here.
        LVDTAbsolute = Absolute, LVDTAmplitude = Amplitude, BridgeCorrected = Corrected, BridgeRaw = Raw;
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::GetDateTime(TDateTime& DateTime)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    // Each return also stores its code in Result, the variable the trace scope was given.
    TCommandTrace Scope(*this, "GetDateTime", TCommandTrace::Never, Result);
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDxD", Buffer, Tries, IdleReads, 0)) != rcOk)
        return Result;
    Scope.SetClose(TCommandTrace::Always);
    TReplyCursor C = Buffer.Payload();
    const std::uint32_t Seconds = ReadBELongWord(C);
    if (C.Overrun)
        return Result = rcIncorrectData;
    DateTime = UnixSecondsToDateTime(Seconds);
    return Result;
}

int TfrmComm::GetTSicTemp(double& Temperature)
{
    return RunCommand(*this, "GetTSicTemp", "KDV", {.Close = TCommandTrace::OnSuccess}, [&](TReplyCursor C) {
        const std::uint16_t Raw = ReadBEWord(C);
        if (C.Overrun)
            return static_cast<int>(rcIncorrectData);
        // Raw values 0 to 1023 map linearly onto -50 to 150. For example, 256 gives about 0.05,
        // and values above 1023 go past 150.
        Temperature = Raw * 200.0 / 1023.0 - 50.0;
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::TestDataTransfer(char Character, std::uint32_t& RoundTripMs)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "TestDataTransfer", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    const std::uint32_t Start = Converter.TraceTime();
    Result = GetCrcDataPack(std::string("KDU") + Character, Buffer, Tries, IdleReads, 0);
    // RoundTripMs is set even when the exchange fails; it then covers the time spent on the failed
    // tries.
    RoundTripMs = Converter.TraceTime() - Start;
    return Result;
}

int TfrmComm::GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix)
{
    return RunCommand(*this, "GetVersionInfo", "KDxv", {.Close = TCommandTrace::OnSuccess}, [&](TReplyCursor C) {
        // Each field is read from its own copy of the cursor, so the three reads do not affect
        // each other. A short reply leaves the later fields empty.
        Release = PayloadText(C, 0, VersionSerialOffset);
        SerialNumber = PayloadText(C, VersionSerialOffset, VersionSuffixOffset - VersionSerialOffset);
        SerialSuffix = PayloadText(C, VersionSuffixOffset, ReplyBufferSize);
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::ClearData()
{
    return RunCommand(*this, "ClearData", "KDFf");
}

int TfrmComm::ClearBatteryUsage()
{
    return RunCommand(*this, "ClearBatteryUsage", "KDab");
}

int TfrmComm::DoSingleMeasurement()
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "DoSingleMeasurement", TCommandTrace::Always, Result);
    // While another exchange is active nothing is sent, and rcTimeout is returned.
    if (ExchangeActive)
        return Result = rcTimeout;
    // Sent only: the recorder answers when the measurement is over, and the keep-alive thread
    // listens for that frame.
    return Result = SendString(RequestFrame("KDX"));
}

int TfrmComm::StartBootLoader()
{
    return RunCommand(*this, "StartBootLoader", "KDP");
}

int TfrmComm::EraseFlash(std::string& Text)
{
    Text.clear();  // also when the exchange fails
    return RunCommand(*this, "EraseFlash", "KD1", {}, [&](TReplyCursor C) {
        Text = PayloadText(C, 0, ReplyBufferSize);
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::ProgramFlash(const std::string& Data)
{
    // The data follows the command letters directly, in one request.
    return RunCommand(*this, "ProgramFlash", "KD2" + Data);
}

int TfrmComm::LeaveBootLoader(std::string& Text)
{
    Text.clear();  // also when the exchange fails
    return RunCommand(*this, "LeaveBootLoader", "KD3", {}, [&](TReplyCursor C) {
        Text = PayloadText(C, 0, ReplyBufferSize);
        return static_cast<int>(rcOk);
    });
}
