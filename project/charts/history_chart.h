#pragma once
// Chart frame shared by the history windows: a plot with title, subtitle and a left-aligned footer,
// no legend and no mouse interaction of its own, plus drawing a chart into any painter rectangle
// (report pages, PDF) as vector output.
#include <QString>

class QCustomPlot;
class QCPTextElement;
class QPainter;
class QRectF;
class QWidget;

struct THistoryChart {
    QCustomPlot* Plot = nullptr;
    QCPTextElement* Title = nullptr;
    QCPTextElement* SubTitle = nullptr;
    QCPTextElement* Footer = nullptr;
};

THistoryChart MakeHistoryChart(QWidget* Parent, const QString& Title);
// A note over the middle of the axis rect (empty text hides it), for charts with nothing to draw.
void SetChartMessage(THistoryChart& Chart, const QString& Text);

// Draws the chart as it currently stands into Target (painter units) as vector output.
void DrawChart(QCustomPlot& Plot, QPainter& Painter, const QRectF& Target);
