/*
 * Builds the window's two tabbed charts and fills them. The constructor creates both plots, each
 * with one red line. SetupCharts writes the shared footer, subtitle and amplitude label, then
 * draws the computed curve against a millisecond axis. CalcSpectrum turns that same curve into
 * spectrum lines, so it reads FCurve and must run after SetupCharts has set it; the constructor
 * keeps that order. Report pictures reuse DrawChart on whichever plot the index names.
 */
#include "project/charts/frm_child_time_hist.h"

#include "records/date_time_text.h"
#include "variant/variant.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

namespace {

// Adaptive sampling is switched off so QCustomPlot draws every data point rather than a reduced
// set.
QCPGraph* RedLine(QCustomPlot* Plot)
{
    QCPGraph* graph = Plot->addGraph();
    graph->setPen(QPen(Qt::red));
    graph->setAdaptiveSampling(false);
    return graph;
}

}  // namespace

TfrmChildTimeHist::TfrmChildTimeHist(const TRecorderSetup& Setup, const TTimeHistData& Data, TRowId MeasNo,
                                     QWidget* Parent)
    : QWidget(Parent), FSetup(Setup), FData(Data), FMeasNo(MeasNo)
{
    setWindowTitle(ChartWindowCaption(FSetup, FMeasNo));

    FPageControl = new QTabWidget(this);
    FPageControl->setTabPosition(QTabWidget::South);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPageControl);

    FVibrationChart = MakeHistoryChart(FPageControl, QStringLiteral("Vibration"));
    FSpectrumChart = MakeHistoryChart(FPageControl, QStringLiteral("FFT"));
    FPageControl->addTab(FVibrationChart.Plot, QStringLiteral("&Vibration"));
    FPageControl->addTab(FSpectrumChart.Plot, QStringLiteral("&FFT"));
    FVibrationSeries = RedLine(FVibrationChart.Plot);
    FSpectrumSeries = RedLine(FSpectrumChart.Plot);

    SetupCharts();
    CalcSpectrum();
}

void TfrmChildTimeHist::SetupCharts()
{
    const QString footer = RecorderNoText(FSetup) + '\n' + TimeHistMeasText(FSetup, FData, FMeasNo);
    const QString when = DateTimeTextOmittingMidnight(FData.DateTime);
    const QString unit = TimeHistUnitSuffix(FSetup);
    // Both charts get the same footer, subtitle and amplitude unit; only their x labels and ranges
    // differ below.
    for (THistoryChart* chart : {&FVibrationChart, &FSpectrumChart}) {
        chart->Footer->setText(footer);
        chart->SubTitle->setText(when);
        chart->Plot->yAxis->setLabel(QStringLiteral("Amplitude") + unit);
    }

    QCustomPlot* vibration = FVibrationChart.Plot;
    vibration->xAxis->setLabel(QStringLiteral("Time [ms]"));
    const TAxisRange range = TimeHistAmplitudeRange(FSetup);
    vibration->yAxis->setRange(range.Min, range.Max);

    QCustomPlot* spectrum = FSpectrumChart.Plot;
    spectrum->xAxis->setLabel(QStringLiteral("Frequency [Hz]"));
    spectrum->xAxis->setRange(0, TimeHistSpectrumMaxFreq(FSetup, CurrentVariant()));

    FCurve = CalcTimeHistCurve(FSetup, FData);
    if (FCurve.Amplitude.empty()) {
        // Without a duration there is no time axis and no line spacing to draw against.
        vibration->xAxis->setRange(0, 1);
        const QString text = QStringLiteral("The time history has no duration.");
        SetChartMessage(FVibrationChart, text);
        SetChartMessage(FSpectrumChart, text);
        FVibrationSeries->data()->clear();
    } else {
        vibration->xAxis->setRange(0, TimeHistDurationMs(FSetup));
        // The final true declares the keys already sorted, so QCustomPlot does not sort them
        // again.
        FVibrationSeries->setData(QVector<double>(FCurve.TimeMs.begin(), FCurve.TimeMs.end()),
                          QVector<double>(FCurve.Amplitude.begin(), FCurve.Amplitude.end()), true);
    }
    vibration->replot(QCustomPlot::rpQueuedReplot);
}

void TfrmChildTimeHist::CalcSpectrum()
{
    // The leading :: calls the free function of that name, not this member, which would recurse.
    FSpectrum = ::CalcSpectrum(FCurve.Amplitude, TimeHistSampleInterval(FSetup));
    QVector<QCPGraphData> points;
    points.reserve(qsizetype(FSpectrum.size()));
    // top starts at 0, so with no lines or only non-positive amplitudes the value axis falls back
    // to 0..1.
    double top = 0;
    for (const TSpectrumLine& line : FSpectrum) {
        points.append(QCPGraphData(line.Frequency, line.Amplitude));
        top = std::max(top, line.Amplitude);
    }
    FSpectrumSeries->data()->set(points, true);
    // Minimum fixed at 0, maximum following the lines.
    FSpectrumChart.Plot->yAxis->setRange(0, top > 0 ? top * 1.05 : 1.0);
    FSpectrumChart.Plot->replot(QCustomPlot::rpQueuedReplot);
}

void TfrmChildTimeHist::DrawReportPicture(int Index, QPainter& Painter, const QRectF& Target)
{
    // Index 0 is the vibration chart and 1 the spectrum; any other index draws nothing.
    if (Index == 0)
        DrawChart(*FVibrationChart.Plot, Painter, Target);
    else if (Index == 1)
        DrawChart(*FSpectrumChart.Plot, Painter, Target);
}

QSize TfrmChildTimeHist::sizeHint() const
{
    return ChartWindowSize();
}
