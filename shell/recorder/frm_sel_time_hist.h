#pragma once
// "Select vibration" from the recorder: the time histories the recorder holds, sortable, with a
// preview of the line in focus downloaded from the recorder.
#include "records/kddata.h"

#include <QDialog>

#include <functional>
#include <string>

class QButtonGroup;
class QCustomPlot;
class QListWidget;
class QPushButton;
class QRadioButton;

// One line of the list: date and time, the maximum difference in µm or the calibrated unit, the wind
// speed when a wind sensor is fitted, the temperature.
QString TimeHistListLine(const TRecorderSetup& Setup, const TTimeHistStat& Entry);

class TfrmSelTimeHist : public QDialog {
    Q_OBJECT
public:
    // Selects the recorder's time history of the given number and downloads it; a result code, 0
    // when done.
    using TFetch = std::function<int(std::uint16_t Number, TTimeHistData& TimeHist)>;

    // Stats is the caller's list; the dialog sorts it in place, and SelectedIndex() indexes it.
    TfrmSelTimeHist(TTimeHistStats& Stats, const TRecorderSetup& Setup, const QString& SettingsFileName,
                    TFetch Fetch, QWidget* Parent = nullptr);

    // The list entry chosen with OK, or -1 (Cancel, or OK with no line selected).
    int SelectedIndex() const { return FSelected; }

    void FillList();
    void ShowPreview();

    QListWidget* TimeHistList = nullptr;
    QCustomPlot* PreviewChart = nullptr;
    QRadioButton* SortByMaxDiff = nullptr;
    QRadioButton* SortByDate = nullptr;
    QRadioButton* SortDescending = nullptr;
    QRadioButton* SortAscending = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TTimeHistStats& FStats;
    const TRecorderSetup& FSetup;
    QString FSettingsFileName;
    TFetch FFetch;
    int FSelected = -1;
};
