// The main window's setup and service commands: the wiring of TSetupActions to the window's
// dialogs and the communication form, and the radio and service dialogs.
#include "comm/comm_lock.h"
#include "comm/frm_comm.h"
#include "comm/frm_connect_dlg.h"
#include "comm/frm_progress_dlg.h"
#include "comm/frm_radio_setup_dlg.h"
#include "comm/frm_search_dlg.h"
#include "comm/frm_wait_dlg.h"
#include "records/code_page_text.h"
#include "shell/idle_handler.h"
#include "shell/main_window/frm_main.h"
#include "shell/recorder/frm_clock_dlg.h"
#include "shell/recorder/frm_config_dlg.h"
#include "shell/recorder/frm_meas_params_dlg.h"
#include "shell/recorder/frm_monitor_dlg.h"
#include "shell/recorder/frm_reset_options.h"
#include "shell/recorder/frm_transfer_test_dlg.h"
#include "shell/recorder/setup_actions.h"
#include "shell/widgets/date_time_edits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>

namespace {

// Adapts the communication form to the interface the measurement monitor dialog calls. Each method
// forwards to Comm, and only a reference is held, so the form must outlive this link.
class TCommMonitorLink : public TMonitorLink {
public:
    explicit TCommMonitorLink(TfrmComm& Comm) : Comm(Comm) {}
    bool DeviceReady() override
    {
        // Taken so the connection state and device description are read while no other holder of
        // CommLock is changing them. The device counts as ready only with a connected converter
        // and either the named model or a radio link.
        std::lock_guard lock(CommLock());
        return Comm.Converter.Connected() && (Comm.DeviceDescription == "KD300" || Comm.IsRadio());
    }
    int GetConnection() override { return Comm.GetConnection(); }
    int GetSetup(TRecorderSetup& Setup) override { return Comm.GetSetup(Setup); }
    int SetDACSetup(const TRecorderSetup& Setup) override { return Comm.SetDACSetup(Setup); }
    int SwitchAnalog(const std::string& Arg) override { return Comm.SwitchAnalog(Arg); }
    int GetMonitorData(std::uint16_t& MinValue, std::uint16_t& MaxValue, std::uint16_t& Period,
                       std::uint32_t& LongValue, std::uint16_t& ThirdAndWind, std::uint8_t& WindLow,
                       std::int8_t& Temperature) override
    {
        return Comm.GetMonitorData(MinValue, MaxValue, Period, LongValue, ThirdAndWind, WindLow, Temperature);
    }
    int GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                             std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw) override
    {
        return Comm.GetSimpleMonitorData(LVDTAmplitude, LVDTAbsolute, BridgeCorrected, BridgeRaw);
    }
    int GetTimeHistory(TTimeHistData& Data) override { return Comm.GetTimeHistory(Data); }
    // Blocks the calling thread, so no events are processed during the pause.
    void Pause(int Milliseconds) override { QThread::msleep(static_cast<unsigned long>(Milliseconds)); }

private:
    TfrmComm& Comm;
};

// Adapts the communication form to the transfer test dialog's interface, forwarding each call. The
// link holds a reference to the form.
class TCommTransferTestLink : public TTransferTestLink {
public:
    explicit TCommTransferTestLink(TfrmComm& Comm) : Comm(Comm) {}
    int GetConnection() override { return Comm.GetConnection(); }
    bool IsRadio() override { return Comm.IsRadio(); }
    // The dongle serial is taken from the first converter in the form's converter list.
    std::string DongleSerial() override { return Comm.ConverterList.SerialNumber(0); }
    std::string DongleRelease() override { return Comm.DongleRelease; }
    int GetRecorderRadioSetup(std::string& Identification, std::string& RadioID, int& BaudCode,
                              std::string& ErrorText) override
    {
        return Comm.GetRecorderRadioSetup(Identification, RadioID, BaudCode, ErrorText);
    }
    int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix) override
    {
        return Comm.GetVersionInfo(Release, SerialNumber, SerialSuffix);
    }
    int TestDataTransfer(char Character, std::uint32_t& RoundTripMs) override
    {
        return Comm.TestDataTransfer(Character, RoundTripMs);
    }
    void Pause(int Milliseconds) override { QThread::msleep(static_cast<unsigned long>(Milliseconds)); }
    QDateTime Now() override { return QDateTime::currentDateTime(); }

private:
    TfrmComm& Comm;
};

// Shows LVDT monitoring in a progress dialog that this object owns and parents to Owner. The
// dialog lives exactly as long as the box.
class TLVDTProgressBox : public TLVDTMonitorBox {
public:
    explicit TLVDTProgressBox(QWidget* Owner) : Box(Owner) {}
    // Resets the bar and both labels, so a new run never starts with the last run's values.
    void Open() override
    {
        Box.setWindowTitle(QStringLiteral("Monitor LVDT position"));
        Box.ProgressBar->setValue(0);
        Box.lblStatus->clear();
        Box.lblDetail->clear();
        Box.lblStatus->show();
        Box.lblDetail->show();
        Box.show();
    }
    void Show(const QString& Position, const QString& Verdict, int Percent, bool Error) override
    {
        Box.lblStatus->setText(Position);
        Box.lblDetail->setText(Verdict);
        QPalette palette = Box.ProgressBar->palette();
        // An error paints the bar red. Otherwise the dialog's own highlight colour is put back, so
        // a red left over from an earlier Show is undone.
        palette.setColor(QPalette::Highlight, Error ? QColor(Qt::red) : Box.palette().color(QPalette::Highlight));
        Box.ProgressBar->setPalette(palette);
        // Out-of-range percentages are pinned to the bar's range: 130 shows as 100 and -5 as 0.
        Box.ProgressBar->setValue(std::clamp(Percent, 0, 100));
        // The caller loops without returning to the event loop, so the labels and bar repaint only
        // because events are pumped here.
        QCoreApplication::processEvents();
    }
    bool Cancelled() override
    {
        // Pumps events first, so a Cancel click that is still queued has set Box.Cancelled before
        // it is read.
        QCoreApplication::processEvents();
        return Box.Cancelled;
    }
    void Close() override { Box.close(); }

private:
    TfrmProgressDlg Box;
};

}  // namespace

// Builds the callbacks through which TSetupActions asks the user things. Each callback captures
// this, and each dialog is modal and lives only for its call. The window must therefore outlive
// the actions that hold these callbacks.
TSetupDialogs TfrmMain::MakeSetupDialogs()
{
    TSetupDialogs d;
    d.ShowResultMessage = [this](std::uint16_t Code) { ShowResultMessage(Code); };
    // The clock dialog works on a copy, and DateTime is written back only when the user accepts.
    d.EditClock = [this](TDateTime& DateTime) {
        TSetClockDlg dialog(this);
        dialog.DateTime = DateTime;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        DateTime = dialog.DateTime;
        return true;
    };
    d.EditParameters = [this](TRecorderSetup& Setup) {
        TfrmSetupParas dialog(this, &Prompts());
        dialog.Setup = &Setup;
        return dialog.exec() == QDialog::Accepted;
    };
    d.EditConfiguration = [this](TRecorderSetup& Setup) {
        TfrmSetupRecorder dialog(this);
        dialog.Setup = &Setup;
        return dialog.exec() == QDialog::Accepted;
    };
    // The dialog starts from the caller's Choice, and Choice is replaced only on accept.
    d.ResetOptions = [this](TResetPresets& Choice) {
        TfrmResetOptions dialog(this);
        dialog.Preset(Choice);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Choice = dialog.Choice();
        return true;
    };
    d.ReadResetPresets = [this] { return ::ReadResetPresets(SettingsFile(), Variant); };
    d.WriteResetPresets = [this](const TResetPresets& Choice) { ::WriteResetPresets(SettingsFile(), Choice); };
    // The timer is parented to the window, so Qt deletes it with the window. Every call of this
    // function makes another timer.
    auto* measurementTimer = new QTimer(this);
    measurementTimer->setObjectName(QStringLiteral("MeasurementTimer"));
    measurementTimer->setSingleShot(true);
    // A coarse timer may fire 5 % early: 0.7 s of a 14 s measurement the recorder still needs.
    measurementTimer->setTimerType(Qt::PreciseTimer);
    // Shared by the timeout slot and both timer callbacks. It records that the measurement time
    // already ran out, possibly before any wait box was open to hear the timeout.
    auto ranOut = std::make_shared<bool>(false);
    QObject::connect(measurementTimer, &QTimer::timeout, this, [ranOut] { *ranOut = true; });
    // Clears the ran-out mark. A non-negative Seconds starts a single shot of Seconds × 1000 ms
    // (14 gives 14000), and a negative value stops the timer.
    d.MeasurementTimer = [measurementTimer, ranOut](int Seconds) {
        *ranOut = false;
        if (Seconds >= 0)
            measurementTimer->start(Seconds * 1000);
        else
            measurementTimer->stop();
    };
    // When Timed, the timer's timeout closes the box through WaitDone. If the time already ran
    // out, a zero-delay shot calls WaitDone as soon as exec starts its loop, so the box never
    // waits for a timeout that already happened. The timer is stopped afterwards, whichever way
    // the box closed.
    d.WaitForMeasurement = [this, measurementTimer, ranOut](bool Timed) {
        TfrmWaitDlg box(*FSetupComm, this);
        if (Timed) {
            QObject::connect(measurementTimer, &QTimer::timeout, &box, &TfrmWaitDlg::WaitDone);
            if (*ranOut)
                QTimer::singleShot(0, &box, &TfrmWaitDlg::WaitDone);
        }
        const bool done = box.exec() == QDialog::Accepted;
        measurementTimer->stop();
        return done;
    };
    // Drops the radio link and removes the idle handler while the connect dialog runs. Success
    // restarts pinging, marks the link, and returns 0. A failure returns the dialog's code, or 2
    // when that code is 0, so a failure never reads as success. The idle handler is reinstalled on
    // both paths.
    d.Reconnect = [this] {
        FSetupComm->DisconnectRadio(true);
        SetApplicationIdleHandler(nullptr);
        // The selected radio device name is converted to the code page, and an empty string is
        // passed when that conversion yields nothing.
        TfrmConnect dialog(*FSetupComm, ToCodePage(cbRadioDevices->currentText()).value_or(std::string()), this);
        int code = 0;
        if (dialog.exec() == QDialog::Accepted) {
            FSetupComm->StartPing(true);
            FSetupComm->SetLinked(true);
        } else {
            code = dialog.ResultCode == 0 ? 2 : dialog.ResultCode;
        }
        InstallIdleHandler();
        return code;
    };
    // Triggers the window's load command if one is registered under that name, and does nothing
    // otherwise.
    d.ReadOutNow = [this] {
        if (QAction* load = Command(QStringLiteral("MatrixLoadClick")))
            load->trigger();
    };
    d.Now = NowDays;
    return d;
}

// Must run before any setup command fires, since the handlers use FSetupComm and FSetupActions.
// Calling it again replaces the link and actions. The shared pointers keep the old ones alive
// while anything still holds them.
void TfrmMain::ConnectSetupActions(TfrmComm& Comm)
{
    FSetupComm = &Comm;
    FSetupLink = std::make_shared<TCommSetupLink>(Comm, [this](bool AllowAnyType) { return WakeRecorder(AllowAnyType); });
    FSetupActions = std::make_shared<TSetupActions>(*FSetupLink, Prompts(), MakeSetupDialogs());
    const std::pair<const char*, void (TfrmMain::*)()> handlers[] = {
        {"SetDateTimeClick", &TfrmMain::SetDateTimeClick},
        {"SetParametersClick", &TfrmMain::SetParametersClick},
        {"RecorderConfigurationClick", &TfrmMain::RecorderConfigurationClick},
        {"SaveCurrentSetupAsDefaultClick", &TfrmMain::SaveCurrentSetupAsDefaultClick},
        {"ResetToFactoryDefaultsClick", &TfrmMain::ResetToFactoryDefaultsClick},
        {"ResetRecorderClick", &TfrmMain::ResetRecorderClick},
        {"DataClearClick", &TfrmMain::DataClearClick},
        {"ResetBatteryClick", &TfrmMain::ResetBatteryClick},
        {"BatteryInfoClick", &TfrmMain::BatteryInfoClick},
        {"RecorderInfoClick", &TfrmMain::RecorderInfoClick},
        {"SwitchAnalogOnClick", &TfrmMain::SwitchAnalogOnClick},
        {"SwitchAnalogOffClick", &TfrmMain::SwitchAnalogOffClick},
        {"FillSlowTimeHistoryClick", &TfrmMain::FillSlowTimeHistoryClick},
        {"DoSingleMeasurementClick", &TfrmMain::DoSingleMeasurementClick},
        {"MonitorLvdtPositionClick", &TfrmMain::MonitorLvdtPositionClick},
        {"RadioSearchClick", &TfrmMain::RadioSearchClick},
        {"ConnectRecorderClick", &TfrmMain::ConnectRecorderClick},
        {"RadioDisconnectClick", &TfrmMain::RadioDisconnectClick},
        {"OpenRadioWindowClick", &TfrmMain::OpenRadioWindowClick},
        {"RecorderRadioSetupClick", &TfrmMain::RecorderRadioSetupClick},
        {"MonitorMeasurementsClick", &TfrmMain::MonitorMeasurementsClick},
        {"DataTransferTestClick", &TfrmMain::DataTransferTestClick},
    };
    // Every command runs under TBusy. AdminMode and ExtraWaitTime are copied into the actions just
    // before each run, so changes made since the last command take effect.
    for (const auto& [name, handler] : handlers)
        OnCommand(QString::fromLatin1(name), [this, handler] {
            TBusy busy(*this);
            FSetupActions->AdminMode = AdminMode;
            FSetupActions->ExtraWaitTime = ExtraWaitTime;
            (this->*handler)();
        });
}

void TfrmMain::SetDateTimeClick() { FSetupActions->SetDateTime(); }
void TfrmMain::SetParametersClick() { FSetupActions->SetParameters(); }
void TfrmMain::RecorderConfigurationClick() { FSetupActions->RecorderConfiguration(); }
void TfrmMain::SaveCurrentSetupAsDefaultClick() { FSetupActions->SaveCurrentSetupAsDefault(); }
void TfrmMain::ResetToFactoryDefaultsClick() { FSetupActions->ResetToFactoryDefaults(); }
void TfrmMain::ResetRecorderClick() { FSetupActions->ResetRecorder(); }
void TfrmMain::DataClearClick() { FSetupActions->DataClear(); }
void TfrmMain::ResetBatteryClick() { FSetupActions->ResetBattery(); }
void TfrmMain::BatteryInfoClick() { FSetupActions->BatteryInfo(); }
void TfrmMain::RecorderInfoClick() { FSetupActions->RecorderInfo(); }
void TfrmMain::SwitchAnalogOnClick() { FSetupActions->SwitchAnalog(true); }
void TfrmMain::SwitchAnalogOffClick() { FSetupActions->SwitchAnalog(false); }
void TfrmMain::FillSlowTimeHistoryClick() { FSetupActions->FillSlowTimeHistory(); }
void TfrmMain::DoSingleMeasurementClick() { FSetupActions->DoSingleMeasurement(); }

// The progress box lives on the stack for this call, and MonitorLVDTPosition drives it through
// Open, Show, Cancelled and Close.
void TfrmMain::MonitorLvdtPositionClick()
{
    TLVDTProgressBox box(this);
    FSetupActions->MonitorLVDTPosition(box);
}

// Fills the device list from the broadcast search. A recorder is connected afterwards only when
// the dialog's selection lies inside the returned list. With 3 ids and SelectedIndex 5, item 0 is
// shown but no connect follows.
void TfrmMain::RadioSearchClick()
{
    int picked = -1;
    {
        // Scoped so the search dialog is destroyed before the idle handler is reinstalled and a
        // connection is attempted.
        TfrmBroadCast dialog(*FSetupComm, this);
        if (dialog.exec() == QDialog::Accepted) {
            cbRadioDevices->clear();
            const QStringList ids = dialog.Ids();
            // An empty search result leaves the list with no current item.
            if (ids.isEmpty()) {
                cbRadioDevices->setCurrentIndex(-1);
            } else {
                cbRadioDevices->addItems(ids);
                if (dialog.SelectedIndex >= 0 && dialog.SelectedIndex < ids.size())
                    picked = dialog.SelectedIndex;
                cbRadioDevices->setCurrentIndex(picked >= 0 ? picked : 0);
            }
        }
    }
    InstallIdleHandler();
    if (picked >= 0)
        ConnectRecorderClick();
}

// The idle handler is off while the connect dialog runs and comes back after the dialog is
// destroyed. Unlike Reconnect, a failure code of 0 is passed on as it is.
void TfrmMain::ConnectRecorderClick()
{
    SetApplicationIdleHandler(nullptr);
    {
        TfrmConnect dialog(*FSetupComm, ToCodePage(cbRadioDevices->currentText()).value_or(std::string()), this);
        if (dialog.exec() == QDialog::Accepted) {
            FSetupComm->StartPing(true);
            FSetupComm->SetLinked(true);
        } else {
            ShowResultMessage(static_cast<std::uint16_t>(dialog.ResultCode));
        }
    }
    InstallIdleHandler();
}

void TfrmMain::RadioDisconnectClick()
{
    // Passes false where Reconnect passes true. The status is then shown with empty texts and -1.
    FSetupComm->DisconnectRadio(false);
    FSetupComm->ShowConnectionStatus(std::string(), QString(), QString(), -1, rtRM);
}

void TfrmMain::OpenRadioWindowClick()
{
    FSetupComm->ShowRadioWindow(this);
    InstallIdleHandler();
}

void TfrmMain::RecorderRadioSetupClick()
{
    TfrmEditRadioSetup dialog(*FSetupComm, this);
    // The dialog's int codes are narrowed to 16 bits for the message lookup.
    dialog.ShowResultMessage = [this](int Code) { ShowResultMessage(static_cast<std::uint16_t>(Code)); };
    dialog.ErrorBox = [this](const QString& Text) { Prompts().Error(Text); };
    dialog.exec();
}

void TfrmMain::MonitorMeasurementsClick()
{
    // Declared outside the dialog's scope, so the link outlives the dialog that holds a reference
    // to it. The idle handler returns only after the dialog is destroyed.
    TCommMonitorLink link(*FSetupComm);
    {
        TfrmMonitorAD dialog(link, this);
        dialog.ShowResultMessage = [this](std::uint16_t Code) { ShowResultMessage(Code); };
        dialog.exec();
    }
    InstallIdleHandler();
}

void TfrmMain::DataTransferTestClick()
{
    // As with the monitor, the link must outlive the dialog, which is destroyed before the idle
    // handler is reinstalled.
    TCommTransferTestLink link(*FSetupComm);
    {
        TfrmTestDataTransfer dialog(link, this);
        dialog.ErrorBox = [this](const QString& Text) { Prompts().Error(Text); };
        dialog.exec();
    }
    InstallIdleHandler();
}
