#pragma once
// MDI child showing one vibration time history over time ("&Vibration") and its amplitude spectrum
// ("&FFT"). It copies the records at creation and never changes them; only the spectrum is recomputed.
#include "project/charts/history_chart.h"
#include "project/charts/time_hist_calc.h"
#include "project/database/row_id.h"
#include "records/kddata.h"

#include <QWidget>

class QCustomPlot;
class QCPGraph;
class QPainter;
class QRectF;
class QTabWidget;

class TfrmChildTimeHist : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    // MeasNo is the ID of the stored timehist row the records came from.
    TfrmChildTimeHist(const TRecorderSetup& Setup, const TTimeHistData& Data, TRowId MeasNo,
                      QWidget* Parent = nullptr);

    // Spectrum of the curve into the spectrum chart; the weighting is Hamming whatever the main window offers.
    void CalcSpectrum();

    // Report pictures: the vibration chart, then the spectrum.
    int ReportPictureCount() const { return 2; }
    void DrawReportPicture(int Index, QPainter& Painter, const QRectF& Target);

    QCustomPlot* VibrationChart() const { return FVibrationChart.Plot; }
    QCustomPlot* SpectrumChart() const { return FSpectrumChart.Plot; }
    QTabWidget* PageControl() const { return FPageControl; }
    const TTimeHistCurve& Curve() const { return FCurve; }
    const std::vector<TSpectrumLine>& Spectrum() const { return FSpectrum; }
    const TRecorderSetup& RecorderSetup() const { return FSetup; }
    const TTimeHistData& TimeHistData() const { return FData; }
    TRowId MeasNo() const { return FMeasNo; }

private:
    void SetupCharts();

    TRecorderSetup FSetup;
    TTimeHistData FData;
    TRowId FMeasNo = 0;
    TTimeHistCurve FCurve;
    std::vector<TSpectrumLine> FSpectrum;
    QTabWidget* FPageControl = nullptr;
    THistoryChart FVibrationChart;
    THistoryChart FSpectrumChart;
    QCPGraph* FVibrationSeries = nullptr;
    QCPGraph* FSpectrumSeries = nullptr;
};
