// The time-history and wind/temperature ring commands of TfrmComm, with the wind/temperature
// download's progress box and its own trace file.
#include "comm/command_trace.h"
#include "comm/comm_lock.h"
#include "comm/frm_comm.h"
#include "comm/frm_progress_dlg.h"
#include "comm/recorder_decode.h"
#include "comm/ring_download.h"
#include "records/date_time.h"
#include "comm/setup_commands.h"
#include "records/date_time_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Attempts and idle reads for ordinary ring requests.
constexpr std::uint8_t Tries = 5;
constexpr std::uint16_t IdleReads = 80;
// The ring fill request is given far more idle reads (500 instead of 80) before the exchange gives
// up on its reply.
constexpr std::uint16_t SlowFillIdleReads = 500;
// Besides STH.trc, at most STH.1.trc to STH.30.trc are kept.
constexpr int SlowTraceGenerations = 30;
// Byte offset of the time-history ring's Top word in the statistics reply; the wind/temperature
// ring's two words follow four bytes later.
constexpr std::size_t StatisticsRingOffset = 12;
// Packed bytes carried by each of the first two time-history chunks; the third carries half as
// many.
constexpr std::size_t TimeHistChunkBytes = 512;

// Date/time as the user's locale writes it: short date and long time.
std::string LocaleDateTimeText(const QDateTime& Value)
{
    return ShortDateLongTimeText(Value).toLatin1().toStdString();
}

std::string LocaleDateTimeText(TDateTime Value)
{
    // A day count that gives no valid date is written as "?", so the trace line is still complete.
    const QDateTime At = DateTimeFromDays(Value);
    return At.isValid() ? LocaleDateTimeText(At) : "?";
}

TDateTime NowDateTime()
{
    const QDateTime Now = QDateTime::currentDateTime();
    return DateTimeOf(Now.date(), Now.time());
}

// The wind/temperature download's own trace: written piece by piece, each piece flushed, so the file
// is complete up to a failure. Closed with the download.
class TSlowTrace {
public:
    // Only when enabled are generations rotated and a file opened; otherwise every write is
    // dropped.
    TSlowTrace(const std::string& Folder, bool Enabled)
    {
        if (!Enabled)
            return;
        namespace fs = std::filesystem;
        const fs::path Dir(Folder);
        auto Name = [&](int Generation) {
            return Dir / (Generation == 0 ? std::string("STH.trc") : "STH." + std::to_string(Generation) + ".trc");
        };
        std::error_code Ignored;
        // The oldest generation is removed first and the others are moved up from the highest
        // down, so no rename lands on an existing file. For example, STH.29.trc becomes STH.30.trc
        // before STH.28.trc becomes STH.29.trc.
        fs::remove(Name(SlowTraceGenerations), Ignored);
        for (int n = SlowTraceGenerations - 1; n >= 0; --n)
            if (fs::exists(Name(n), Ignored))
                fs::rename(Name(n), Name(n + 1), Ignored);
        // If the file cannot be opened, FFile stays null and the download still runs, untraced.
        FFile = std::fopen(Name(0).string().c_str(), "wb");
    }
    ~TSlowTrace()
    {
        if (FFile)
            std::fclose(FFile);
    }
    TSlowTrace(const TSlowTrace&) = delete;
    TSlowTrace& operator=(const TSlowTrace&) = delete;

    void Write(const std::string& Text)
    {
        if (!FFile)
            return;
        std::fwrite(Text.data(), 1, Text.size(), FFile);
        // Each piece is flushed at once, so the file holds everything written before a failure or
        // crash.
        std::fflush(FFile);
    }
    void Line(const std::string& Text) { Write(Text + "\r\n"); }

private:
    std::FILE* FFile = nullptr;
};

}  // namespace

int TfrmComm::GetTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom, std::uint32_t& Counter)
{
    return RunCommand(*this, "GetTimeHistStat", "KDxs", {}, [&](TReplyCursor C) {
        // The skip is clamped to what remains, so a short reply sets Overrun in the reads below
        // instead of moving past its end.
        C.Pos += std::min(StatisticsRingOffset, C.Remaining());
        const std::uint16_t T = ReadBEWord(C), B = ReadBEWord(C);
        // These two words belong to the wind/temperature ring and are read by GetSlowTimeHistStat.
        ReadBEWord(C), ReadBEWord(C);
        const std::uint32_t N = ReadBELongWord(C);
        if (C.Overrun)
            return static_cast<int>(rcIncorrectData);
        // The out values are set only when all fields fit in the reply; on rcIncorrectData the
        // caller's values stay as they were.
        Top = T, Bottom = B, Counter = N;
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::GetSlowTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom)
{
    return RunCommand(*this, "GetSlowTimeHistStat", "KDxs", {}, [&](TReplyCursor C) {
        // The skip is 12 + 4 = 16 bytes, past the time-history ring's Top and Bottom words.
        C.Pos += std::min(StatisticsRingOffset + 4, C.Remaining());
        const std::uint16_t T = ReadBEWord(C), B = ReadBEWord(C);
        if (C.Overrun)
            return static_cast<int>(rcIncorrectData);
        Top = T, Bottom = B;
        return static_cast<int>(rcOk);
    });
}

int TfrmComm::GetTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity, TTimeHistStats& List)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetTimeHistList", TCommandTrace::Always, Result);
    // Called from a message pumped while another exchange or download waits: that one may be
    // filling this very list.
    if (ExchangeActive)
        return Result = rcTimeout;
    int Length = 0;
    std::vector<TListRequest> Requests;
    if ((Result = PlanTimeHistList(Top, Bottom, Capacity, Length, Requests)) != rcOk)
        return Result;
    // The list is resized before any request, so a failed request leaves it at the new length and
    // only partly filled.
    List.resize(static_cast<std::size_t>(Length));
    std::size_t k = 0;
    // Entries are numbered one after another from Bottom, across all requests.
    int Next = Bottom;
    for (const TListRequest& R : Requests) {
        TReplyBuffer Buffer;
        Result = GetCrcDataPack("KDxh" + std::to_string(R.Start) + " " + std::to_string(R.Count), Buffer, Tries,
                                IdleReads, 0);
        if (Result != rcOk)
            return Result;
        TReplyCursor C = Buffer.Payload();
        // Each entry takes 9 bytes (wind word 2, temperature 1, seconds 4, difference word 2). A
        // request for 10 entries therefore needs at least 90 payload bytes.
        if (C.Remaining() < static_cast<std::size_t>(R.Count) * 9)
            return Result = rcIncorrectData;
        // k stops at the list's length even if the planned requests would bring more entries.
        for (int i = 0; i < R.Count && k < List.size(); ++i, ++k, ++Next) {
            TTimeHistStat& E = List[k];
            E.WindRaw = ReadBEWord(C);
            E.Temperature = ReadShortInt(C);
            E.DateTime = UnixSecondsToDateTime(ReadBELongWord(C));
            E.MaxDiff = ReadBEWord(C);
            E.Number = static_cast<std::uint16_t>(Next);
        }
    }
    return Result;
}

int TfrmComm::SetTimeHistIndex(int Number)
{
    return RunCommand(*this, "SetTimeHistIndex", "KDHh" + std::to_string(Number));
}

int TfrmComm::GetTimeHistory(TTimeHistData& Data)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetTimeHistory", TCommandTrace::Always, Result);
    if (ExchangeActive)
        return Result = rcTimeout;
    // The three chunks are fetched in order and unpacked only after all have arrived; a failed
    // chunk leaves Data partly overwritten and not unpacked.
    for (int Chunk = 0; Chunk < 3; ++Chunk)
        if ((Result = GetTimeHistoryChunk(Chunk, Data)) != rcOk)
            return Result;
    UnpackTimeHistory(Data);
    return Result;
}

int TfrmComm::GetTimeHistoryChunk(int Chunk, TTimeHistData& Data)
{
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetTimeHistoryChunk", TCommandTrace::Always, Result);
    if (Chunk < 0 || Chunk > 2)
        return Result = rcIncorrectData;
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDxH" + std::to_string(Chunk), Buffer, Tries, IdleReads, 0)) != rcOk)
        return Result;
    TReplyCursor C = Buffer.Payload();
    // The third chunk must carry 256 packed bytes plus 3 more: the wind word and one temperature
    // byte.
    const std::size_t Bytes = Chunk < 2 ? TimeHistChunkBytes : TimeHistChunkBytes / 2;
    if (C.Remaining() < (Chunk < 2 ? Bytes : Bytes + 3))
        return Result = rcIncorrectData;
    // Chunk c is copied to offset 512·c (0, 512 and 1024), so Packed must hold at least 1280
    // bytes.
    std::copy(C.Pos, C.Pos + Bytes, Data.Packed.begin() + static_cast<std::ptrdiff_t>(TimeHistChunkBytes * Chunk));
    if (Chunk == 2) {
        C.Pos += Bytes;
        Data.WindRaw = ReadBEWord(C);
        Data.Temperature = ReadShortInt(C);
    }
    return Result;
}

int TfrmComm::GetSlowTimeHist(std::uint16_t Top, std::uint16_t Bottom, TSlowTimeHists& List, TDateTime& First,
                              TDateTime& Last)
{
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetSlowTimeHist", TCommandTrace::Always, Result);
    // Here the busy test comes before CommLock is taken, unlike the other ring reads.
    if (ExchangeActive)
        return Result = rcTimeout;
    // First starts one 3650-day span after now and Last at zero, so any received entry moves both.
    // With no entries they stay at these values.
    First = NowDateTime() + 3650;
    Last = 0;
    std::lock_guard Lock(CommLock());
    int Length = 0, Blocks = 0, Position = 0;
    // An empty ring returns rcOk with the list untouched, no trace file and no progress box.
    if ((Result = PlanSlowRing(Top, Bottom, Length, Blocks, Position)) != rcOk || Length == 0)
        return Result;
    List.resize(static_cast<std::size_t>(Length));

    TSlowTrace File(SlowTraceFolder, SlowTraceMode);
    File.Line(IsRadio() ? "Radio" : "USB");
    File.Line(LocaleDateTimeText(QDateTime::currentDateTime()));
    File.Line("Top: " + std::to_string(Top));
    File.Line("Bot: " + std::to_string(Bottom));

    // The box is owned by this call and goes with it on every return.
    auto Box = std::make_unique<TfrmProgressDlg>(FDialogOwner);
    Box->setWindowTitle(QStringLiteral("Load slow time history"));
    Box->ProgressBar->setValue(0);
    Box->lblStatus->setText(QStringLiteral("Retries: %1").arg(ErrorCounters[0]));
    Box->lblDetail->setText(QStringLiteral("0%"));
    Box->lblStatus->show();
    Box->lblDetail->show();
    Box->show();

    int Received = 0;
    // A failed block still updates the progress before the loop ends with its result.
    for (int Block = 0; Block < Blocks && Result == rcOk; ++Block) {
        File.Write("KDxy" + std::to_string(Block) + ": ");
        TReplyBuffer Buffer;
        Result = GetCrcDataPack("KDxy" + std::to_string(Block), Buffer, Tries, IdleReads, 0);
        File.Line(std::to_string(Result));
        if (Result == rcOk) {
            TReplyCursor C = Buffer.Payload();
            // Each entry takes 8 bytes (seconds 4, third/wind word 2, wind low 1, temperature 1).
            // A block stops at its entry count, at Length entries in all, or at a payload too
            // short for another entry.
            for (int i = 0; i < SlowEntriesPerBlock && Received < Length && C.Remaining() >= 8; ++i) {
                // Entries land at their ring position starting at the plan's Position, not in the
                // order they arrive.
                TSlowTimeHist& E = List[static_cast<std::size_t>(Position)];
                const std::uint32_t Seconds = ReadBELongWord(C);
                E.DateTime = UnixSecondsToDateTime(Seconds);
                E.ThirdAndWind = ReadBEWord(C);
                E.WindLow = ReadByte(C);
                E.Temperature = ReadShortInt(C);
                if (E.DateTime < First)
                    First = E.DateTime;
                if (E.DateTime > Last)
                    Last = E.DateTime;
                File.Line("idx: " + std::to_string(Position) + " i: " + std::to_string(Received) + " " +
                          std::to_string(Seconds) + " <" + LocaleDateTimeText(E.DateTime) + "> " +
                          std::to_string(E.ThirdAndWind) + " " + std::to_string(E.WindLow) + " " +
                          std::to_string(E.Temperature) + " ");
                ++Received;
                // The position wraps from SlowRingSize − 1 back to 0.
                Position = Position + 1 == SlowRingSize ? 0 : Position + 1;
            }
        }
        // The percentage is rounded to a whole number before display, so with 3 blocks the first
        // shows 33 and the box "33.0%".
        const double Percent = std::nearbyint(static_cast<double>(Block + 1) / Blocks * 100.0);
        Box->ProgressBar->setValue(static_cast<int>(Percent));
        Box->lblStatus->setText(QStringLiteral("Retries: %1").arg(ErrorCounters[0]));
        Box->lblDetail->setText(QLocale().toString(Percent, 'f', 1) + QLatin1Char('%'));
        // Messages run with the exchange marked busy: a recorder command started meanwhile is
        // refused instead of interleaving with the download or resizing its list.
        QCoreApplication* App = QCoreApplication::instance();
        if (App && QThread::currentThread() == App->thread()) {
            ExchangeActive = true;
            QCoreApplication::processEvents();
            ExchangeActive = false;
        }
        // Cancelling ends the loop after the current block with rcAborted; entries already read
        // stay in the list.
        if (Box->Cancelled)
            Result = rcAborted;
    }
    return Result;
}

int TfrmComm::FillSlowTimeHist(int TemperaturePlus20, std::uint16_t WindRaw, TDateTime Time,
                               std::uint16_t ThirdChannel, std::uint16_t Spare)
{
    int Result = rcOk;
    TCommandTrace Scope(*this, "FillSlowTimeHist", TCommandTrace::Always, Result);
    std::uint32_t Seconds = 0;
    // A time with no Unix-seconds form gives rcIncorrectData before anything is sent.
    if (!DateTimeToUnixSeconds(Time, Seconds))
        return Result = rcIncorrectData;
    TReplyBuffer Buffer;
    return Result = GetCrcDataPack("KDxz" + std::to_string(Seconds) + " " + std::to_string(TemperaturePlus20) + " " +
                                       std::to_string(WindRaw) + " " + std::to_string(ThirdChannel) + " " +
                                       std::to_string(Spare),
                                   Buffer, Tries, SlowFillIdleReads, 0);
}

int TfrmComm::SwitchAnalog(const std::string& Arg)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    // The closing trace line is written explicitly below with the result.
    TCommandTrace Scope(*this, "SwitchAnalog", TCommandTrace::Never, Result);
    TReplyBuffer Buffer;
    Result = GetCrcDataPack("KDY" + Arg, Buffer, Tries, IdleReads, 0);
    Trace("< TfrmComm.SwitchAnalog (result: " + std::to_string(Result) + ")");
    return Result;
}
