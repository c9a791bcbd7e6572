/*
 * Fills one TMatrixReportData with a recorder setup, a smooth count matrix, wind counts,
 * measurement totals and the project, device, matrix and layer rows. The rows are shaped for the
 * variant. A second function paints any report chart of that data into a paint device.
 * PaintSampleChart reads only the setup and the matrix and hands the finished plot to
 * DrawPlotForReport.
 */
#pragma once
// A season of field data from one recorder, with its project rows and charts drawn by QCustomPlot,
// for the report tests and the report benchmark.
#include "project/report/report_events.h"

#include <qcustomplot.h>

#include <QPaintDevice>

#include <cmath>

// The result differs by variant only in the device row and the layers.
inline TMatrixReportData SampleMatrixReportData(const TVariant& Variant)
{
    TMatrixReportData d;
    TRecorderSetup& s = d.Setup;
    s.SerialNumber = "KD31047";
    s.WindSensor = 1;
    s.Hysteresis = 31;
    s.CycleTimeBase = 15;
    s.CycleCount = 60;
    s.Duration = 10;
    s.TimeHistoryDuration = 20;
    s.TimeHistHyst = 240;
    s.NAmpli = 32;
    s.NFreq = 32;
    s.NWind = 8;
    s.MinAmpli = 12.5;
    s.MinFreq = 3;
    s.MinWind = 0.5;
    // Thirty-two amplitude bounds run from 25 to 800 in steps of 25, and frequency bounds from 7.5
    // to 147 in steps of 4.5.
    for (int k = 0; k < 32; ++k) {
        s.AmpliBounds[k] = 25.0 * (k + 1);  // µm in both programs' records
        s.FreqBounds[k] = 3 + 4.5 * (k + 1);
    }
    // Eight wind bounds run from 1.5 to 12.
    for (int k = 0; k < 8; ++k)
        s.WindBounds[k] = 1.5 * (k + 1);

    TMatrixData& x = d.Matrix;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            // Many small cycles around 20-40 Hz, few large ones.
            const double f = std::exp(-std::pow((j - 8) / 5.0, 2));
            // Column 8 peaks and falls off as a Gaussian of width 5 over the frequency columns.
            // Each amplitude row holds e^-0.45 of the row below. Row 0, column 8 holds 900000 and
            // row 1 holds 573865.
            x.Counts[i][j] = std::uint32_t(std::llround(900000.0 * f * std::exp(-0.45 * i)));
        }
    for (int k = 0; k < 8; ++k)
        x.WindCounts[k] = std::uint32_t(4000 * std::exp(-0.6 * k));
    x.NoOfMess = 35040;
    x.NoOfEntries = 28811;
    x.FirstMeas = 45352.4375;  // 2024-03-01 10:30
    x.LastMeas = 45717.6;      // 2025-03-01 14:24
    x.TotalDuration = 8764.2;
    x.YearFactor = 0.99952;
    x.NumOfCycles = 187654321;
    x.VibrationTime = 2143.6;
    x.AREA = 434.29;
    x.EI = 26543210;
    x.FACTOR = 0.4521;
    x.Leben = 37.4;
    x.F0 = 1.1547005;

    d.Project = {{"ID", 1}, {"NAME", "380 kV Nordhafen - Sued"}, {"LINE", "Line 4711, span 112-113"},
                 {"VOLT", "380 kV"}, {"LOCATION", "Elbe crossing, north bank"}, {"COMPANY", "Grid Services Nord"},
                 {"ENGINEER", "A. Feldmann"}, {"TERRAIN", "open, flat"}, {"DAMPER", "Stockbridge 4D"},
                 {"SPAN", 412},
                 {"REMARK", QString("Recorder mounted at the suspension clamp of the upper phase, sensor 89 mm "
                                    "from the clamp edge. Dampers installed before the measurement; the wind "
                                    "sensor sits on the tower top. Two data downloads by radio during the season.")}};
    d.Device = {{"ID", 7}, {"SERIALNO", "KD31047"}, {"DESC", "upper phase, tower 112"}, {"MODEL", "KD300"},
                {"Material", "Aluminium"}, {"DIST", 89.0}, {"A", 1.2}, {"B", 0.5}, {"Y", 2.0}, {"Z", 0.1},
                {"M", 4.0}, {"STRESS", 52.3}, {"TEMP", 10.0}, {"AREA", 434.29}, {"EI", 26543210.0},
                {"FACTOR", 0.4521}, {"DOUT", 3.45}, {"MAXBEND", 150.0},
                {"COMMENTS", QString("Battery changed on 12 June; clamp bolts checked.")}};
    if (Variant.IsQL2())  // the bundle of the subspan the recorder sits in, 4 m from the spacer
        d.Device = {{"ID", 7}, {"SERIALNO", "KD31047"}, {"DESC", "upper phase, tower 112"}, {"MODEL", "KD300"},
                    {"DIST", 4.0}, {"SUBSPAN", 50.0}, {"BUNDLE", 400.0}, {"FORCE", 20000.0}, {"WEIGHT", 1.5},
                    {"BUNDLETYP", "Quad bundle"}, {"COMMENTS", QString("Battery changed on 12 June; clamp bolts checked.")}};
    // BEGIN and END are the same moments that FirstMeas and LastMeas hold.
    d.MatrixRow = {{"ID", 3}, {"DESC", "Season 2024/25"}, {"BEGIN", QDateTime(QDate(2024, 3, 1), QTime(10, 30))},
                   {"END", QDateTime(QDate(2025, 3, 1), QTime(14, 24))}};
    // Only the older program gets layer rows: four of them, all with D 3.45.
    if (!Variant.IsQL2())
        d.Layers = {{{"N", 1}, {"D", 3.45}, {"Material", "Steel"}},
                    {{"N", 6}, {"D", 3.45}, {"Material", "Steel"}},
                    {{"N", 12}, {"D", 3.45}, {"Material", "Aluminium"}},
                    {{"N", 18}, {"D", 3.45}, {"Material", "Aluminium"}}};
    return d;
}

// Draws the chart the way a chart window would hand it to the report: a QCustomPlot drawn as vectors.
inline void PaintSampleChart(const TMatrixReportData& Data, TReportChart Chart, int Page, QPaintDevice& Device,
                             const QSizeF& Size)
{
    const TRecorderSetup& s = Data.Setup;
    const TMatrixData& x = Data.Matrix;
    QCustomPlot plot;
    QVector<double> keys, values;
    QString title, axis;
    // With ampli true it sums amplitude row k over all 32 frequency columns; otherwise it sums
    // frequency column k over all 32 amplitude rows.
    auto classSum = [&](bool ampli, int k) {
        double sum = 0;
        for (int o = 0; o < 32; ++o)
            sum += ampli ? x.Counts[k][o] : x.Counts[o][k];
        return sum;
    };
    switch (Chart) {
    case TReportChart::AmpliClassChart:
    case TReportChart::AccuAmplChart:
    case TReportChart::MaxAmpliChart: {
        double accumulated = 0;
        // Walking from the top class down makes accumulated hold class i plus every higher class,
        // while prepend keeps the keys ascending from 1 to 32. MaxAmpliChart draws the same values
        // as the class chart, only under another title.
        for (int i = 31; i >= 0; --i) {
            accumulated += classSum(true, i);
            keys.prepend(i + 1);
            values.prepend(Chart == TReportChart::AccuAmplChart ? accumulated : classSum(true, i));
        }
        title = Chart == TReportChart::AccuAmplChart ? "Accumulated amplitude cycles"
                : Chart == TReportChart::MaxAmpliChart ? "Maximum amplitude" : "Amplitude classes";
        axis = "Amplitude class";
        break;
    }
    case TReportChart::FreqClassChart:
        for (int j = 0; j < 32; ++j) {
            keys << j + 1;
            values << classSum(false, j);
        }
        title = "Frequency classes";
        axis = "Frequency class";
        break;
    // Every other chart, including time history, spectrum and the slow charts, is drawn as wind
    // classes. A page above 0 divides the counts by the page number, so pages differ: page 2
    // halves them.
    default:
        for (int k = 0; k < s.WindClassCount(); ++k) {
            keys << k + 1;
            values << x.WindCounts[k] * (Page > 0 ? 1.0 / Page : 1.0);
        }
        title = Page > 0 ? QString("Wind classes, page %1").arg(Page) : QString("Wind classes");
        axis = "Wind class";
        break;
    }
    // The bars are created on the plot's axes, so the plot owns and deletes them.
    auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setData(keys, values);
    bars->setWidth(0.8);
    bars->setPen(QPen(QColor(0x1f, 0x3b, 0x63)));
    bars->setBrush(QColor(0x8c, 0xb4, 0xe1));
    // The y axis is logarithmic with a log ticker. Its range is fixed at 1 to 1e7 after
    // rescaleAxes, so every chart shares one scale. The x range 0 to count + 1 leaves one class of
    // margin around bars at 1..n.
    plot.yAxis->setScaleType(QCPAxis::stLogarithmic);
    plot.yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    plot.xAxis->setLabel(axis);
    plot.yAxis->setLabel("Cycles");
    // The new empty row sits above the axis rect, and the title element fills it.
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(0, 0, new QCPTextElement(&plot, title, QFont("DejaVu Sans", 11, QFont::Bold)));
    plot.rescaleAxes();
    plot.xAxis->setRange(0, keys.size() + 1);
    plot.yAxis->setRange(1, 1e7);
    // The plot lives on the stack, so it is drawn into Device at the given size before the
    // function returns.
    DrawPlotForReport(plot, Device, Size);
}
