#pragma once
// The main window's setup and service actions without the window: clock, measurement parameters,
// configuration, default setup, initial reset, reset, data clearing, battery, identification,
// single measurement, LVDT position monitor, analog part on/off and the test-data fill of the
// wind/temperature ring. The window supplies the recorder and the dialogs through the interfaces
// below, so that tests drive the actions against the simulated recorder.
#include "project/user_prompts.h"
#include "records/kddata.h"
#include "shell/main_settings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class TfrmComm;

// The recorder commands of the setup actions; each returns a result code.
class TSetupLink {
public:
    virtual ~TSetupLink() = default;
    virtual int WakeRecorder(bool AllowAnyType) = 0;
    virtual bool IsRadio() = 0;
    virtual int GetSetup(TRecorderSetup& Setup) = 0;
    virtual int SetSetup(const TRecorderSetup& Setup) = 0;
    virtual int SetAdminSetup(const TRecorderSetup& Setup) = 0;
    virtual int ClearData() = 0;
    virtual int SaveSetupAsDefault() = 0;
    virtual int ResetToFactoryDefaults(std::uint8_t Sensors, std::uint8_t WindSensor) = 0;
    virtual int ResetToDefault() = 0;
    virtual int ClearBatteryUsage() = 0;
    virtual int GetStatistics(TMatrixData& Matrix) = 0;
    virtual int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix) = 0;
    virtual int SwitchAnalog(const std::string& Arg) = 0;
    virtual int GetDateTime(TDateTime& DateTime) = 0;
    virtual int SetDateTime(TDateTime DateTime) = 0;
    virtual int FillSlowTimeHist(int TemperaturePlus20, std::uint16_t WindRaw, TDateTime Time,
                                 std::uint16_t ThirdChannel, std::uint16_t Spare) = 0;
    virtual int DoSingleMeasurement() = 0;
    virtual int GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                                     std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw) = 0;
    // The keep-alive thread's single-measurement countdown; false when no running thread counts.
    virtual bool SetWaitCounter(std::uint16_t Seconds) = 0;
    virtual void Sleep(int Milliseconds) = 0;
};

// The setup commands over the communication form; the wake-up comes from the window.
class TCommSetupLink : public TSetupLink {
public:
    TCommSetupLink(TfrmComm& Comm, std::function<int(bool)> Wake) : Comm(Comm), Wake(std::move(Wake)) {}
    int WakeRecorder(bool AllowAnyType) override { return Wake(AllowAnyType); }
    bool IsRadio() override;
    int GetSetup(TRecorderSetup& Setup) override;
    int SetSetup(const TRecorderSetup& Setup) override;
    int SetAdminSetup(const TRecorderSetup& Setup) override;
    int ClearData() override;
    int SaveSetupAsDefault() override;
    int ResetToFactoryDefaults(std::uint8_t Sensors, std::uint8_t WindSensor) override;
    int ResetToDefault() override;
    int ClearBatteryUsage() override;
    int GetStatistics(TMatrixData& Matrix) override;
    int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix) override;
    int SwitchAnalog(const std::string& Arg) override;
    int GetDateTime(TDateTime& DateTime) override;
    int SetDateTime(TDateTime DateTime) override;
    int FillSlowTimeHist(int TemperaturePlus20, std::uint16_t WindRaw, TDateTime Time, std::uint16_t ThirdChannel,
                         std::uint16_t Spare) override;
    int DoSingleMeasurement() override;
    int GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                             std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw) override;
    bool SetWaitCounter(std::uint16_t Seconds) override;
    void Sleep(int Milliseconds) override;

private:
    TfrmComm& Comm;
    std::function<int(bool)> Wake;
};

// The progress box of the LVDT position monitor with its Cancel button.
class TLVDTMonitorBox {
public:
    virtual ~TLVDTMonitorBox() = default;
    virtual void Open() = 0;
    virtual void Show(const QString& Position, const QString& Verdict, int Percent, bool Error) = 0;
    virtual bool Cancelled() = 0;  // pumps messages first, so that Cancel gets through
    virtual void Close() = 0;
};

// What the actions show; each dialog answers true for OK.
struct TSetupDialogs {
    std::function<void(std::uint16_t Code)> ShowResultMessage;
    std::function<bool(TDateTime& DateTime)> EditClock;
    std::function<bool(TRecorderSetup& Setup)> EditParameters;
    std::function<bool(TRecorderSetup& Setup)> EditConfiguration;
    std::function<bool(TResetPresets& Choice)> ResetOptions;
    std::function<TResetPresets()> ReadResetPresets;
    std::function<void(const TResetPresets& Choice)> WriteResetPresets;
    // The measurement timer of the single measurement (the radio link, or no keep-alive thread to count down):
    // Seconds >= 0 starts it, -1 stops it. It runs from before the measurement request, so it ends
    // the wait when the recorder is done, not a request's time later.
    std::function<void(int Seconds)> MeasurementTimer;
    // The wait box of the single measurement; Timed: the measurement timer closes it with OK, also when it ran out
    // before the box opened. True for OK.
    std::function<bool(bool Timed)> WaitForMeasurement;
    // After a single measurement on the radio: the radio connection again; its result code.
    std::function<int()> Reconnect;
    std::function<void()> ReadOutNow;  // the matrix download
    std::function<TDateTime()> Now;
};

// The LVDT position of a raw reading through the two calibration points; false when the points
// cannot give a slope.
bool LVDTPosition(const TRecorderSetup& Setup, std::uint16_t Raw, double& Millimetres);
// The battery box's text.
QString BatteryText(std::uint32_t Capacity, std::uint32_t Used, bool AdminMode);

class TSetupActions {
public:
    TSetupActions(TSetupLink& Link, TUserPrompts& Prompts, TSetupDialogs Dialogs)
        : Link(Link), Prompts(Prompts), Dialogs(std::move(Dialogs))
    {
    }

    bool AdminMode = false;
    int ExtraWaitTime = 4;  // seconds after the measurement duration

    void SetDateTime();
    void SetParameters();
    void RecorderConfiguration();
    void SaveCurrentSetupAsDefault();
    void ResetToFactoryDefaults();
    void ResetRecorder();
    void DataClear();
    void ResetBattery();
    void BatteryInfo();
    void RecorderInfo();
    void SwitchAnalog(bool On);
    void FillSlowTimeHistory();
    void DoSingleMeasurement();
    void MonitorLVDTPosition(TLVDTMonitorBox& Box);

private:
    bool Confirm(const char* Text);
    void Message(int Code);
    // Hourglass, wake-up, Commands; the first non-zero code ends them. Returns the last code.
    int Run(bool AllowAnyType, const std::function<int()>& Commands);
    // Run, then the information box on success or the code's message.
    void RunAndTell(bool AllowAnyType, const char* Success, const std::function<int()>& Commands);

    TSetupLink& Link;
    TUserPrompts& Prompts;
    TSetupDialogs Dialogs;
};
