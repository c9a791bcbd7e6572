/*
 * Shows live readings from a recorder over a TMonitorLink. Start runs a blocking loop that reads
 * the setup once, then repeats rounds until a stop is requested or a call fails, handling events
 * between rounds so the buttons and tabs respond. Each round first sends a pending DAC change,
 * then switches the analog input when the tab changed, then reads either the vibration sequence
 * with its chart and derived values or the single LVDT and bridge values. VibrationLabels and
 * BridgeLabel turn the raw words into shown text. An application idle handler enables Start only
 * while stopped and the link reports a ready device.
 */
#include "shell/recorder/frm_monitor_dlg.h"

#include "records/calibration.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"
#include "shell/idle_handler.h"
#include "shell/widgets/int_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

// Samples in one vibration sequence: the chart's point count and the length of both series
// vectors.
constexpr int SampleCount = 1024;

QString OneDecimal(double Value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(Value, 'f', 1);
}

// A value's label, "-" until the first reading, as a row of Form.
QLabel* ValueLabel(QWidget* Parent, QFormLayout& Form, const QString& Caption)
{
    auto* label = new QLabel(QStringLiteral("-"), Parent);
    label->setTextFormat(Qt::PlainText);  // the bridge's unit is the recorder's text
    Form.addRow(Caption, label);
    return label;
}

}  // namespace

TVibrationLabels VibrationLabels(std::uint16_t MinValue, std::uint16_t MaxValue, std::uint16_t Period,
                                 std::uint16_t ThirdAndWind, std::uint8_t WindLow, std::int8_t Temperature,
                                 std::uint8_t WindSensor)
{
    TVibrationLabels l;
    // Widened to int so hi - lo stays signed: lo 100 and hi 301 give Ampl 201 and DC 200, the
    // midpoint rounded down.
    const int lo = MinValue, hi = MaxValue;
    l.Min = QString::number(lo);
    l.Max = QString::number(hi);
    l.Amp = QString::number(hi - lo);
    l.DC = QString::number((hi + lo) / 2);
    // Frequency is 1024 over the period with one decimal, so a period of 512 gives "2.0"; a zero
    // period shows "-".
    l.Freq = Period > 0 ? OneDecimal(1024.0 / Period) : QStringLiteral("-");
    // ThirdAndWind packs the slow channel into its low 12 bits and the wind's high bits into its
    // top 4.
    l.Slow = QString::number(ThirdAndWind & 0x0FFF);
    // The top nibble divided by 16 lands on bits 8 to 11 above WindLow: ThirdAndWind 0x2123 with
    // WindLow 16 gives 0x200 + 16 = 528, and slow 0x123 = 291.
    const int wind = WindLow + (ThirdAndWind & 0xF000) / 16;
    if (WindSensor == 0)
        l.Wind = QStringLiteral("-");
    else
        l.Wind = OneDecimal(wind * (WindSensor == 1 ? 20.0 : 40.0) / 900.0);
    l.Temp = QString::number(Temperature);
    return l;
}

QString BridgeLabel(std::uint16_t BridgeRaw, std::uint16_t BridgeCorrected, const TRecorderSetup& Setup)
{
    // Points that make no line would read -1 for every value; the reading says why instead.
    if (!HasCalibrationLine(Setup))
        return QString::number(BridgeRaw) + QStringLiteral(" (no calibration: Kalib 1 and Kalib 3 make no line)");
    // Second-order calibration curve; the raw and the corrected reading both pass through it.
    const auto cal = [&](double x) { return Setup.CalibC2 * x * x + Setup.CalibC1 * x + Setup.CalibC0; };
    const QString unit = ShownText(FromCodePage(Setup.BridgeUnit.str()));
    return QString::number(BridgeRaw) + QStringLiteral(" (raw: ") + OneDecimal(cal(BridgeRaw)) + ' ' + unit +
           QStringLiteral(" , corr: ") + OneDecimal(cal(BridgeCorrected)) + ' ' + unit + ')';
}

TfrmMonitorAD::TfrmMonitorAD(TMonitorLink& Link, QWidget* Parent) : TLoopDialog(Parent), Link(Link)
{
    setWindowTitle(QStringLiteral("Monitor measurements"));
    resize(660, 351);
    // The time axis spans 500 ms: sample i sits at i·500/1023 ms, so sample 0 is at 0 ms and
    // sample 1023 at exactly 500 ms.
    TimeValues.resize(SampleCount);
    SampleValues.assign(SampleCount, 0.0);
    for (int i = 0; i < SampleCount; ++i)
        TimeValues[i] = i * 500.0 / 1023.0;

    MonitorPages = new QTabWidget(this);
    auto* vibration = new QWidget;
    VibrationChart = new QCustomPlot(vibration);
    VibrationChart->plotLayout()->insertRow(0);
    VibrationChart->plotLayout()->addElement(
        0, 0, new QCPTextElement(VibrationChart, QStringLiteral("Vibration sequence")));
    VibrationSeries = VibrationChart->addGraph();
    VibrationSeries->setPen(QPen(Qt::red));
    VibrationChart->xAxis->setLabel(QStringLiteral("Time [ms]"));
    VibrationChart->xAxis->setRange(0, 500);
    VibrationChart->yAxis->setLabel(QStringLiteral("Amplitude [Bits]"));
    VibrationChart->yAxis->setRange(0, 1024);
    // The chart starts as a flat line of zeros; true tells the plot the time keys are already
    // sorted.
    VibrationSeries->setData(QVector<double>(TimeValues.begin(), TimeValues.end()),
                     QVector<double>(SampleValues.begin(), SampleValues.end()), true);
    auto* values = new QFormLayout;
    lblMin = ValueLabel(vibration, *values, QStringLiteral("Min:"));
    lblMax = ValueLabel(vibration, *values, QStringLiteral("Max:"));
    lblAmp = ValueLabel(vibration, *values, QStringLiteral("Ampl:"));
    lblDC = ValueLabel(vibration, *values, QStringLiteral("DC:"));
    lblFreq = ValueLabel(vibration, *values, QStringLiteral("Freq:"));
    lblSlow = ValueLabel(vibration, *values, QStringLiteral("Slow:"));
    lblWind = ValueLabel(vibration, *values, QStringLiteral("Wind:"));
    lblTemp = ValueLabel(vibration, *values, QStringLiteral("Temp:"));
    auto* vibrationLayout = new QHBoxLayout(vibration);
    vibrationLayout->addWidget(VibrationChart, 1);
    vibrationLayout->addLayout(values);
    MonitorPages->addTab(vibration, QStringLiteral("&Vibration sequence"));

    auto* single = new QWidget;
    auto* singleLayout = new QFormLayout(single);
    lblLVDTAmp = ValueLabel(single, *singleLayout, QStringLiteral("LVDT amplitude:"));
    lblLVDTAbs = ValueLabel(single, *singleLayout, QStringLiteral("LVDT absolute:"));
    lblBridge = ValueLabel(single, *singleLayout, QStringLiteral("Bridge amplifier:"));
    MonitorPages->addTab(single, QStringLiteral("&Single measurements"));

    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    cbDACActive = new QCheckBox(QStringLiteral("DAC active"), this);
    // The DAC controls stay disabled until a run has read the recorder's DAC setup.
    cbDACActive->setEnabled(false);
    EditDACValue = new TIntEdit(this);
    EditDACValue->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnStart);
    bottom->addWidget(btnStop);
    bottom->addWidget(btnClose);
    bottom->addStretch();
    bottom->addWidget(cbDACActive);
    bottom->addWidget(new QLabel(QStringLiteral("Bit:"), this));
    bottom->addWidget(EditDACValue);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MonitorPages);
    layout->addLayout(bottom);

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(cbDACActive, &QCheckBox::clicked, this, [this] { DACSettingChangedClick(); });
    // A tab switch is only flagged; the next round tells the recorder which input to sample.
    connect(MonitorPages, &QTabWidget::currentChanged, this, [this] { PageChanged = true; });
}

TfrmMonitorAD::~TfrmMonitorAD()
{
    // The idle handler captures this, so it is removed before the dialog goes away.
    SetApplicationIdleHandler(nullptr);
}

void TfrmMonitorAD::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmMonitorAD::FormShow()
{
    // Each show starts stopped and flags the page, so the first round switches the analog input to
    // the shown tab.
    Running = false;
    btnStop->setEnabled(false);
    DACChanged = false;
    SetApplicationIdleHandler([this] { UpdateStartButton(); });
    PageChanged = true;
}

void TfrmMonitorAD::UpdateStartButton()
{
    // During a run the button is left as it is; btnStartClick ignores clicks then.
    if (Running)
        return;
    btnStart->setEnabled(Link.DeviceReady());
}

void TfrmMonitorAD::btnStartClick()
{
    if (Running)
        return;
    Run();
    // Run blocks until the loop ends, so this follows only after monitoring stopped.
    AcceptIfCloseRequested();
}

void TfrmMonitorAD::Run()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnStop->setEnabled(true);
    EditDACValue->setEnabled(true);
    cbDACActive->setEnabled(true);
    Running = true;
    // TEnd undoes the run state on every return from Run, the early failure included, so the wait
    // cursor is restored and the DAC controls disabled again.
    struct TEnd {
        TfrmMonitorAD& Form;
        ~TEnd()
        {
            QApplication::restoreOverrideCursor();
            Form.btnStop->setEnabled(false);
            Form.EditDACValue->setEnabled(false);
            Form.cbDACActive->setEnabled(false);
            Form.Running = false;
        }
    } end{*this};

    // r starts non-zero so the first attempt runs; up to five tries, with a 100 ms pause after
    // each failure.
    int r = 2;
    for (int attempt = 0; attempt < 5 && r != 0; ++attempt) {
        r = Link.GetConnection();
        if (r != 0)
            Link.Pause(100);
    }
    TRecorderSetup setup;
    if (r == 0)
        r = Link.GetSetup(setup);
    // A failure to connect or to read the setup is reported as code 2, whatever the link returned.
    if (r != 0) {
        if (ShowResultMessage)
            ShowResultMessage(2);
        return;
    }
    // The setup read here seeds the DAC controls and is the record each round updates and passes
    // to the link.
    cbDACActive->setChecked(setup.DACActive == 1);
    EditDACValue->SetValue(setup.DACValue);
    StopRequested = false;
    // A DAC change flagged before this point is dropped; only changes made during the run are
    // sent.
    DACChanged = false;
    do {
        r = Round(setup);
        if (r != 0) {
            // A failed round ends the loop after its code is shown.
            StopRequested = true;
            if (ShowResultMessage)
                ShowResultMessage(static_cast<std::uint16_t>(r));
        }
        // Events are handled between rounds, which is how Stop, tab switches and DAC edits reach
        // the loop while it runs.
        QApplication::processEvents();
    } while (!StopRequested);
}

int TfrmMonitorAD::Round(TRecorderSetup& Setup)
{
    int r = 0;
    // A pending DAC change goes out first, with the checkbox and edit copied into the run's setup;
    // on failure the flag stays set.
    if (DACChanged) {
        Setup.DACActive = cbDACActive->isChecked() ? 1 : 0;
        Setup.DACValue = static_cast<std::uint16_t>(EditDACValue->GetValue());
        r = Link.SetDACSetup(Setup);
        if (r == 0)
            DACChanged = false;
    }
    const bool vibration = MonitorPages->currentIndex() == 0;
    // The input switch waits until the DAC call succeeded; "0" selects the vibration input and "1"
    // the single measurements, and a failed switch leaves PageChanged set.
    if (PageChanged && r == 0) {
        r = Link.SwitchAnalog(vibration ? "0" : "1");
        if (r == 0)
            PageChanged = false;
    }
    if (vibration) {
        // On the vibration tab a failed DAC or switch call ends the round at once.
        if (r != 0)
            return r;
        std::uint16_t lo = 0, hi = 0, period = 0, third = 0;
        std::uint32_t unused = 0;
        std::uint8_t windLow = 0;
        std::int8_t temperature = 0;
        r = Link.GetMonitorData(lo, hi, period, unused, third, windLow, temperature);
        if (r != 0)
            return r;
        TTimeHistData data;
        // A failed time-history read leaves the chart as it was, yet the labels are still updated
        // from the monitor data and the error code is returned.
        r = Link.GetTimeHistory(data);
        if (r == 0) {
            for (int i = 0; i < SampleCount; ++i)
                SampleValues[i] = data.Samples[static_cast<std::size_t>(i)];
            VibrationSeries->setData(QVector<double>(TimeValues.begin(), TimeValues.end()),
                             QVector<double>(SampleValues.begin(), SampleValues.end()), true);
            VibrationChart->replot();
        }
        const TVibrationLabels l = VibrationLabels(lo, hi, period, third, windLow, temperature, Setup.WindSensor);
        lblMin->setText(l.Min);
        lblMax->setText(l.Max);
        lblAmp->setText(l.Amp);
        lblDC->setText(l.DC);
        lblFreq->setText(l.Freq);
        lblSlow->setText(l.Slow);
        lblWind->setText(l.Wind);
        lblTemp->setText(l.Temp);
        return r;
    }
    // On the single tab the readings are skipped after an earlier failure, but the pause below
    // still follows.
    if (r == 0) {
        std::uint16_t amplitude = 0, absolute = 0, corrected = 0, raw = 0;
        r = Link.GetSimpleMonitorData(amplitude, absolute, corrected, raw);
        if (r == 0) {
            lblLVDTAmp->setText(QString::number(amplitude));
            lblLVDTAbs->setText(QString::number(absolute));
            lblBridge->setText(BridgeLabel(raw, corrected, Setup));
        }
    }
    // Only the single-measurement path waits 500 ms per round; the vibration path returns before
    // reaching this.
    Link.Pause(500);
    return r;
}
