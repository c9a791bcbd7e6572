// TfrmComm: plug detection, the dongle and recorder-radio dialogues of the GUI thread, the
// keep-alive thread's control and the link status display.
#include "comm/comm_lock.h"
#include "comm/frm_comm.h"
#include "comm/radio_dialogue.h"
#include "comm/result_codes.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// The two device descriptions the plug detection accepts. Only the second one makes the link a
// radio link.
const std::string CableDescription = "KD300";
const std::string DongleDescription = "KD300_RADIO";
// Readings of the description after a device appears. Each unrecognised reading is followed by a
// 500 ms sleep, so an unknown device holds the caller for about 20 s (40 × 500 ms) before it is
// given up.
constexpr int DescriptionAttempts = 40;

// Hands the keep-alive thread's reports to the GUI thread as queued calls carrying copies.
class TCommPingSink final : public TPingSink {
public:
    TCommPingSink(TfrmComm& Comm, std::shared_ptr<TGuiPostBox> Box) : FComm(Comm), FBox(std::move(Box)) {}
    void ShowStatus(const TPingStatus& Status) override
    {
        // Status is copied into the queued call and only FComm is held by reference, so the
        // TfrmComm must outlive every call still waiting in the post box.
        FBox->Post([&C = FComm, Status] { C.ShowPingStatus(Status); });
    }
    void ShowActivity(bool On, bool Error) override
    {
        FBox->Post([&C = FComm, On, Error] { emit C.ActivityIndicatorChanged(On, Error); });
    }
    void PingError(int Result) override
    {
        FBox->Post([&C = FComm, Result] { C.WMPingError(Result); });
    }
    void WaitDone() override
    {
        FBox->Post([&C = FComm] { emit C.WaitDone(); });
    }
    void PingEnded(bool WaitCounterSet) override
    {
        FBox->Post([&C = FComm, WaitCounterSet] { C.WMPingEnded(WaitCounterSet); });
    }

private:
    TfrmComm& FComm;
    std::shared_ptr<TGuiPostBox> FBox;
};

// Holds CommLock for one dialogue method of the GUI thread.
template <class F>
int Locked(F&& Function)
{
    // The lock covers both the dialogue object's construction and its whole exchange. So neither
    // another command nor the keep-alive thread, which also waits for CommLock, can put its frames
    // in between.
    std::lock_guard Lock(CommLock());
    return Function();
}

}  // namespace

// The link is built on first use and then kept, so every dialogue method shares it. It is given
// the address of ExchangeActive, the flag DoSingleMeasurement checks before sending.
TTextLink& TfrmComm::RadioLink()
{
    if (!FRadioLink) {
        FRadioLink = std::make_unique<TTextLink>(Converter, "TfrmComm");
        FRadioLink->ExchangeActive = &ExchangeActive;
        // The pump handles pending events only on the application's own thread. Called from any
        // other thread, or before an application object exists, it does nothing.
        FRadioLink->PumpMessages = [] {
            QCoreApplication* App = QCoreApplication::instance();
            if (App && QThread::currentThread() == App->thread())
                QCoreApplication::processEvents();
        };
    }
    return *FRadioLink;
}

void TfrmComm::StartPlugDetection(bool StartPolling)
{
    ConverterList.EnableErrorReports = true;
    ConverterList.SleepTime = 2000;
    // Each change of the device count is routed to ConverterListChanged with the new and the
    // previous count. StartPolling is passed on unchanged.
    ConverterList.SetOnDataChange(
        [this](std::uint32_t NumOfDevices, std::uint32_t OldNumOfDevices) {
            ConverterListChanged(NumOfDevices, OldNumOfDevices);
        },
        StartPolling);
}

void TfrmComm::ConverterListChanged(std::uint32_t NumOfDevices, std::uint32_t OldNumOfDevices)
{
    // IsRadio is cleared first so every path below starts without a radio link. Because
    // TellConnectionChange filters repeats, listeners on a dongle plug see (connected, not radio)
    // and then (connected, radio).
    SetIsRadio(false);
    int Attempts = 0;
    // Unplugging the last device drops the converter's connection before the caption and polling
    // are handled below.
    if (NumOfDevices == 0 && Converter.Connected()) {
        Converter.SetConnected(false);
        TellConnectionChange();
    }
    // Only a single device appearing where none was is probed. Every other count change, 1 → 0 or
    // 1 → 2 alike, falls through to the branch at the end.
    if (NumOfDevices == 1 && OldNumOfDevices == 0) {
        std::string Description;
        do {
            ConverterList.GetDeviceInfoList();
            Description = ConverterList.Description(0);
            // The sleep is skipped on a match, so a known device is taken at once. Attempts still
            // counts that reading: a match on the third reading leaves 3, which is shown at the
            // end of the caption.
            if (Description != CableDescription && Description != DongleDescription)
                Converter.Clock().SleepMs(500);
            ++Attempts;
        } while (Attempts < DescriptionAttempts && Description != CableDescription &&
                 Description != DongleDescription);
        if (Description == CableDescription || Description == DongleDescription) {
            Converter.SerialNumber = ConverterList.SerialNumber(0);
            Converter.SetConnected(true);
            TellConnectionChange();
            ShowConnectionStatus(std::string(), QString(), QString(), -1, rtRM);
            // The description is one of the two known ones; the serial number is whatever the converter says.
            SetCaption(ShownText(FromCodePage(Converter.SerialNumber)) + u'/' + FromCodePage(Description) + u'/' +
                       QString::number(Attempts));
            // A dongle is not marked linked here; only its release text is read. A cable is
            // treated as linked at once: polling starts with cleared counters and Linked is set.
            SetIsRadio(Description == DongleDescription);
            if (IsRadio()) {
                std::string Release;
                // The release text is taken only when the query returns rcOk. On any failure a
                // fixed text is stored instead.
                DongleRelease = GetDongleReleaseInfo(Release) == rcOk ? Release : "Unkknown";
            } else {
                StartPing(true);
                SetLinked(true);
            }
            DeviceDescription = Description;
        } else {
            SetCaption(QStringLiteral("Unknown device"));
            ShowConnectionStatus(std::string(), QString(), QString(), -1, rtRM);
            DeviceDescription.clear();
        }
        return;
    }
    // StopPing clears Linked only when a thread was running. The SetLinked call below covers the
    // case where none ran.
    SetCaption(QStringLiteral("No device connected"));
    StopPing();
    SetLinked(false);
    ShowConnectionStatus(std::string(), QString(), QString(), -1, rtRM);
}

void TfrmComm::SetIsRadio(bool Value)
{
    FIsRadio = Value;
    TellConnectionChange();
}

void TfrmComm::SetLinked(bool Value)
{
    FLinked = Value;
    TellConnectionChange();
}

// ConnectionChanged is emitted only when the (connected, radio, linked) triple differs from the
// last one told. For example, SetLinked(false) on an unlinked link with nothing else changed emits
// nothing, so callers may call the setters freely.
void TfrmComm::TellConnectionChange()
{
    const std::array<bool, 3> Now{Converter.Connected(), FIsRadio, FLinked};
    if (Now == FToldConnection)
        return;
    FToldConnection = Now;
    emit ConnectionChanged();
}

int TfrmComm::StartBroadCast(std::string& Reply)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).StartBroadCast(Reply); });
}

int TfrmComm::DoBroadCast(std::string& Reply)
{
    return Locked([&] {
        TDongleDialogue Dialogue(RadioLink());
        // The dialogue gets a way to read BroadcastCancelled, which the radio window's cancel
        // button sets while the broadcast loop pumps events.
        Dialogue.RoundStop = [this] { return BroadcastCancelled; };
        return Dialogue.DoBroadCast(Reply);
    });
}

int TfrmComm::EndBroadCast(std::string& Reply)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).EndBroadCast(Reply); });
}

int TfrmComm::StartRadioConnect(std::string& Reply)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).StartRadioConnect(Reply); });
}

int TfrmComm::DoRadioConnect(const std::string& RecorderId, std::string& Reply)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).DoRadioConnect(RecorderId, Reply); });
}

int TfrmComm::EndRadioConnect(std::string& Reply)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).EndRadioConnect(Reply); });
}

int TfrmComm::GetDongleInfo(std::string& Reply)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).GetDongleInfo(Reply); });
}

int TfrmComm::GetDongleReleaseInfo(std::string& Release)
{
    return Locked([&] { return TDongleDialogue(RadioLink()).GetDongleReleaseInfo(Release); });
}

int TfrmComm::GetRecorderRadioSetup(std::string& Info, std::string& RadioId, int& BaudCode, std::string& ErrorText)
{
    return Locked(
        [&] { return TRecorderRadioDialogue(RadioLink()).GetRecorderRadioSetup(Info, RadioId, BaudCode, ErrorText); });
}

int TfrmComm::SetRecorderRadioSetup(const std::string& RadioId, int BaudCode)
{
    return Locked([&] { return TRecorderRadioDialogue(RadioLink()).SetRecorderRadioSetup(RadioId, BaudCode); });
}

int TfrmComm::GetRecorderRadioInfo(std::string& Info)
{
    return Locked([&] { return TRecorderRadioDialogue(RadioLink()).GetRecorderRadioInfo(Info); });
}

int TfrmComm::DisconnectRadio(bool KeepRecorder)
{
    // Without a dongle there is no radio link to drop, so nothing is sent.
    if (!FIsRadio)
        return rcOk;
    bool Purge = false;
    // The recorder is told to disconnect only when it is linked and not to be kept. There are two
    // tries, 100 ms apart; if neither returns rcOk, the converter's buffers are purged below
    // before the dongle is addressed.
    if (FLinked && !KeepRecorder) {
        std::lock_guard Lock(CommLock());
        Trace("> TfrmComm.DisconnectRadio");
        int Result = rcTimeout;
        for (int Try = 0; Try < 2 && Result != rcOk; ++Try) {
            Result = Disconnect();
            if (Result != rcOk)
                Converter.Clock().SleepMs(100);
        }
        Purge = Result != rcOk;
        StopPing();
    } else {
        StopPing();
    }
    // The lock held for the recorder was released at the end of the branch above. This one covers
    // the purge and the dongle command.
    std::lock_guard Lock(CommLock());
    if (Purge) {
        Converter.Purge(ftPurgeRx | ftPurgeTx);
        Converter.Clock().SleepMs(50);
    }
    std::string Collected;
    // A failed send returns at once without the SetLinked below. Otherwise Linked is cleared, and
    // the result is rcOk only if some reply was collected.
    if (!RadioLink().SendPauseDrain("<CONFIG_MODE>\r\n#S03\r\n<\\CONFIG_MODE>\r\n", 200, Collected))
        return rcTimeout;
    SetLinked(false);
    Trace("< TfrmComm.DisconnectRadio");
    return Collected.empty() ? rcTimeout : rcOk;
}

void TfrmComm::StartPing(bool ClearCounters)
{
    // Index 0 is left as it is; every other counter restarts from zero.
    if (ClearCounters)
        std::fill(ErrorCounters.begin() + 1, ErrorCounters.end(), 0);
    if (FPingThread && PingRunning) {
        // A thread still ending: the new one starts when it has ended, so a link is never unpolled.
        // Starting nothing would leave it unpolled for good: a stopped thread that waits for CommLock
        // behind the connect thread may end only after the connect dialog has returned and called this.
        if (FPingThread->Terminated())
            FPingRestart = true;
        return;
    }
    if (!FPingSink)
        FPingSink = std::make_unique<TCommPingSink>(*this, FPostBox);
    // Any leftover thread object, one that has already ended, is destroyed before the new one is
    // made.
    FPingThread.reset();
    PingRunning = true;
    FPingThread = std::make_unique<TPingThrd>(Converter, *FPingSink);
}

void TfrmComm::StopPing()
{
    // A stop cancels any restart that StartPing requested while the previous thread was ending.
    FPingRestart = false;
    if (FPingThread && PingRunning) {
        SetLinked(false);
        // This only asks the thread to end. The thread reports its end through PingEnded, and
        // WMPingEnded then releases it and clears PingRunning.
        FPingThread->Terminate();
    }
}

bool TfrmComm::SetPingWaitCounter(std::uint16_t Seconds)
{
    // Returns false when no thread exists or it has already been told to end.
    if (!FPingThread || FPingThread->Terminated())
        return false;
    FPingThread->SetWaitCounter(Seconds);
    return true;
}

void TfrmComm::WMPingEnded(bool WaitCounterSet)
{
    // Runs on the GUI thread from the post box. A restart requested meanwhile starts a new thread
    // with the counters kept.
    FPingThread.reset();  // it has ended: the join returns at once
    PingRunning = false;
    emit PingEnded(WaitCounterSet);
    if (FPingRestart) {
        FPingRestart = false;
        StartPing(false);
    }
}

void TfrmComm::WMPingError(int Result)
{
    // Results 0 to 9 each have their own counter. Any other value is only passed on through the
    // signal.
    if (Result >= 0 && Result <= 9)
        ++ErrorCounters[static_cast<std::size_t>(Result)];
    emit PingError(Result);
}

void TfrmComm::ShowPingStatus(const TPingStatus& Status)
{
    const TPingShow Show = MakePingShow(Status);
    ShowConnectionStatus(Show.Name, Show.DateText, Show.TemperatureText, Show.Battery, Show.RecorderType);
}

void TfrmComm::ShowConnectionStatus(const std::string& Name, const QString& DateText, const QString& TemperatureText,
                                    int BatteryPercent, TRecorderType Type)
{
    RecorderType = Type;
    // The serial number shown is that of ConverterList's first device.
    emit LinkStatusChanged(MakeLinkStatusView(Converter.Connected(), ConverterList.SerialNumber(0), Name, DateText,
                                              TemperatureText, BatteryPercent, ExtraMode));
}

void TfrmComm::AdoptWorker(std::unique_ptr<TWorkerThread> Worker)
{
    // Ended workers are dropped first. The new worker is told to end but kept here until it
    // reports Ended, so its object outlives its run. A null worker only prunes the list.
    std::erase_if(FWorkers, [](const std::unique_ptr<TWorkerThread>& W) { return W->Ended(); });
    if (Worker) {
        Worker->Terminate();
        FWorkers.push_back(std::move(Worker));
    }
}

void TfrmComm::RotateTraceFiles(const QString& Folder)
{
    const QDir Dir(Folder);
    const auto Name = [&](int N) {
        return Dir.filePath(N == 0 ? QStringLiteral("ORMALIX.trc") : QStringLiteral("ORMALIX.%1.trc").arg(N));
    };
    // Files are shifted from the highest number down, so no rename lands on a file that still
    // exists. ORMALIX.29.trc becomes .30 after the old .30 is removed, and ORMALIX.trc becomes
    // ORMALIX.1.trc last, leaving at most .1 to .30 plus the new trace.
    QFile::remove(Name(30));
    for (int N = 29; N >= 0; --N)
        if (QFile::exists(Name(N)))
            QFile::rename(Name(N), Name(N + 1));
    // TraceName becomes the plain name, as local 8-bit text cut to at most 255 bytes.
    Converter.TraceName = Name(0).toLocal8Bit().toStdString().substr(0, 255);
}
