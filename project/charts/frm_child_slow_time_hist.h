#pragma once
// MDI child showing one wind/temperature history: wind, temperature and the optional third channel,
// each on its own tab as a stepped line, paged by day or by week with a page navigator. Dragging from
// upper left to lower right zooms, dragging back unzooms.
#include "project/charts/history_chart.h"
#include "project/charts/slow_time_hist_paging.h"
#include "project/database/row_id.h"
#include "records/kddata.h"

#include <QPoint>
#include <QWidget>

#include <array>

class QCPGraph;
class QCustomPlot;
class QLabel;
class QPainter;
class QRadioButton;
class QRectF;
class QTabWidget;
class QToolButton;

class TfrmChildSlowTimeHist : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    // MeasNo is the ID of the stored slowtimehist row the records came from.
    TfrmChildSlowTimeHist(const TRecorderSetup& Setup, const TSlowTimeHists& Entries, TRowId MeasNo,
                          QWidget* Parent = nullptr);

    static constexpr int ChartCount = 3;  // 0 wind, 1 temperature, 2 third channel

    // Rebuilds the three series for the chosen range; every chart goes back to its first page.
    void FillCharts();
    void UpdatePageLabel();
    // 0 while the "Wind" tab is active, 1 for "Temperature", 2 otherwise.
    int ActivePageIndex() const;

    TPageRange Range() const { return FRange; }
    void SetRange(TPageRange Range);

    int Page(int Chart) const { return FCharts[Chart].Page; }
    int PageCount(int Chart) const;
    void SetPage(int Chart, int Page);
    bool IsZoomed(int Chart) const { return FCharts[Chart].Zoomed; }
    // Zoom the chart to a rectangle of key (seconds since 1970) and value coordinates, and back.
    void ZoomTo(int Chart, double KeyFrom, double KeyTo, double ValueFrom, double ValueTo);
    void UndoZoom(int Chart);

    // Report pictures of the visible tab's chart: its zoomed view once, otherwise one per page.
    // Drawing a page leaves the chart on the page it showed before.
    int ReportPictureCount() const;
    void DrawReportPicture(int Index, QPainter& Painter, const QRectF& Target);

    const TSlowHistCharts& Series() const { return FSeries; }
    QCustomPlot* Chart(int Index) const { return FCharts[Index].Frame.Plot; }
    QTabWidget* PageControl() const { return FPageControl; }
    QLabel* PageLabel() const { return FPageLabel; }
    QLabel* ZoomLabel() const { return FZoomLabel; }
    TRowId MeasNo() const { return FMeasNo; }

private:
    struct TChartState {
        THistoryChart Frame;
        QCPGraph* Graph = nullptr;
        const TSlowHistSeries* Points = nullptr;
        int Page = 1;
        bool Zoomed = false;
        double ValueMin = 0, ValueMax = 0;  // the fixed value axis a zoom returns to
        QPoint PressPos;
    };

    void BuildChart(int Index, const QString& Title, const QString& AxisTitle, double Min, double Max);
    void ShowPage(int Chart);
    void NavigatorClicked(int Step);  // -2 first, -1 previous, 1 next, 2 last
    void SelectionDone(int Chart, const QRect& Rect, const QPoint& Release);
    int AttachedChart() const { return ActivePageIndex(); }
    void UpdateNavigator();

    TRecorderSetup FSetup;
    TSlowTimeHists FEntries;
    TRowId FMeasNo = 0;
    TPageRange FRange = TPageRange::Day;
    TSlowHistCharts FSeries;
    std::array<TChartState, ChartCount> FCharts;
    QTabWidget* FPageControl = nullptr;
    QToolButton* FFirst = nullptr;
    QToolButton* FPrior = nullptr;
    QToolButton* FNext = nullptr;
    QToolButton* FLast = nullptr;
    QRadioButton* FDay = nullptr;
    QRadioButton* FWeek = nullptr;
    QLabel* FPageLabel = nullptr;
    QLabel* FZoomLabel = nullptr;
};
