// The clock, live monitor, service and boot-loader commands of TfrmComm.
#include "comm/command_trace.h"
#include "comm/comm_lock.h"
#include "comm/crc_exchange.h"
#include "comm/frm_comm.h"
#include "comm/recorder_decode.h"

namespace {

constexpr std::uint8_t Tries = 5;
constexpr std::uint16_t IdleReads = 80;
// The recorder takes one measurement before it answers "KDm".
constexpr std::uint16_t MonitorDelayMs = 3000;

constexpr std::size_t VersionSerialOffset = 120;
constexpr std::size_t VersionSuffixOffset = 132;

// The zero-ended text of a payload from Offset on (empty when the payload is shorter).
std::string PayloadText(TReplyCursor Payload, std::size_t Offset, std::size_t Length)
{
    std::string Text;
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
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetMonitorData", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDm", Buffer, Tries, IdleReads, MonitorDelayMs)) != rcOk)
        return Result;
    TReplyCursor C = Buffer.Payload();
    const std::uint16_t Min = ReadBEWord(C), Max = ReadBEWord(C), Per = ReadBEWord(C);
    const std::uint32_t Long = ReadBELongWord(C);
    const std::uint16_t Third = ReadBEWord(C);
    const std::uint8_t Low = ReadByte(C);
    const std::int8_t Temp = ReadShortInt(C);
    if (C.Overrun)
        return Result = rcIncorrectData;
    MinValue = Min, MaxValue = Max, Period = Per, LongValue = Long, ThirdAndWind = Third, WindLow = Low;
    Temperature = Temp;
    return Result;
}

int TfrmComm::GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                                   std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetSimpleMonitorData", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDM", Buffer, Tries, IdleReads, 0)) != rcOk)
        return Result;
    // Reply order: LVDT absolute, LVDT amplitude, bridge corrected, bridge raw.
    TReplyCursor C = Buffer.Payload();
    const std::uint16_t Absolute = ReadBEWord(C), Amplitude = ReadBEWord(C), Corrected = ReadBEWord(C),
                        Raw = ReadBEWord(C);
    if (C.Overrun)
        return Result = rcIncorrectData;
    LVDTAbsolute = Absolute, LVDTAmplitude = Amplitude, BridgeCorrected = Corrected, BridgeRaw = Raw;
    return Result;
}

int TfrmComm::GetDateTime(TDateTime& DateTime)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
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
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetTSicTemp", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDV", Buffer, Tries, IdleReads, 0)) != rcOk)
        return Result;
    TReplyCursor C = Buffer.Payload();
    const std::uint16_t Raw = ReadBEWord(C);
    if (C.Overrun)
        return Result = rcIncorrectData;
    Temperature = Raw * 200.0 / 1023.0 - 50.0;
    return Result;
}

int TfrmComm::TestDataTransfer(char Character, std::uint32_t& RoundTripMs)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "TestDataTransfer", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    const std::uint32_t Start = FTDI_Dev1.TraceTime();
    Result = GetCrcDataPack(std::string("KDU") + Character, Buffer, Tries, IdleReads, 0);
    RoundTripMs = FTDI_Dev1.TraceTime() - Start;
    return Result;
}

int TfrmComm::GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetVersionInfo", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDxv", Buffer, Tries, IdleReads, 0)) != rcOk)
        return Result;
    const TReplyCursor C = Buffer.Payload();
    Release = PayloadText(C, 0, VersionSerialOffset);
    SerialNumber = PayloadText(C, VersionSerialOffset, VersionSuffixOffset - VersionSerialOffset);
    SerialSuffix = PayloadText(C, VersionSuffixOffset, ReplyBufferSize);
    return Result;
}

int TfrmComm::ClearData()
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "ClearData", TCommandTrace::Always, Result);
    TReplyBuffer Buffer;
    return Result = GetCrcDataPack("KDFf", Buffer, Tries, IdleReads, 0);
}

int TfrmComm::ClearBatteryUsage()
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "ClearBatteryUsage", TCommandTrace::Always, Result);
    TReplyBuffer Buffer;
    return Result = GetCrcDataPack("KDab", Buffer, Tries, IdleReads, 0);
}

int TfrmComm::DoSingleMeasurement()
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "DoSingleMeasurement", TCommandTrace::Always, Result);
    if (ExchangeActive)
        return Result = rcTimeout;
    // Sent only: the recorder answers when the measurement is over, and the keep-alive thread
    // listens for that frame.
    return Result = SendString(RequestFrame("KDX"));
}

int TfrmComm::StartBootLoader()
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "StartBootLoader", TCommandTrace::Always, Result);
    TReplyBuffer Buffer;
    return Result = GetCrcDataPack("KDP", Buffer, Tries, IdleReads, 0);
}

int TfrmComm::EraseFlash(std::string& Text)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "EraseFlash", TCommandTrace::Always, Result);
    TReplyBuffer Buffer;
    Text.clear();
    if ((Result = GetCrcDataPack("KD1", Buffer, Tries, IdleReads, 0)) == rcOk)
        Text = PayloadText(Buffer.Payload(), 0, ReplyBufferSize);
    return Result;
}

int TfrmComm::ProgramFlash(const std::string& Data)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "ProgramFlash", TCommandTrace::Always, Result);
    TReplyBuffer Buffer;
    return Result = GetCrcDataPack("KD2" + Data, Buffer, Tries, IdleReads, 0);
}

int TfrmComm::LeaveBootLoader(std::string& Text)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "LeaveBootLoader", TCommandTrace::Always, Result);
    TReplyBuffer Buffer;
    Text.clear();
    if ((Result = GetCrcDataPack("KD3", Buffer, Tries, IdleReads, 0)) == rcOk)
        Text = PayloadText(Buffer.Payload(), 0, ReplyBufferSize);
    return Result;
}
