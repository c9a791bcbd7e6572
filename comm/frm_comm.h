#pragma once
// TfrmComm: the communication form. It owns the converter FTDI_Dev1 and the link state and holds the
// recorder commands; the radio control window is built on it. Constructible headless.
#include "comm/crc_exchange.h"
#include "comm/ftdi_dev.h"
#include "records/kddata.h"

#include "comm/device_list.h"
#include "comm/dongle_dialogue.h"
#include "comm/link_status.h"
#include "comm/ping_thrd.h"
#include "comm/worker_thread.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TRadioWindow;

class TfrmComm : public QWidget {
    Q_OBJECT
public:
    // Driver: the converter backend; by default the program's (ProgramFtDriver).
    explicit TfrmComm(QWidget* Parent = nullptr, std::shared_ptr<TFtDriver> Driver = nullptr);
    ~TfrmComm() override;

    TFTDI_Dev FTDI_Dev1;

    // [0] failed exchange attempts of the GUI thread; [1..9] keep-alive polls failed with that code.
    std::array<std::int32_t, 10> ErrorCounters{};
    // Set while an exchange of the GUI thread waits; a nested one is refused with 2.
    bool ExchangeActive = false;
    TRecorderType RecorderType = rtRM;
    bool IsRadio = false;
    bool Linked = false;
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

    void Trace(const std::string& Text) { FTDI_Dev1.Trace(Text); }

    // ---- Radio link: plug detection, dongle and recorder-radio dialogues, keep-alive, radio
    // control window (frm_comm_radio*.cpp). Workers are joined before the device goes.
public:
    TFTDI_DevList FTDI_DevList1{FTDI_Dev1.Driver()};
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
    void FTDI_DevList1DataChange(std::uint32_t NumOfDevices, std::uint32_t OldNumOfDevices);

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

    // The radio control window, shown modally.
    void ShowRadioWindow();
    TRadioWindow* RadioWindow() const { return FRadioWindow; }

signals:
    void LinkStatusChanged(const TLinkStatusView& View);
    void ActivityIndicatorChanged(bool On, bool Error);
    void DeviceChanged();  // the list of time histories must be read again
    void PingEnded(bool WaitCounterSet);
    void PingError(int Result);
    void WaitDone();

private:
    TTextLink& RadioLink();
    std::shared_ptr<TGuiPostBox> FPostBox = std::make_shared<TGuiPostBox>(this);
    std::unique_ptr<TTextLink> FRadioLink;
    std::unique_ptr<TPingSink> FPingSink;
    bool FPingRestart = false;
    std::vector<std::unique_ptr<TWorkerThread>> FWorkers;
    std::unique_ptr<TPingThrd> FPingThread;  // last: ends first
    TRadioWindow* FRadioWindow = nullptr;

public:

private:
    // "KD..." with the standard parameters (5 attempts, 80 idle reads, no delay).
    int Exchange(const std::string& Command, TReplyBuffer& Buffer);

    TCrcExchange FExchange;
};
