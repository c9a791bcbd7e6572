#include "project/dialogs/time_hist_preview.h"

#include <qcustomplot.h>

QCustomPlot* MakeTimeHistPreviewChart(QWidget* Parent)
{
    auto* chart = new QCustomPlot(Parent);
    chart->xAxis->setRange(0, 1024);
    chart->yAxis->setRange(0, 1024);
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(512);
    chart->yAxis->setTicker(ticker);
    chart->yAxis->grid()->setSubGridVisible(true);
    chart->xAxis->setTickLabels(false);
    chart->yAxis->setTickLabels(false);
    chart->addGraph()->setPen(QPen(Qt::red));
    chart->setMinimumHeight(150);
    return chart;
}

void ShowTimeHistPreview(QCustomPlot* Chart, const TTimeHistData* TimeHist)
{
    QCPGraph* graph = Chart->graph(0);
    graph->data()->clear();
    if (TimeHist) {
        QVector<double> x(TimeHistSampleCount), y(TimeHistSampleCount);
        for (int i = 0; i < TimeHistSampleCount; ++i) {
            x[i] = i;
            y[i] = TimeHist->Samples[i];
        }
        graph->setData(x, y, true);
    }
    Chart->replot();
}
