/*
 * Edits the measurement parameters of the record in Setup. FormShow runs on every show and copies
 * the record into three class grids, the lowest-value and filter edits, the begin and end pickers
 * and the duration lists. The Send button runs SendToRecorder, which writes the controls back
 * through btnOKClick and then closes through done, where FormCloseQuery refuses while the
 * time-history duration exceeds the measurement duration. Class cells are numbered from 1 and laid
 * out eight to a grid row after a caption column, and the same refusal text guards both cell
 * editing and the final read. Setup must be set before showing for anything to be loaded or
 * written.
 */
#include "shell/recorder/frm_meas_params_dlg.h"

#include "project/cell_editor.h"
#include "project/database/locale_numbers.h"
#include "project/database/whole_number_text.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"
#include "shell/recorder/send_cancel_buttons.h"
#include "shell/widgets/date_time_edits.h"
#include "shell/widgets/float_edit.h"
#include "shell/widgets/int_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The user's locale with grouping turned off, so 1234.5 is shown without a thousands separator.
QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Rounds to the nearest integer with halves away from zero (2.5 gives "3", -2.5 gives "-3") and
// prints without locale grouping.
QString WholeText(double Value)
{
    return QString::number(std::llround(Value));
}

QString OneDecimalText(double Value)
{
    return NumberLocale().toString(Value, 'f', 1);
}

// Why a class cell cannot hold Text; empty when it can (an empty cell ends the classes).
QString ClassCellRefusal(const QString& Text, bool Whole)
{
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    // Whole cells first try a plain base-10 int; text that is a whole number but does not fit an
    // int gets the range message, so "99999999999" is told the int bounds instead of being called
    // not an integer.
    if (Whole) {
        trimmed.toInt(&ok, 10);
        if (ok)
            return {};
        if (IsWholeNumberText(trimmed.toStdString()))
            return QString::fromStdString(OutOfRangeMessage(trimmed.toStdString(), std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
        return QStringLiteral("'%1' is not a valid integer value").arg(trimmed);
    }
    // Decimal cells accept whatever the locale parse accepts; the parsed value is discarded here.
    double value = 0;
    return LocaleTextToFloat(trimmed, value) ? QString() : NotAFloatMessage(trimmed);
}

// Whole: the cells take whole numbers, else decimal numbers in the user's locale.
QTableWidget* MakeGrid(QWidget* Parent, int Rows, bool Whole)
{
    // Column 0 carries these row captions and columns 1 to 8 hold classes, so a grid has room for
    // 8 × Rows classes; Rows may not exceed the four captions.
    static const char* const captions[] = {"  1- 8", "  9-16", " 17-24", " 25-32"};
    auto* grid = new QTableWidget(Rows, 9, Parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    for (int c = 0; c < 9; ++c)
        grid->setColumnWidth(c, 51);
    for (int r = 0; r < Rows; ++r) {
        auto* item = new QTableWidgetItem(QString::fromLatin1(captions[r]));
        // Only enabled: the caption cell can be neither selected nor edited.
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 0, item);
    }
    // The delegate uses the same kind and refusal as ReadClasses, so a value the cell editor lets
    // through also reads at Send.
    grid->setItemDelegate(new TCellInputDelegate(
        [Whole](const QModelIndex&) { return Whole ? TCellKind::WholeNumber : TCellKind::DecimalNumber; },
        [Whole](const QModelIndex&, const QString& Text) { return ClassCellRefusal(Text, Whole); }, grid));
    return grid;
}

// A page of class upper limits: the grid of bounds and the edit of the lowest value.
void AddClassPage(QTabWidget* Pages, const char* Caption, const char* Heading, const char* Unit, int Rows,
                  QTableWidget*& Grid, TFloatEdit*& MinEdit)
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    // Frequency and wind pages always take decimal cells; only the amplitude grid, built in the
    // constructor, is whole.
    Grid = MakeGrid(page, Rows, false);
    MinEdit = new TFloatEdit(page);
    layout->addWidget(new QLabel(QString::fromLatin1(Heading)), 0, 0, 1, 3);
    layout->addWidget(Grid, 1, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Lowest value:")), 2, 0);
    layout->addWidget(MinEdit, 2, 1);
    layout->addWidget(new QLabel(QString::fromLatin1(Unit)), 2, 2);
    Pages->addTab(page, QString::fromLatin1(Caption));
}

QComboBox* MakeList(QWidget* Parent, const QStringList& Items)
{
    auto* box = new QComboBox(Parent);
    box->addItems(Items);
    return box;
}

// Reads the filled class cells up to the first empty one. Whole: each cell a whole decimal number,
// else a decimal number in the locale's format. False (message shown) at a cell that is neither.
bool ReadClasses(const QTableWidget& Grid, int Capacity, bool Whole, double* Bounds, std::uint8_t& Count,
                 TUserPrompts& Prompts)
{
    // Values are staged here and copied out only once every cell passes, so a refused cell leaves
    // Bounds and Count untouched; Capacity must not exceed MaxAmpliClasses, the size of this
    // array.
    std::array<double, MaxAmpliClasses> read{};
    int n = 0;
    for (; n < Capacity; ++n) {
        const QString text = TfrmSetupParas::ClassCell(Grid, n + 1).trimmed();
        // The first empty cell ends the list: with cells 1, 2 and 4 filled, Count becomes 2 and
        // cell 4 is ignored.
        if (text.isEmpty())
            break;
        if (const QString refusal = ClassCellRefusal(text, Whole); !refusal.isEmpty()) {
            // Only the conversion error's message, as the application shows an exception.
            Prompts.Error(refusal);
            return false;
        }
        if (Whole)
            read[n] = text.toInt();
        else
            LocaleTextToFloat(text, read[n]);
    }
    for (int i = 0; i < n; ++i)
        Bounds[i] = read[i];
    Count = static_cast<std::uint8_t>(n);
    return true;
}

}  // namespace

// The values are the cycle time in 15-second steps (20 is 5 min, 240 is 1 h); an unknown value
// falls back to position 4, "15 min".
int CycleCountIndex(std::uint16_t CycleCount)
{
    for (std::size_t i = 0; i < CycleCountValues.size(); ++i)
        if (CycleCountValues[i] == CycleCount)
            return static_cast<int>(i);
    return 4;
}

int DurationIndex(std::uint8_t Duration)
{
    // Durations 1 to 10 seconds map to positions 0 to 9 (3 gives 2); 0 or anything above 10 gives
    // -1.
    return Duration >= 1 && Duration <= 10 ? Duration - 1 : -1;
}

int HistDurationIndex(std::uint8_t TimeHistoryDuration, const TSetupParasStyle& Style)
{
    const auto& items = Style.HistDurations;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Code == TimeHistoryDuration)
            return static_cast<int>(i);
    // An unlisted code shows position 0 when the style asks for it or when it lies below the first
    // code, else -1; the list must not be empty, as front() is read.
    return Style.UnlistedShowsFirst || TimeHistoryDuration < items.front().Code ? 0 : -1;
}

bool DurationsFit(int DurationIndex, int HistDurationIndex, const TSetupParasStyle& Style)
{
    // A stored time-history duration the list does not hold is checked as the longest it offers.
    const auto& items = Style.HistDurations;
    // Example: measurement position 2 (3 s) allows 6 half-seconds, so a time-history code of 6
    // fits and 8 does not; with no measurement selection (-1) the limit is 0.
    const int halfSeconds = HistDurationIndex >= 0 && HistDurationIndex < static_cast<int>(items.size())
                                ? items[static_cast<std::size_t>(HistDurationIndex)].Code
                                : items.back().Code;
    return halfSeconds <= 2 * (DurationIndex + 1);
}

QString TfrmSetupParas::ClassCell(const QTableWidget& Grid, int Number)
{
    // Class Number sits at row (Number-1)/8, column (Number-1)%8+1, so class 9 is row 1, column 1;
    // a cell never filled, or a position outside the grid, yields an empty string.
    const QTableWidgetItem* item = Grid.item((Number - 1) / 8, (Number - 1) % 8 + 1);
    return item ? item->text() : QString();
}

void TfrmSetupParas::SetClassCell(QTableWidget& Grid, int Number, const QString& Text)
{
    const int row = (Number - 1) / 8, column = (Number - 1) % 8 + 1;
    // FormShow writes every class position into grids that may have fewer rows; positions past the
    // last row are dropped, such as classes 9 and up in the one-row wind grid.
    if (row >= Grid.rowCount())
        return;
    // Class cells start without items, so the first write creates one.
    if (QTableWidgetItem* item = Grid.item(row, column))
        item->setText(Text);
    else
        Grid.setItem(row, column, new QTableWidgetItem(Text));
}

TfrmSetupParas::TfrmSetupParas(QWidget* Parent, TUserPrompts* Prompts) : QDialog(Parent), Prompts(Prompts)
{
    // Without the caller's prompts the dialog owns a Qt-backed one, so Prompts points somewhere
    // after construction.
    if (!this->Prompts) {
        OwnPrompts = std::make_unique<TQtUserPrompts>(this);
        this->Prompts = OwnPrompts.get();
    }
    setWindowTitle(QStringLiteral("Setup Parameters"));
    resize(634, 370);
    PageControl = new QTabWidget(this);

    auto* ampliPage = new QWidget;
    auto* ampli = new QGridLayout(ampliPage);
    lblAmpliCaption = new QLabel(ampliPage);
    AmpliGrid = MakeGrid(ampliPage, 4, true);
    EditMinAmpli = new TFloatEdit(ampliPage);
    lblMinAmpliUnit = new QLabel(ampliPage);
    EditHysteresis = new TIntEdit(ampliPage);
    lblHysteresisUnit = new QLabel(ampliPage);
    EditTimeHistHyst = new TIntEdit(ampliPage);
    lblTimeHistHystUnit = new QLabel(ampliPage);
    // They name the bridge's unit, which is the recorder's text.
    for (QLabel* label : {lblAmpliCaption, lblMinAmpliUnit, lblHysteresisUnit, lblTimeHistHystUnit})
        label->setTextFormat(Qt::PlainText);
    ampli->addWidget(lblAmpliCaption, 0, 0, 1, 3);
    ampli->addWidget(AmpliGrid, 1, 0, 1, 3);
    ampli->addWidget(new QLabel(QStringLiteral("Lowest value:")), 2, 0);
    ampli->addWidget(EditMinAmpli, 2, 1);
    ampli->addWidget(lblMinAmpliUnit, 2, 2);
    ampli->addWidget(new QLabel(QStringLiteral("Amplitude filter value:")), 3, 0);
    ampli->addWidget(EditHysteresis, 3, 1);
    ampli->addWidget(lblHysteresisUnit, 3, 2);
    ampli->addWidget(new QLabel(QStringLiteral("Time history trigger value:")), 4, 0);
    ampli->addWidget(EditTimeHistHyst, 4, 1);
    ampli->addWidget(lblTimeHistHystUnit, 4, 2);
    PageControl->addTab(ampliPage, QStringLiteral("&Amplitude classes"));

    AddClassPage(PageControl, "&Frequency classes", "Upper limits of frequency class ranges [Hz]", "[Hz]", 4,
                 FreqGrid, EditMinFreq);
    AddClassPage(PageControl, "&Wind classes", "Upper limits of wind class ranges [m/s]", "[m/s]", 1, WindGrid,
                 EditMinWInd);

    auto* timePage = new QWidget;
    auto* times = new QGridLayout(timePage);
    BeginDate = new QDateEdit(timePage);
    BeginDate->setCalendarPopup(true);
    BeginTime = new QTimeEdit(timePage);
    EndDate = new QDateEdit(timePage);
    EndDate->setCalendarPopup(true);
    EndTime = new QTimeEdit(timePage);
    // The 12/24-hour display set here is set again from the locale in FormShow.
    SetHourDisplay(*BeginTime, true);
    SetHourDisplay(*EndTime, true);
    SetDateDisplay(*BeginDate);
    SetDateDisplay(*EndDate);
    const auto group = [&](const char* Title, QDateEdit* Date, QTimeEdit* Time) {
        auto* box = new QGroupBox(QString::fromLatin1(Title), timePage);
        auto* l = new QGridLayout(box);
        l->addWidget(new QLabel(QStringLiteral("Date:")), 0, 0);
        l->addWidget(Date, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Time:")), 1, 0);
        l->addWidget(Time, 1, 1);
        return box;
    };
    times->addWidget(group("Measurement begin", BeginDate, BeginTime), 0, 0);
    times->addWidget(group("Measurement end", EndDate, EndTime), 0, 1);
    cbCycleCount = MakeList(timePage, {QStringLiteral("15 sec"), QStringLiteral("30 sec"), QStringLiteral("1 min"),
                                       QStringLiteral("5 min"), QStringLiteral("15 min"), QStringLiteral("30 min"),
                                       QStringLiteral("1 h")});
    QStringList durations, histDurations;
    for (int s = 1; s <= 10; ++s)
        durations << QStringLiteral("%1 sec").arg(s);
    // The time-history list is filled from the variant at construction; btnOKClick,
    // HistDurationIndex and DurationsFit read the current variant again, so its positions must
    // stay the same.
    for (const THistDurationItem& item : CurrentVariant().SetupParas.HistDurations)
        histDurations << QString::fromStdString(item.Text);
    cbDuration = MakeList(timePage, durations);
    cbHistDuration = MakeList(timePage, histDurations);
    times->addWidget(new QLabel(QStringLiteral("Measurement cycle time:")), 1, 0);
    times->addWidget(cbCycleCount, 1, 1);
    times->addWidget(new QLabel(QStringLiteral("Measurement duration:")), 2, 0);
    times->addWidget(cbDuration, 2, 1);
    times->addWidget(new QLabel(QStringLiteral("Time history  duration:")), 3, 0);
    times->addWidget(cbHistDuration, 3, 1);
    PageControl->addTab(timePage, QStringLiteral("&Date/time"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    // The OK button sends, writing the record and then asking to close; Cancel closes without
    // sending.
    const TDialogButtons buttons = AddDialogButtonRow(this, layout, SendCancelButtons());
    connect(buttons.Ok, &QPushButton::clicked, this, [this] { SendToRecorder(); });
    connect(buttons.Cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmSetupParas::~TfrmSetupParas() = default;

void TfrmSetupParas::showEvent(QShowEvent* Event)
{
    // Reloaded on every show, so a dialog reused for another record shows its values.
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmSetupParas::FormShow()
{
    // The hour format follows the locale even when no record is attached.
    const bool h24 = LocaleUses24Hours();
    SetHourDisplay(*BeginTime, h24);
    SetHourDisplay(*EndTime, h24);
    if (!Setup)
        return;
    const TRecorderSetup& s = *Setup;
    cbDuration->setCurrentIndex(DurationIndex(s.Duration));
    cbHistDuration->setCurrentIndex(HistDurationIndex(s.TimeHistoryDuration));
    EditMinAmpli->setText(WholeText(s.MinAmpli));
    const TSetupParasStyle& style = CurrentVariant().SetupParas;
    // Frequencies get one decimal only when the variant asks for decimals; otherwise 12.5 shows as
    // "13" through WholeText's rounding.
    const auto freqText = [&style](double Value) {
        return style.FreqDecimals > 0 ? OneDecimalText(Value) : WholeText(Value);
    };
    EditMinFreq->setText(freqText(s.MinFreq));
    EditMinWInd->setText(OneDecimalText(s.MinWind));
    EditHysteresis->SetValue(s.Hysteresis);
    cbCycleCount->setCurrentIndex(CycleCountIndex(s.CycleCount));
    ShowDateTime(*BeginDate, *BeginTime, s.BeginTime, false);
    ShowDateTime(*EndDate, *EndTime, s.EndTime, false);
    EditTimeHistHyst->SetValue(s.TimeHistHyst);
    // Cells past the record's class count are cleared, so a shorter list does not keep bounds from
    // an earlier show.
    for (int n = 1; n <= MaxAmpliClasses; ++n)
        SetClassCell(*AmpliGrid, n, n <= s.AmpliClassCount() ? WholeText(s.AmpliBounds[n - 1]) : QString());
    for (int n = 1; n <= MaxFreqClasses; ++n)
        SetClassCell(*FreqGrid, n, n <= s.FreqClassCount() ? freqText(s.FreqBounds[n - 1]) : QString());
    for (int n = 1; n <= MaxWindClasses; ++n)
        SetClassCell(*WindGrid, n, n <= s.WindClassCount() ? OneDecimalText(s.WindBounds[n - 1]) : QString());
    // With fast channel 4 the amplitude comes from the bridge, so the record's own unit text,
    // converted from its code page, labels it; other channels use the variant's unit.
    const QString unit = s.FastChannel == 4 ? ShownText(FromCodePage(s.BridgeUnit.str()))
                                            : QString::fromStdString(style.AmpliUnit);
    lblAmpliCaption->setText(QStringLiteral("Upper limits of amplitude classes (p-p) [") + unit + ']');
    for (QLabel* label : {lblMinAmpliUnit, lblHysteresisUnit, lblTimeHistHystUnit})
        label->setText('[' + unit + ']');
}

bool TfrmSetupParas::btnOKClick()
{
    // Marks the close as a send so FormCloseQuery checks the durations; it stays set even without
    // a record or when a cell is refused.
    SendRequested = true;
    if (!Setup)
        return true;
    TRecorderSetup& s = *Setup;
    // An edit pair that yields no date-time leaves the record's value as it was.
    if (const auto begin = EditedDateTime(*BeginDate, *BeginTime))
        s.BeginTime = *begin;
    if (const auto end = EditedDateTime(*EndDate, *EndTime))
        s.EndTime = *end;
    s.TimeHistHyst = static_cast<std::uint8_t>(EditTimeHistHyst->GetValue());
    // Positions 0 to 9 store 1 to 10 seconds, the inverse of DurationIndex.
    s.Duration = static_cast<std::uint8_t>(cbDuration->currentIndex() + 1);
    const auto& histDurations = CurrentVariant().SetupParas.HistDurations;
    // Only a real selection is written; with none, the record keeps its code.
    if (const int h = cbHistDuration->currentIndex(); h >= 0 && h < static_cast<int>(histDurations.size()))
        s.TimeHistoryDuration = histDurations[static_cast<std::size_t>(h)].Code;
    s.MinAmpli = EditMinAmpli->GetValue();
    s.MinFreq = EditMinFreq->GetValue();
    s.MinWind = EditMinWInd->GetValue();
    s.Hysteresis = static_cast<std::uint8_t>(EditHysteresis->GetValue());
    if (cbCycleCount->currentIndex() >= 0)
        s.CycleCount = CycleCountValues[static_cast<std::size_t>(cbCycleCount->currentIndex())];
    bool handedIn = true;
    // The call comes before && so each grid's open editor is committed even after an earlier one
    // failed.
    for (QTableWidget* grid : {AmpliGrid, FreqGrid, WindGrid})
        handedIn = CommitOpenEditor(*grid) && handedIn;
    // Grids are read amplitude, frequency, wind and stop at the first refused one; the fields
    // written above and any grids read before it stay in the record when false comes back.
    return handedIn && ReadClasses(*AmpliGrid, MaxAmpliClasses, true, s.AmpliBounds.data(), s.NAmpli, *Prompts) &&
           ReadClasses(*FreqGrid, MaxFreqClasses, false, s.FreqBounds.data(), s.NFreq, *Prompts) &&
           ReadClasses(*WindGrid, MaxWindClasses, false, s.WindBounds.data(), s.NWind, *Prompts);
}

void TfrmSetupParas::btnCancelClick()
{
    // Clearing the send flag lets done close without the duration check.
    SendRequested = false;
    reject();
}

bool TfrmSetupParas::FormCloseQuery()
{
    if (!SendRequested)
        return true;
    // The lists' current positions are checked, not the record, so what is on screen decides.
    if (DurationsFit(cbDuration->currentIndex(), cbHistDuration->currentIndex()))
        return true;
    Prompts->Warning(QStringLiteral("Time-History duration cannot be longer than the measurement duration."));
    return false;
}

void TfrmSetupParas::SendToRecorder()
{
    // A refused class cell keeps the dialog open with its message shown; otherwise accept goes
    // through done and can still be refused by the duration check, with the record already
    // written.
    if (btnOKClick())
        accept();
}

void TfrmSetupParas::done(int Result)
{
    // Send, Cancel and Escape all arrive here through accept or reject, so the duration check
    // guards each of them.
    if (FormCloseQuery())
        QDialog::done(Result);
}
