/*
 * Runs the keep-alive loop on a thread of its own: TPingThrd polls the recorder's status with
 * "KDxp" under CommLock, parses the reply frame into FStatus and hands each result to the
 * TPingSink. MakePingShow and its helpers turn a TPingStatus into the status bar's texts. During a
 * single measurement the loop counts WaitCounter down one second per pass, then listens for the
 * recorder's return and falls back to status polls. WaitCounter is shared with other threads under
 * WaitCounterLock, which is never held together with CommLock.
 */
#include "comm/ping_thrd.h"

#include "comm/comm_lock.h"
#include "comm/recorder_decode.h"
#include "comm/result_codes.h"
#include "records/date_time_text.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// Reads from payload offset Offset, past the 8-byte frame head, up to the first zero byte or the
// frame's end, so an unended text stops at FrameLength.
std::string ZeroEndedText(const TReplyBuffer& Buffer, std::size_t Offset)
{
    std::string Text;
    for (std::size_t i = 8 + Offset; i < Buffer.FrameLength && Buffer.Bytes[i] != 0; ++i)
        Text.push_back(static_cast<char>(Buffer.Bytes[i]));
    return Text;
}

// Four bytes, most significant first, with no bound check: the caller must know the frame reaches
// them, as GetConnection checks 52 bytes first.
std::uint32_t Big32(const TReplyBuffer& Buffer, std::size_t Offset)
{
    const std::uint8_t* P = Buffer.Bytes.data() + 8 + Offset;
    return static_cast<std::uint32_t>(P[0]) << 24 | static_cast<std::uint32_t>(P[1]) << 16 |
           static_cast<std::uint32_t>(P[2]) << 8 | P[3];
}

QString DateText(TDateTime Days)
{
    const QDateTime At = DateTimeFromDays(Days);
    return At.isValid() ? ShortDateLongTimeText(At) : QString();
}

}  // namespace

int BatteryPercent(std::uint32_t Capacity, std::uint32_t Used)
{
    // Zero capacity or a used-up battery reads as 0 %, which also keeps the subtraction from
    // wrapping.
    if (Capacity == 0 || Used >= Capacity)
        return 0;
    // Default rounding takes halves to even: capacity 1000 and used 255 give 74.5, shown as 74.
    const double Percent = std::nearbyint(static_cast<double>(Capacity - Used) * 100.0 / Capacity);
    return static_cast<int>(std::min(Percent, 100.0));
}

QString TemperatureText(std::uint16_t Raw)
{
    // Raw 0 means no reading; the scale maps 0..1023 to -50..150, so raw 512 gives 50.098, shown
    // "50.1 °C".
    if (Raw == 0)
        return QString();
    return QLocale().toString(Raw * 200.0 / 1023.0 - 50.0, 'f', 1) + QStringLiteral(" \u00B0C");
}

TPingShow MakePingShow(const TPingStatus& Status)
{
    TPingShow Show;
    Show.Name = Status.ProductCode.empty() ? Status.StatusIdent : Status.StatusIdent + "-" + Status.ProductCode;
    // Capacity 0, which a failed or short status reply leaves, keeps Battery at -1 and the date
    // empty.
    if (Status.BatteryCapacity > 0) {
        Show.Battery = BatteryPercent(Status.BatteryCapacity, Status.BatteryUsed);
        Show.DateText = DateText(Status.RecorderDate);
    }
    Show.TemperatureText = TemperatureText(Status.TemperatureRaw);
    Show.RecorderType = RecorderTypeOf(Status.ProductCode);
    return Show;
}

TPingThrd::TPingThrd(TFTDI_Dev& Device, TPingSink& Sink)
    : FDevice(Device), FSink(Sink), FExchange(Device, "TPingThrd", FStop.Flag(), true)
{
    // The thread starts in the body, after every member is built; FStop is declared before
    // FExchange, which takes its flag.
    FThread = std::thread([this] { Execute(); });
}

TPingThrd::~TPingThrd()
{
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TPingThrd::SetWaitCounter(std::uint16_t Seconds)
{
    std::lock_guard Guard(WaitCounterLock());
    FWaitCounter = Seconds;
}

std::uint16_t TPingThrd::WaitCounter()
{
    std::lock_guard Guard(WaitCounterLock());
    return FWaitCounter;
}

bool TPingThrd::Wait10(int Count)
{
    return FDevice.Clock().SleepMsUnless(std::int64_t{10} * Count, FStop);
}

void TPingThrd::Blink(bool Error, int OnSteps, int OffSteps)
{
    FSink.ShowActivity(true, Error);
    Wait10(OnSteps);
    FSink.ShowActivity(false, Error);
    Wait10(OffSteps);
}

int TPingThrd::GetConnection(bool SendCommand)
{
    // A stop reports rcOk so callers end without an error; no device gives rcTimeout without any
    // exchange.
    if (!FDevice.Connected() || Terminated())
        return Terminated() ? rcOk : rcTimeout;
    FDevice.Trace("> TPingThrd.GetConnection");
    TReplyBuffer Buffer;
    int Result;
    if (SendCommand) {
        Result = FExchange.GetCrcDataPack("KDxp", Buffer, 5, 50, 0);
        // The frame must reach payload offset 44 so that every fixed field up to the temperature
        // word is inside it.
        if (Result == rcOk && Buffer.FrameLength >= 8 + 44) {
            FStatus.RecorderDate = UnixSecondsToDateTime(Big32(Buffer, 0));
            FStatus.BatteryCapacity = Big32(Buffer, 4);
            FStatus.BatteryUsed = Big32(Buffer, 8);
            FStatus.StatusName = ZeroEndedText(Buffer, 12);
            FStatus.TemperatureRaw = static_cast<std::uint16_t>(Buffer.Bytes[8 + 42] << 8 | Buffer.Bytes[8 + 43]);
            FStatus.StatusIdent = ZeroEndedText(Buffer, 44);
            FStatus.ProductCode = ZeroEndedText(Buffer, 52);
        } else {
            if (Result == rcOk)
                Result = rcIncorrectData;  // a good frame too short for the status fields
            // Capacity 0 marks the status as without battery data; the other fields keep their
            // last values.
            FStatus.BatteryCapacity = 0;
        }
    } else {
        // An empty command sends nothing and only waits for a frame.
        Result = FExchange.GetCrcDataPack(std::string(), Buffer, 5, 50, 0);
    }
    if (Terminated())
        return rcOk;
    if (!FDevice.Connected())
        Result = rcTimeout;
    FDevice.Trace("< TPingThrd.GetConnection (result: " + std::to_string(Result) + ")");
    return Result;
}

int TPingThrd::GetConnectionRetry()
{
    int Result = rcOk;
    // Up to five polls, 200 ms apart; the pause ignores the stop, but the next check ends the loop
    // with rcOk.
    for (int Attempt = 1; Attempt <= 5; ++Attempt) {
        Result = Terminated() ? rcOk : GetConnection(true);
        if (Result == rcOk || Terminated())
            break;
        FDevice.Clock().SleepMs(200);
    }
    return Result;
}

void TPingThrd::Execute()
{
    FDevice.Clock().SleepMsUnless(3000, FStop);
    while (!Terminated()) {
        const std::uint16_t Counter = WaitCounter();
        if (Counter == 0) {
            int Result;
            {
                std::lock_guard Lock(CommLock());
                Result = GetConnection(true);
            }
            if (Terminated())
                break;  // a poll cut short by the stop has nothing to show
            if (Result == rcOk)
                FSink.ShowStatus(FStatus);
            else
                FSink.PingError(Result);
            // 200 ms on, 1.8 s off: the poll cycle of about 2 s; only a timeout flashes as an
            // error.
            Blink(Result == rcTimeout, 20, 180);
            continue;
        }
        Blink(true, 50, 50);
        std::uint16_t Now;
        {
            std::lock_guard Guard(WaitCounterLock());
            // Another thread may have set the counter to 0 since it was read; the check stops a
            // wrap to 65535, and the 0 then leads to listening.
            if (FWaitCounter > 0)
                --FWaitCounter;
            Now = FWaitCounter;
        }
        if (Now > 0) {
            std::lock_guard Lock(CommLock());
            FDevice.Trace("    TPingThrd.Execute, WaitCounter: " + std::to_string(Now));
            continue;
        }
        int Result;
        {
            std::lock_guard Lock(CommLock());
            // At 0 the loop first listens for the recorder's return; failing that, it retries with
            // status polls.
            Result = GetConnection(false);
        }
        if (Result != rcOk) {
            std::lock_guard Lock(CommLock());
            Result = GetConnectionRetry();
        }
        // The counter is now 0, so the next pass goes back to regular polling.
        FSink.WaitDone();
        if (Result != rcOk)
            FSink.PingError(Result);
    }
    FEnded = true;
    FSink.PingEnded(WaitCounter() != 0);
}
