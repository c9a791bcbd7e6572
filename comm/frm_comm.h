#pragma once
// TfrmComm: the recorder link. It owns the USB serial converter (`Converter`, with `ConverterList`
// watching for plugged ones) and the link state and holds the recorder commands; it shows nothing
// itself, and the dialogs it opens (progress, radio control) belong to the widget it is given.
// Constructible headless.
#include "comm/crc_exchange.h"
#include "comm/traced_device.h"
#include "records/kddata.h"

#include "comm/device_list.h"
#include "comm/dongle_dialogue.h"
#include "comm/link_status.h"
#include "comm/ping_thrd.h"
#include "comm/worker_thread.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TRadioWindow;

class TfrmComm : public QObject {
    Q_OBJECT
public:
    // DialogOwner: the window the dialogs opened here belong to (and this object's parent); nullptr
    // for dialogs of their own. Driver: the converter backend; by default the program's
    // (ProgramFtDriver).
    explicit TfrmComm(QWidget* DialogOwner = nullptr, std::shared_ptr<TFtDriver> Driver = nullptr);
    ~TfrmComm() override;

    // What the plug detection last found ("No device connected", "Unknown device", the converter).
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);

    TFTDI_Dev Converter;

    // [0] failed exchange attempts of the GUI thread; [1..9] keep-alive polls failed with that code.
    std::array<std::int32_t, 10> ErrorCounters{};
    // Set while an exchange of the GUI thread waits; a nested one is refused with 2.
    bool ExchangeActive = false;
    TRecorderType RecorderType = rtRM;
    // The attached converter is the radio dongle; a recorder answers on the link.
    bool IsRadio() const { return FIsRadio; }
    bool Linked() const { return FLinked; }
    void SetIsRadio(bool Value);
    void SetLinked(bool Value);
    std::string DeviceDescription;
    std::string DongleRelease;

    int GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                       std::uint16_t MaxIdleReads, std::uint16_t DelayMs);
    int SendString(const std::string& Text);

    int GetConnection();
    int Disconnect();
    int GetSetup(TRecorderSetup& Setup);

    int GetDaten(TMatrixData& Matrix);
    int GetStatistics(TMatrixData& Matrix);
    int GetMatrix(TMatrixData& Matrix);
    int GetMatrixRows(std::uint8_t Start, TMatrixData& Matrix);
    int GetWindArray(TMatrixData& Matrix);


    // Setup writes. Each works on the caller's record without changing it; a value without a raw
    // form gives 3 before anything is sent.
    int SetSetup(const TRecorderSetup& Setup);
    int SetClasses(const TRecorderSetup& Setup);
    int SetWindClass(const TRecorderSetup& Setup);
    int SetSetupDetails(const TRecorderSetup& Setup);
    int SaveSetup();
    int SetAdminSetup(const TRecorderSetup& Setup);
    int SaveSetupAsDefault();
    int ResetToDefault();
    int ResetToFactoryDefaults(std::uint8_t Sensors, std::uint8_t WindSensor);
    int SetDateTime(TDateTime DateTime);
    int SetDACSetup(const TRecorderSetup& Setup);

    // Clock, live monitor, service and boot-loader commands. Out values are set only on success.
    int GetMonitorData(std::uint16_t& MinValue, std::uint16_t& MaxValue, std::uint16_t& Period,
                       std::uint32_t& LongValue, std::uint16_t& ThirdAndWind, std::uint8_t& WindLow,
                       std::int8_t& Temperature);
    int GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                             std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw);
    int GetDateTime(TDateTime& DateTime);
    int GetTSicTemp(double& Temperature);
    int TestDataTransfer(char Character, std::uint32_t& RoundTripMs);
    int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix);
    int ClearData();
    int ClearBatteryUsage();
    int DoSingleMeasurement();
    int StartBootLoader();
    int EraseFlash(std::string& Text);
    int ProgramFlash(const std::string& Data);
    int LeaveBootLoader(std::string& Text);

    // Time-history and wind/temperature rings. Ring states outside the rings' arithmetic give 3
    // before any request; a call made while another exchange or download waits gives 2 and leaves
    // the caller's list as it was.
    int GetTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom, std::uint32_t& Counter);
    int GetSlowTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom);
    int GetTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity, TTimeHistStats& List);
    int SetTimeHistIndex(int Number);
    int GetTimeHistory(TTimeHistData& Data);
    int GetTimeHistoryChunk(int Chunk, TTimeHistData& Data);
    int GetSlowTimeHist(std::uint16_t Top, std::uint16_t Bottom, TSlowTimeHists& List, TDateTime& First,
                        TDateTime& Last);
    // A test entry for the wind/temperature ring: temperature in degrees + 20, the 12-bit wind and
    // third-channel values; Spare goes out as given and the recorder reads nothing from it.
    int FillSlowTimeHist(int TemperaturePlus20, std::uint16_t WindRaw, TDateTime Time, std::uint16_t ThirdChannel,
                         std::uint16_t Spare);
    int SwitchAnalog(const std::string& Arg);
    // The wind/temperature download writes STH.trc (30 older generations kept) into this folder
    // while SlowTraceMode is set.
    bool SlowTraceMode = false;
    std::string SlowTraceFolder;

    void Trace(const std::string& Text) { Converter.Trace(Text); }

    // ---- Radio link: plug detection, dongle and recorder-radio dialogues, keep-alive, radio
    // control window (frm_comm_radio*.cpp). Workers are joined before the device goes.
public:
    TFTDI_DevList ConverterList{Converter.Driver()};
    bool PingRunning = false;
    bool BroadcastCancelled = false;
    bool BroadcastBusy = false;
    bool ConnectCancelled = false;
    bool ConnectBusy = false;
    bool ExtraMode = false;  // the main window's "extra" switch: show the temperature
    QString SettingsFolder;  // where the radio window keeps its settings file
    QString SettingsFileName;

    // Binds the plug detection to the device list and starts its polling thread (or not: the
    // caller polls).
    void StartPlugDetection(bool StartPolling = true);
    void ConverterListChanged(std::uint32_t NumOfDevices, std::uint32_t OldNumOfDevices);

    int StartBroadCast(std::string& Reply);
    int DoBroadCast(std::string& Reply);
    int EndBroadCast(std::string& Reply);
    int StartRadioConnect(std::string& Reply);
    int DoRadioConnect(const std::string& RecorderId, std::string& Reply);
    int EndRadioConnect(std::string& Reply);
    int GetDongleInfo(std::string& Reply);
    int GetDongleReleaseInfo(std::string& Release);
    int DisconnectRadio(bool KeepRecorder);
    // ErrorText is set (result 3) when the module's baud-rate reply is not a number.
    int GetRecorderRadioSetup(std::string& Info, std::string& RadioId, int& BaudCode, std::string& ErrorText);
    int SetRecorderRadioSetup(const std::string& RadioId, int BaudCode);
    int GetRecorderRadioInfo(std::string& Info);

    void StartPing(bool ClearCounters);
    void StopPing();
    bool PingThreadKnown() const { return FPingThread != nullptr; }
    // Sets the keep-alive thread's single-measurement countdown; false when no running thread will
    // count it down (the caller then must not wait for it).
    bool SetPingWaitCounter(std::uint16_t Seconds);
    void ShowConnectionStatus(const std::string& Name, const QString& DateText, const QString& TemperatureText,
                              int BatteryPercent, TRecorderType Type);
    void ShowPingStatus(const TPingStatus& Status);
    void WMPingEnded(bool WaitCounterSet);
    void WMPingError(int Result);
    // Keeps a worker that outlived its dialog until it ends; joined at the latest with this form.
    void AdoptWorker(std::unique_ptr<TWorkerThread> Worker);
    // The trace file of this run in Folder, after moving the older generations up by one.
    void RotateTraceFiles(const QString& Folder);

    // The radio control window, shown modally over Over (the main window).
    void ShowRadioWindow(QWidget* Over = nullptr);
    TRadioWindow* RadioWindow() const { return FRadioWindow.get(); }

signals:
    void LinkStatusChanged(const TLinkStatusView& View);
    void ActivityIndicatorChanged(bool On, bool Error);
    void PingEnded(bool WaitCounterSet);
    void PingError(int Result);
    void WaitDone();
    void CaptionChanged(const QString& Caption);
    // The converter was opened or closed, the dongle recognised or lost, or a recorder linked or
    // unlinked: what the radio dialogs enable follows this, so they need not look again and again.
    void ConnectionChanged();

private:
    // Emits ConnectionChanged when the converter's openness, IsRadio or Linked differ from the last
    // time it was emitted.
    void TellConnectionChange();
    TTextLink& RadioLink();
    QWidget* FDialogOwner;
    // Before the workers and threads below, so that it goes after they have ended.
    TCrcExchange FExchange;
    QString FCaption;
    bool FIsRadio = false;
    bool FLinked = false;
    std::array<bool, 3> FToldConnection{};
    // Before the workers and threads below, so that it goes after they have ended.
    std::unique_ptr<TRadioWindow> FRadioWindow;
    std::shared_ptr<TGuiPostBox> FPostBox = std::make_shared<TGuiPostBox>(this);
    std::unique_ptr<TTextLink> FRadioLink;
    std::unique_ptr<TPingSink> FPingSink;
    bool FPingRestart = false;
    std::vector<std::unique_ptr<TWorkerThread>> FWorkers;
    std::unique_ptr<TPingThrd> FPingThread;  // last: ends first

    // "KD..." with the standard parameters (5 attempts, 80 idle reads, no delay).
    int Exchange(const std::string& Command, TReplyBuffer& Buffer);
};
