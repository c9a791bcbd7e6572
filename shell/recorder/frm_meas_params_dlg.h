#pragma once
// TfrmSetupParas: edits the measurement parameters of a recorder setup (class limits, filter and
// trigger values, begin and end, cycle time and durations) in the caller's record before it is sent.
#include "project/user_prompts.h"
#include "records/kddata.h"
#include "variant/variant.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class QTabWidget;
class QTimeEdit;
class TFloatEdit;
class TIntEdit;

// The cycle-time list: record value of each position.
inline constexpr std::array<std::uint16_t, 7> CycleCountValues{1, 2, 4, 20, 60, 120, 240};
// The position showing a cycle count; a value without an entry shows "15 min".
int CycleCountIndex(std::uint16_t CycleCount);
// Positions of the duration lists for the record's values; -1 leaves the list without a selection.
int DurationIndex(std::uint8_t Duration);
int HistDurationIndex(std::uint8_t TimeHistoryDuration, const TSetupParasStyle& Style = CurrentVariant().SetupParas);
// The time-history duration (half seconds) may not exceed the measurement duration (seconds).
bool DurationsFit(int DurationIndex, int HistDurationIndex,
                  const TSetupParasStyle& Style = CurrentVariant().SetupParas);

class TfrmSetupParas : public QDialog {
    Q_OBJECT
public:
    // Prompts: where the warning and conversion messages go; nullptr: Qt boxes.
    explicit TfrmSetupParas(QWidget* Parent = nullptr, TUserPrompts* Prompts = nullptr);
    ~TfrmSetupParas() override;

    TRecorderSetup* Setup = nullptr;
    bool SendRequested = false;

    QTabWidget* PageControl;
    QLabel* lblAmpliCaption;  // amplitude caption with its unit
    QTableWidget* AmpliGrid;
    TFloatEdit* EditMinAmpli;
    QLabel* lblMinAmpliUnit;
    TIntEdit* EditHysteresis;
    QLabel* lblHysteresisUnit;
    TIntEdit* EditTimeHistHyst;
    QLabel* lblTimeHistHystUnit;
    QTableWidget* FreqGrid;
    TFloatEdit* EditMinFreq;
    QTableWidget* WindGrid;
    TFloatEdit* EditMinWInd;
    QDateEdit* BeginDate;
    QTimeEdit* BeginTime;
    QDateEdit* EndDate;
    QTimeEdit* EndTime;
    QComboBox* cbCycleCount;
    QComboBox* cbDuration;
    QComboBox* cbHistDuration;

    // The cell of class Number (1-based) of a grid; nullptr outside the grid.
    static QString ClassCell(const QTableWidget& Grid, int Number);
    static void SetClassCell(QTableWidget& Grid, int Number, const QString& Text);

    void FormShow();
    // Controls into the record; false when a class cell could not be read (the message was shown).
    bool btnOKClick();
    void btnCancelClick();
    bool FormCloseQuery();
    // 'Send to recorder' as the button does it: record written, then the close check.
    void SendToRecorder();

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<TUserPrompts> OwnPrompts;
    TUserPrompts* Prompts;
};
