#include "project/charts/history_chart.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>

#include <qcustomplot.h>

THistoryChart MakeHistoryChart(QWidget* Parent, const QString& Title)
{
    THistoryChart chart;
    chart.Plot = new QCustomPlot(Parent);
    QCustomPlot* plot = chart.Plot;
    plot->legend->setVisible(false);
    plot->setInteractions(QCP::Interactions());
    plot->setNoAntialiasingOnDrag(true);

    QFont titleFont = plot->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    chart.Title = new QCPTextElement(plot, Title, titleFont);
    chart.SubTitle = new QCPTextElement(plot, QString(), plot->font());
    chart.Footer = new QCPTextElement(plot, QString(), plot->font());
    chart.Footer->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);

    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, chart.Title);
    plot->plotLayout()->insertRow(1);
    plot->plotLayout()->addElement(1, 0, chart.SubTitle);
    plot->plotLayout()->addElement(3, 0, chart.Footer);
    plot->plotLayout()->setRowSpacing(0);
    return chart;
}

void SetChartMessage(THistoryChart& Chart, const QString& Text)
{
    // An item over the axis rect rather than a layout element, so the axes keep their place.
    auto* item = Chart.Plot->findChild<QCPItemText*>(QStringLiteral("ChartMessage"));
    if (!item && !Text.isEmpty()) {
        item = new QCPItemText(Chart.Plot);
        item->setObjectName(QStringLiteral("ChartMessage"));
        item->position->setType(QCPItemPosition::ptAxisRectRatio);
        item->position->setCoords(0.5, 0.5);
        item->setPositionAlignment(Qt::AlignCenter);
        item->setClipToAxisRect(false);
    }
    if (item) {
        item->setText(Text);
        item->setVisible(!Text.isEmpty());
    }
}

void DrawChart(QCustomPlot& Plot, QPainter& Painter, const QRectF& Target)
{
    // A picture replays scaled from its own resolution to the painter's, so the chart is laid out in
    // picture units: fonts and lines keep their size on printers and PDF writers.
    QPicture picture;
    QPaintDevice* device = Painter.device();
    const double scale = device ? double(picture.logicalDpiX()) / device->logicalDpiX() : 1.0;
    const int width = qMax(1, qRound(Target.width() * scale));
    const int height = qMax(1, qRound(Target.height() * scale));
    picture.setBoundingRect(QRect(0, 0, width, height));
    {
        QCPPainter painter(&picture);
        Plot.toPainter(&painter, width, height);
    }
    Painter.drawPicture(Target.topLeft(), picture);
}
