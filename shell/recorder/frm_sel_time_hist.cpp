/*
 * Lists the recorder's time histories in a dialog and previews the current one. FillList sorts the
 * caller's FStats in place by the two radio choices and rebuilds the rows in that order, so a row
 * number is also an index into FStats. Clicking a row downloads that history through FFetch for
 * the preview chart. The sort choices are read from the settings file in the constructor and
 * written back in done, which also settles SelectedIndex.
 */
#include "shell/recorder/frm_sel_time_hist.h"

#include "platform/screen/dialog_buttons.h"
#include "platform/screen/wait_cursor.h"
#include "project/charts/matrix_charts.h"
#include "project/charts/time_hist_calc.h"
#include "project/database/locale_numbers.h"
#include "project/dialogs/time_hist_preview.h"
#include "records/code_page_text.h"
#include "records/date_time_text.h"
#include "records/my_ini_file.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const Section = "SelTimeHist";

// The maximum difference in the recorder's unit: calibrated through the outer calibration points, or
// µm (832 raw steps per 2,000 µm). Equal calibration points give no value.
std::optional<double> MaxDiffValue(const TRecorderSetup& Setup, std::uint16_t MaxDiff)
{
    // Any FastChannel other than 4 converts to µm; for example, MaxDiff 416 gives 416 · 2000 / 832
    // = 1000.
    if (Setup.FastChannel != 4)
        return MaxDiff * 2000.0 / 832;
    // Casting before subtracting keeps a lower last point from wrapping. Example: bits 100 and 900
    // with values 0 and 50 give |50 / 800| = 0.0625 per step, so MaxDiff 400 gives 25. fabs keeps
    // a falling calibration positive.
    const double bits = static_cast<double>(Setup.BridgeKalibBits[2]) - Setup.BridgeKalibBits[0];
    if (bits == 0)
        return std::nullopt;
    return std::fabs((static_cast<double>(Setup.BridgeKalibValue[2]) - Setup.BridgeKalibValue[0]) / bits) * MaxDiff;
}

}  // namespace

QString TimeHistListLine(const TRecorderSetup& Setup, const TTimeHistStat& Entry)
{
    // The wind and temperature parts are appended to unit, so the line reads date | value plus
    // unit | wind | temperature. The wind part appears only when WindSpeed yields a speed.
    QString unit = Setup.FastChannel == 4 ? FromCodePage(Setup.BridgeUnit.str()) : QString(" µm");
    double wind = 0;
    if (WindSpeed(Setup, Entry.WindRaw, wind))
        unit += "  |  " + WithLocaleSeparator(FormatFixed(wind, 1)) + " m/s";
    unit += "  |  " + QString::number(Entry.Temperature) + " °C";
    const std::optional<double> value = MaxDiffValue(Setup, Entry.MaxDiff);
    // The value is rounded to a whole number. "---" stands in when the calibration points are
    // equal.
    const QString valueText = value ? QString::number(std::nearbyint(*value), 'f', 0) : QString("---");
    return DateTimeTextOmittingMidnight(Entry.DateTime) + "  |  " + valueText + unit;
}

TfrmSelTimeHist::TfrmSelTimeHist(TTimeHistStats& Stats, const TRecorderSetup& Setup, const QString& SettingsFileName,
                                 TFetch Fetch, QWidget* Parent)
    : QDialog(Parent), FStats(Stats), FSetup(Setup), FSettingsFileName(SettingsFileName), FFetch(std::move(Fetch))
{
    setWindowTitle("Select vibration");
    setMinimumSize(589, 600);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    TimeHistList = new QListWidget(this);
    // A fixed-pitch font keeps the columns of the list lines under each other; the TypeWriter hint
    // picks another monospace font if Courier New is missing.
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(13);
    TimeHistList->setFont(fixed);
    layout->addWidget(TimeHistList, 1);

    PreviewChart = MakeTimeHistPreviewChart(this);
    layout->addWidget(PreviewChart, 1);

    auto* groups = new QHBoxLayout;
    // Each pair gets its own button group, so the two choices are exclusive independently of each
    // other. A click in either group re-sorts and rebuilds the list.
    auto makeGroup = [&](const QString& Title, QRadioButton*& First, const QString& FirstText, QRadioButton*& Second,
                         const QString& SecondText) {
        auto* box = new QGroupBox(Title, this);
        auto* row = new QHBoxLayout(box);
        First = new QRadioButton(FirstText, box);
        Second = new QRadioButton(SecondText, box);
        row->addWidget(First);
        row->addWidget(Second);
        groups->addWidget(box);
        auto* group = new QButtonGroup(box);
        group->addButton(First, 0);
        group->addButton(Second, 1);
        connect(group, &QButtonGroup::idClicked, this, [this] { FillList(); });
    };
    makeGroup("Sort by", SortByMaxDiff, "MaxDiff", SortByDate, "Date/time");
    makeGroup("Sort", SortDescending, "Descending", SortAscending, "Ascending");
    layout->addLayout(groups);

    const TDialogButtons buttons = AddDialogButtonRow(this, layout);
    OKButton = buttons.Ok;
    CancelButton = buttons.Cancel;
    OKButton->setAutoDefault(false);
    // A single click downloads and previews that row. A double click accepts, and done still
    // checks that a line is selected.
    connect(TimeHistList, &QListWidget::itemClicked, this, [this] { ShowPreview(); });
    connect(TimeHistList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    // A stored 1 selects date or ascending; any other value, or a missing key, selects the
    // defaults MaxDiff and descending.
    const TMyIniFile ini(FSettingsFileName);
    (ini.ReadInteger(Section, "SortBy", 0) == 1 ? SortByDate : SortByMaxDiff)->setChecked(true);
    (ini.ReadInteger(Section, "Sort", 0) == 1 ? SortAscending : SortDescending)->setChecked(true);
}

void TfrmSelTimeHist::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The list is refilled on every show, so it follows the stored sort. The first row becomes
    // current and is previewed. With an empty list the preview is cleared.
    FillList();
    if (TimeHistList->count() > 0)
        TimeHistList->setCurrentRow(0);
    ShowPreview();
}

void TfrmSelTimeHist::FillList()
{
    // Sorting the caller's vector means the caller sees the new order, and the index returned by
    // SelectedIndex refers to it.
    SortTimeHistStats(FStats, SortAscending->isChecked(), SortByDate->isChecked());
    TimeHistList->clear();
    for (const TTimeHistStat& entry : FStats)
        TimeHistList->addItem(TimeHistListLine(FSetup, entry));
}

void TfrmSelTimeHist::ShowPreview()
{
    const int row = TimeHistList->currentRow();
    if (row < 0 || row >= static_cast<int>(FStats.size())) {
        ShowTimeHistPreview(PreviewChart, nullptr);
        return;
    }
    // The wait cursor covers the download. An unset FFetch or a nonzero result code shows an empty
    // preview, and no message appears.
    const TWaitCursor busy;
    TTimeHistData data;
    const bool ok = FFetch && FFetch(FStats[row].Number, data) == 0;
    ShowTimeHistPreview(PreviewChart, ok ? &data : nullptr);
}

void TfrmSelTimeHist::done(int Result)
{
    const int row = TimeHistList->currentRow();
    // A current row alone is not enough: the current item can be unselected, for example after a
    // Ctrl-click.
    const bool selected = row >= 0 && row < static_cast<int>(FStats.size()) && TimeHistList->currentItem() &&
                          TimeHistList->currentItem()->isSelected();
    // OK without a selected line chooses nothing: it acts as Cancel.
    if (Result == QDialog::Accepted && !selected)
        Result = QDialog::Rejected;
    FSelected = Result == QDialog::Accepted ? row : -1;
    // The sort choices are saved on every close, whether OK or Cancel.
    TMyIniFile ini(FSettingsFileName);
    ini.WriteInteger(Section, "SortBy", SortByDate->isChecked() ? 1 : 0);
    ini.WriteInteger(Section, "Sort", SortAscending->isChecked() ? 1 : 0);
    QDialog::done(Result);
}
