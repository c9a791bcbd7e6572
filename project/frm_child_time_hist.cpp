#include "project/frm_child_time_hist.h"

#include "variant/variant.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

namespace {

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

    FChart1 = MakeHistoryChart(FPageControl, QStringLiteral("Vibration"));
    FChart2 = MakeHistoryChart(FPageControl, QStringLiteral("FFT"));
    FPageControl->addTab(FChart1.Plot, QStringLiteral("&Vibration"));
    FPageControl->addTab(FChart2.Plot, QStringLiteral("&FFT"));
    FSeries1 = RedLine(FChart1.Plot);
    FLineSeries1 = RedLine(FChart2.Plot);

    SetupCharts();
    CalcSpectrum();
}

void TfrmChildTimeHist::SetupCharts()
{
    const QString footer = RecorderNoText(FSetup) + '\n' + TimeHistMeasText(FSetup, FData, FMeasNo);
    const QString when = DateTimeText(FData.DateTime);
    const QString unit = TimeHistUnitSuffix(FSetup);
    for (THistoryChart* chart : {&FChart1, &FChart2}) {
        chart->Footer->setText(footer);
        chart->SubTitle->setText(when);
        chart->Plot->yAxis->setLabel(QStringLiteral("Amplitude") + unit);
    }

    QCustomPlot* chart1 = FChart1.Plot;
    chart1->xAxis->setLabel(QStringLiteral("Time [ms]"));
    const TAxisRange range = TimeHistAmplitudeRange(FSetup);
    chart1->yAxis->setRange(range.Min, range.Max);

    QCustomPlot* chart2 = FChart2.Plot;
    chart2->xAxis->setLabel(QStringLiteral("Frequency [Hz]"));
    chart2->xAxis->setRange(0, TimeHistSpectrumMaxFreq(FSetup, CurrentVariant()));

    FCurve = CalcTimeHistCurve(FSetup, FData);
    if (FCurve.Amplitude.empty()) {
        // Without a duration there is no time axis and no line spacing to draw against.
        chart1->xAxis->setRange(0, 1);
        const QString text = QStringLiteral("The time history has no duration.");
        SetChartMessage(FChart1, text);
        SetChartMessage(FChart2, text);
        FSeries1->data()->clear();
    } else {
        chart1->xAxis->setRange(0, TimeHistDurationMs(FSetup));
        FSeries1->setData(QVector<double>(FCurve.TimeMs.begin(), FCurve.TimeMs.end()),
                          QVector<double>(FCurve.Amplitude.begin(), FCurve.Amplitude.end()), true);
    }
    chart1->replot(QCustomPlot::rpQueuedReplot);
}

void TfrmChildTimeHist::CalcSpectrum()
{
    FSpectrum = ::CalcSpectrum(FCurve.Amplitude, TimeHistSampleInterval(FSetup));
    QVector<QCPGraphData> points;
    points.reserve(qsizetype(FSpectrum.size()));
    double top = 0;
    for (const TSpectrumLine& line : FSpectrum) {
        points.append(QCPGraphData(line.Frequency, line.Amplitude));
        top = std::max(top, line.Amplitude);
    }
    FLineSeries1->data()->set(points, true);
    // Minimum fixed at 0, maximum following the lines.
    FChart2.Plot->yAxis->setRange(0, top > 0 ? top * 1.05 : 1.0);
    FChart2.Plot->replot(QCustomPlot::rpQueuedReplot);
}

void TfrmChildTimeHist::DrawReportPicture(int Index, QPainter& Painter, const QRectF& Target)
{
    if (Index == 0)
        DrawChart(*FChart1.Plot, Painter, Target);
    else if (Index == 1)
        DrawChart(*FChart2.Plot, Painter, Target);
}

QSize TfrmChildTimeHist::sizeHint() const
{
    return ChartWindowSize();
}
