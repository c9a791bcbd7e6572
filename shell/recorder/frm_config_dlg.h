#pragma once
// TfrmSetupRecorder: edits a recorder's configuration (identity, channels, time-history storage,
// radio timing, battery, wind sensor, LVDT and bridge calibration, DAC) in the caller's record.
#include "records/kddata.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TFloatEdit;
class TIntEdit;

// Record values of the channel lists' positions (value 1 has no entry).
inline constexpr std::array<std::uint8_t, 4> FastChannelValues{0, 2, 3, 4};
inline constexpr std::array<std::uint8_t, 5> SlowChannelValues{0, 2, 3, 4, 5};
// -1 for a value without an entry.
int FastChannelIndex(std::uint8_t Value);
int SlowChannelIndex(std::uint8_t Value);
// LVDT calibration bytes are shown in millimetres (255 = 10 mm); back to the nearest byte, halves
// to the even neighbour, low 8 bits.
double LVDTPosMillimetres(std::uint8_t Stored);
std::uint8_t LVDTPosStored(double Millimetres);

class TfrmSetupRecorder : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetupRecorder(QWidget* Parent = nullptr);

    TRecorderSetup* Setup = nullptr;
    bool SendRequested = false;

    QLineEdit* EditSerialNumber;
    QComboBox* cbProductCode;
    QLineEdit* EditSlowName;
    TIntEdit* EditCycleTime;
    TIntEdit* EditRadioTimeout;
    TIntEdit* EditRadioListenDuration;
    TIntEdit* EditRadioListenDelay;
    TIntEdit* EditBatteryCapacity;
    TIntEdit* EditWaitForAnalog;
    QComboBox* cbFastChannel;
    QComboBox* cbSlowChannel;
    TIntEdit* EditNumOfTimeHists;
    QCheckBox* cbCircularBuffer;
    QCheckBox* cbInternalTemprActive;
    QCheckBox* cbDebugMode;
    QButtonGroup* rgWindSensor;  // ids 0 "None", 1 "20 m/s", 2 "40 m/s"
    std::array<TFloatEdit*, 2> EditLVDTPosKalibValue{};
    std::array<TIntEdit*, 2> EditLVDTPosKalibBits{};
    std::array<TFloatEdit*, 3> EditBridgeKalibValue{};
    std::array<TIntEdit*, 3> EditBridgeKalibBits{};
    TFloatEdit* EditBridgeMinValue;
    TFloatEdit* EditBridgeMaxValue;
    QLineEdit* EditBridgeUnit;
    QCheckBox* cbDACActive;
    TIntEdit* EditDACValue;

    void FormShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* Event) override;
};
