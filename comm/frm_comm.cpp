/*
 * TfrmComm's construction, its caption and the GUI thread's checksummed exchange, plus the
 * recorder's setup and measurement-data reads. Every recorder request here goes through
 * GetCrcDataPack. It refuses at once with rcTimeout when the converter is not connected or another
 * exchange of this object is waiting. Otherwise it keeps ExchangeActive set for the whole attempt
 * series. GetSetup and GetDaten hold CommLock across all their steps, run their commands in a
 * fixed order and stop at the first result other than rcOk.
 */
#include "comm/frm_comm.h"

#include "comm/command_trace.h"
#include "comm/comm_lock.h"
#include "comm/frm_comm_radio_window.h"
#include "comm/link_driver.h"
#include "comm/recorder_decode.h"
#include "comm/result_codes.h"
#include "variant/variant.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr std::uint8_t StandardTries = 5;
constexpr std::uint16_t StandardIdleReads = 80;

}  // namespace

TfrmComm::TfrmComm(QWidget* DialogOwner, std::shared_ptr<TFtDriver> Driver)
    : QObject(DialogOwner), Converter(Driver ? std::move(Driver) : ProgramFtDriver()), FDialogOwner(DialogOwner),
      FExchange(Converter, "TfrmComm")
{
    Converter.BaudRate = 115200;
    Converter.FlowControl = flNone;
    Converter.SetSleepTime(200);
    Converter.ReadTimeout = 20;
    Converter.WriteTimeout = 200;
    // Events are processed only when an application exists and the wait runs on its thread; from a
    // worker thread or headless the pump does nothing, so the wait simply blocks.
    FExchange.PumpMessages = [] {
        QCoreApplication* App = QCoreApplication::instance();
        if (App && QThread::currentThread() == App->thread())
            QCoreApplication::processEvents();
    };
}

TfrmComm::~TfrmComm() = default;

void TfrmComm::SetCaption(const QString& Caption)
{
    // Only a real change is stored and signalled, so repeated plug polls finding the same device
    // emit nothing.
    if (Caption == FCaption)
        return;
    FCaption = Caption;
    emit CaptionChanged(FCaption);
}

int TfrmComm::GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                             std::uint16_t MaxIdleReads, std::uint16_t DelayMs)
{
    // A second request is refused rather than queued: it can only arrive from messages pumped
    // during a wait, and it would share the converter with the waiting one.
    if (!Converter.Connected() || ExchangeActive)
        return rcTimeout;
    ExchangeActive = true;
    // The guard clears the flag on every way out of this method, including an exception from the
    // exchange.
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } Clear{ExchangeActive};
    // Failed attempts of this series are added to ErrorCounters[0], which the slow-ring progress
    // box shows as retries.
    return FExchange.GetCrcDataPack(Command, Buffer, Tries, MaxIdleReads, DelayMs, ErrorCounters[0]);
}

int TfrmComm::SendString(const std::string& Text)
{
    return FExchange.SendString(Text);
}

int TfrmComm::Exchange(const std::string& Command, TReplyBuffer& Buffer)
{
    return GetCrcDataPack(Command, Buffer, StandardTries, StandardIdleReads, 0);
}

int TfrmComm::GetConnection()
{
    return RunCommand(*this, "GetConnection", "KD");
}

int TfrmComm::Disconnect()
{
    return RunCommand(*this, "Disconnect", "KDZ");
}

int TfrmComm::GetSetup(TRecorderSetup& Setup)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetSetup", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    Result = Exchange("KDxp", Buffer);
    if (Result != rcOk)
        return Result;
    // RecorderType is updated before the generation check, so it keeps the new type even when the
    // call then fails.
    RecorderType = RecorderTypeOf(StatusProductCode(Buffer.Payload()));
    // A recorder of the refused type gets rcOtherGeneration, and its configuration is never
    // requested.
    if (RecorderType == CurrentVariant().RefusedRecorderType)
        return Result = rcOtherGeneration;
    Result = Exchange("KDxC", Buffer);
    if (Result != rcOk)
        return Result;
    return Result = DecodeConfiguration(Buffer.Payload(), Setup);
}

int TfrmComm::GetDaten(TMatrixData& Matrix)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetDaten", TCommandTrace::OnSuccess, Result);
    Result = GetStatistics(Matrix);
    if (Result != rcOk)
        return Result;
    // No measurements means no matrix or wind request at all.
    if (Matrix.NoOfMess == 0)
        return Result = rcNoData;
    Result = GetMatrix(Matrix);
    if (Result != rcOk)
        return Result;
    return Result = GetWindArray(Matrix);
}

int TfrmComm::GetStatistics(TMatrixData& Matrix)
{
    return RunCommand(*this, "GetStatistics", "KDxs", {.Close = TCommandTrace::OnSuccess},
                      [&Matrix](TReplyCursor Payload) { return DecodeStatistics(Payload, Matrix); });
}

int TfrmComm::GetMatrix(TMatrixData& Matrix)
{
    int Result = rcOk;
    TCommandTrace Scope(*this, "GetMatrix", TCommandTrace::OnSuccess, Result);
    // Start takes 1, 5, 9, … 29, so up to eight requests; the first failure ends the loop and is
    // returned.
    for (int Start = 1; Start <= 29 && Result == rcOk; Start += 4)
        Result = GetMatrixRows(static_cast<std::uint8_t>(Start), Matrix);
    return Result;
}

int TfrmComm::GetMatrixRows(std::uint8_t Start, TMatrixData& Matrix)
{
    // The request counts from zero while Start counts from one: Start 1 sends "KDxM0", Start 29
    // sends "KDxM28".
    const int First = static_cast<int>(Start) - 1;
    return RunCommand(*this, "GetMatrixRows", "KDxM" + std::to_string(First), {.Close = TCommandTrace::OnSuccess},
                      [&Matrix, First](TReplyCursor Payload) { return DecodeMatrixColumns(Payload, First, Matrix); });
}

int TfrmComm::GetWindArray(TMatrixData& Matrix)
{
    return RunCommand(*this, "GetWindArray", "KDxW", {.Close = TCommandTrace::OnSuccess},
                      [&Matrix](TReplyCursor Payload) { return DecodeWindCounts(Payload, Matrix); });
}
