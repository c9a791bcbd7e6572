#pragma once
// TfrmMonitorAD: what the recorder's analog inputs measure right now. The vibration page shows a
// live time history with its extremes, frequency and the slow-channel, wind and temperature
// readings; the single-measurement page the LVDT readings and the calibrated bridge reading. While
// it runs, the DAC can be switched and set. The loop runs on the GUI thread with a stop flag.
#include "records/kddata.h"
#include "shell/widgets/loop_dialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QPushButton;
class QTabWidget;
class TIntEdit;

// The recorder operations of the monitor; each returns a result code.
class TMonitorLink {
public:
    virtual ~TMonitorLink() = default;
    // The device that can carry the monitor is attached: a recorder on the cable or the dongle.
    virtual bool DeviceReady() = 0;
    virtual int GetConnection() = 0;
    virtual int GetSetup(TRecorderSetup& Setup) = 0;
    virtual int SetDACSetup(const TRecorderSetup& Setup) = 0;
    virtual int SwitchAnalog(const std::string& Arg) = 0;
    virtual int GetMonitorData(std::uint16_t& MinValue, std::uint16_t& MaxValue, std::uint16_t& Period,
                               std::uint32_t& LongValue, std::uint16_t& ThirdAndWind, std::uint8_t& WindLow,
                               std::int8_t& Temperature) = 0;
    virtual int GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                                     std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw) = 0;
    virtual int GetTimeHistory(TTimeHistData& Data) = 0;
    virtual void Pause(int Milliseconds) = 0;
};

// The vibration page's readings of one live measurement.
struct TVibrationLabels {
    QString Min, Max, Amp, DC, Freq, Slow, Wind, Temp;
    bool operator==(const TVibrationLabels&) const = default;
};
TVibrationLabels VibrationLabels(std::uint16_t MinValue, std::uint16_t MaxValue, std::uint16_t Period,
                                 std::uint16_t ThirdAndWind, std::uint8_t WindLow, std::int8_t Temperature,
                                 std::uint8_t WindSensor);
// The bridge reading: raw digits, then the raw and the corrected value through the calibration.
QString BridgeLabel(std::uint16_t BridgeRaw, std::uint16_t BridgeCorrected, const TRecorderSetup& Setup);

class TfrmMonitorAD : public TLoopDialog {
    Q_OBJECT
public:
    TfrmMonitorAD(TMonitorLink& Link, QWidget* Parent = nullptr);
    ~TfrmMonitorAD() override;

    // The message of a result code (the main window's).
    std::function<void(std::uint16_t Code)> ShowResultMessage;

    std::vector<double> TimeValues, SampleValues;
    bool DACChanged = false;
    bool PageChanged = false;

    QTabWidget* MonitorPages;
    QCustomPlot* VibrationChart;
    QCPGraph* VibrationSeries;
    QLabel *lblMin, *lblMax, *lblAmp, *lblDC, *lblFreq, *lblSlow, *lblWind, *lblTemp;
    QLabel *lblLVDTAmp, *lblLVDTAbs, *lblBridge;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnClose;  // "Close"
    QCheckBox* cbDACActive;
    TIntEdit* EditDACValue;

    void FormShow();
    void UpdateStartButton();
    void btnStartClick();
    void btnStopClick() { StopRequested = true; }
    void btnCloseClick() { RequestStopAndClose(); }
    void DACSettingChangedClick() { DACChanged = true; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Run();
    int Round(TRecorderSetup& Setup);
    TMonitorLink& Link;
};
