/*
 * Shows a measurement's slow-channel history as three paged step charts (wind, temperature and a
 * third channel set by the recorder setup), with a navigator row below the tabs. FillCharts
 * computes the series for the chosen Day or Week range and resets every chart to page 1, unzoomed.
 * ShowPage loads one page into a chart and fits the key axis to it. A drag to the lower right
 * zooms a chart and any other drag unzooms it. The report calls draw either the zoomed view or
 * each page in turn, then restore the page on screen.
 */
#include "project/charts/frm_child_slow_time_hist.h"

#include "platform/screen/tab_shown.h"
#include "project/charts/date_axis_ticker.h"
#include "project/charts/time_hist_calc.h"
#include "records/code_page_text.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

const QString ZoomHint = QStringLiteral("Drag mouse from upper left to lower right to zoom");
const QString UnzoomHint = QStringLiteral("Drag mouse from upper right to lower left to unzoom");

// Chart keys are seconds since 1970-01-01 read as UTC, so recorder times show as recorded.
double Key(TDateTime Value)
{
    // A time UnixMSecsOf cannot convert gives NaN, so that point gets no usable key on the chart.
    const auto msecs = UnixMSecsOf(Value);
    return msecs ? double(*msecs) * 0.001 : std::nan("");
}

QToolButton* NavigatorButton(QWidget* Parent, Qt::ArrowType Arrow, const QString& Tip, bool Double)
{
    auto* button = new QToolButton(Parent);
    // The first and last buttons show "|<" and ">|" as text, while the previous and next buttons
    // show a plain arrow.
    if (Double) {
        button->setText(Arrow == Qt::LeftArrow ? QStringLiteral("|<") : QStringLiteral(">|"));
    } else {
        button->setArrowType(Arrow);
    }
    button->setToolTip(Tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TfrmChildSlowTimeHist::TfrmChildSlowTimeHist(const TRecorderSetup& Setup, const TSlowTimeHists& Entries,
                                             TRowId MeasNo, QWidget* Parent)
    : QWidget(Parent), FSetup(Setup), FEntries(Entries), FMeasNo(MeasNo)
{
    setWindowTitle(ChartWindowCaption(FSetup, FMeasNo));

    FPageControl = new QTabWidget(this);
    FPageControl->setTabPosition(QTabWidget::South);

    const QString slowName = FromCodePage(FSetup.SlowName.str());
    BuildChart(0, QStringLiteral("Wind"), QStringLiteral("Wind [m/s]"), 0, 30);
    BuildChart(1, QStringLiteral("Temperature"), QStringLiteral("Temperature [°C]"), -40, 60);
    // The third chart's range depends on the slow channel. Channel 4 takes its unit and limits
    // from the bridge settings, channel 5 uses °C from -50 to 150, and any other channel uses µm
    // from 0 to 2000.
    switch (FSetup.SlowChannel) {
    case 4:
        BuildChart(2, slowName, slowName + " [" + FromCodePage(FSetup.BridgeUnit.str()) + "]",
                   FSetup.BridgeMinValue, FSetup.BridgeMaxValue);
        break;
    case 5: BuildChart(2, slowName, slowName + QStringLiteral(" [°C]"), -50, 150); break;
    default: BuildChart(2, slowName, slowName + QStringLiteral(" [µm]"), 0, 2000); break;
    }
    FPageControl->addTab(FCharts[0].Frame.Plot, QStringLiteral("Wind"));
    FPageControl->addTab(FCharts[1].Frame.Plot, QStringLiteral("Temperature"));
    FPageControl->addTab(FCharts[2].Frame.Plot, slowName);
    // The wind tab is hidden without a wind sensor and the third tab without a channel name. The
    // window then opens on the temperature tab.
    SetTabShown(*FPageControl, 0, FSetup.WindSensor != 0);
    SetTabShown(*FPageControl, 2, !slowName.isEmpty());
    FPageControl->setCurrentIndex(FSetup.WindSensor != 0 ? 0 : 1);

    // Navigator panel below the tabs.
    auto* panel = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 40, 2);
    FFirst = NavigatorButton(panel, Qt::LeftArrow, QStringLiteral("First page"), true);
    FPrior = NavigatorButton(panel, Qt::LeftArrow, QStringLiteral("Previous page"), false);
    FNext = NavigatorButton(panel, Qt::RightArrow, QStringLiteral("Next page"), false);
    FLast = NavigatorButton(panel, Qt::RightArrow, QStringLiteral("Last page"), true);
    for (QToolButton* b : {FFirst, FPrior, FNext, FLast})
        panelLayout->addWidget(b);
    auto* grpRange = new QGroupBox(panel);
    auto* rangeLayout = new QHBoxLayout(grpRange);
    rangeLayout->setContentsMargins(6, 0, 6, 0);
    FDay = new QRadioButton(QStringLiteral("Day"), grpRange);
    FWeek = new QRadioButton(QStringLiteral("Week"), grpRange);
    FDay->setChecked(true);
    rangeLayout->addWidget(FDay);
    rangeLayout->addWidget(FWeek);
    auto* rangeGroup = new QButtonGroup(grpRange);
    rangeGroup->addButton(FDay);
    rangeGroup->addButton(FWeek);
    panelLayout->addWidget(grpRange);
    FZoomLabel = new QLabel(ZoomHint, panel);
    // The hint breaks into lines in a narrow window, so that the row's buttons keep their width.
    FZoomLabel->setWordWrap(true);
    panelLayout->addWidget(FZoomLabel, 1);
    FPageLabel = new QLabel(panel);
    FPageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label's width is reserved for page numbers as wide as 88888 of 88888, so it does not
    // resize as the pages change.
    FPageLabel->setMinimumWidth(FPageLabel->fontMetrics().horizontalAdvance(PageLabelText(88888, 88888)));
    panelLayout->addWidget(FPageLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FPageControl, 1);
    layout->addWidget(panel);

    // The steps -2, -1, 1 and 2 stand for first, previous, next and last; NavigatorClicked treats
    // any step other than -2, -1 and 1 as last.
    connect(FFirst, &QToolButton::clicked, this, [this] { NavigatorClicked(-2); });
    connect(FPrior, &QToolButton::clicked, this, [this] { NavigatorClicked(-1); });
    connect(FNext, &QToolButton::clicked, this, [this] { NavigatorClicked(1); });
    connect(FLast, &QToolButton::clicked, this, [this] { NavigatorClicked(2); });
    // Only Week is connected. In the exclusive group, checking Day unchecks Week, which sends
    // toggled(false) and so selects Day.
    connect(FWeek, &QRadioButton::toggled, this,
            [this](bool Week) { SetRange(Week ? TPageRange::Week : TPageRange::Day); });
    connect(FPageControl, &QTabWidget::currentChanged, this, [this] { UpdatePageLabel(); });

    // The charts are filled once here; later they are refilled only when the range changes.
    FillCharts();
}

void TfrmChildSlowTimeHist::BuildChart(int Index, const QString& Title, const QString& AxisTitle, double Min,
                                       double Max)
{
    TChartState& state = FCharts[Index];
    state.Frame = MakeHistoryChart(this, Title);
    QCustomPlot* plot = state.Frame.Plot;
    state.Frame.Footer->setText(RecorderNoText(FSetup) + "\nMeas. no.: " + QString::number(FMeasNo));
    state.Graph = plot->addGraph();
    // Left steps draw each value flat from its own time until the next point.
    state.Graph->setLineStyle(QCPGraph::lsStepLeft);
    state.Graph->setPen(QPen(Index == 0 ? Qt::blue : Qt::red));
    plot->yAxis->setLabel(AxisTitle);
    plot->yAxis->setRange(Min, Max);
    // The start range is stored so that UndoZoom can return the value axis to it.
    state.ValueMin = Min;
    state.ValueMax = Max;
    plot->xAxis->setLabel(QStringLiteral("Date/time"));
    plot->xAxis->setTicker(QSharedPointer<TDateAxisTicker>::create());

    plot->setSelectionRectMode(QCP::srmCustom);
    plot->selectionRect()->setPen(QPen(Qt::red));
    plot->selectionRect()->setBrush(Qt::NoBrush);
    // The press position is recorded because the accepted rectangle alone does not show which way
    // the mouse was dragged.
    connect(plot, &QCustomPlot::mousePress, this,
            [this, Index](QMouseEvent* Event) { FCharts[Index].PressPos = Event->pos(); });
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this,
            [this, Index](const QRect& Rect, QMouseEvent* Event) { SelectionDone(Index, Rect, Event->pos()); });
}

void TfrmChildSlowTimeHist::SetRange(TPageRange Range)
{
    // The early return keeps a click on the checked button from recomputing the series.
    if (Range == FRange)
        return;
    FRange = Range;
    // Signals are blocked while the buttons are set, so that the toggled handler does not call
    // SetRange again.
    const QSignalBlocker blockDay(FDay), blockWeek(FWeek);
    FDay->setChecked(Range == TPageRange::Day);
    FWeek->setChecked(Range == TPageRange::Week);
    FillCharts();
}

void TfrmChildSlowTimeHist::FillCharts()
{
    // A new series replaces the old one, so every chart goes back to page 1 and any zoom is
    // dropped.
    FSeries = FillSlowHistCharts(FSetup, FEntries, FRange);
    const std::array<const TSlowHistSeries*, ChartCount> points{&FSeries.Wind, &FSeries.Temperature,
                                                                &FSeries.Third};
    const QString problem = SlowHistProblemText(FSeries.Layout);
    for (int i = 0; i < ChartCount; ++i) {
        TChartState& state = FCharts[i];
        state.Points = points[i];
        state.Page = 1;
        state.Zoomed = false;
        SetChartMessage(state.Frame, problem);
        ShowPage(i);
    }
    UpdatePageLabel();
}

int TfrmChildSlowTimeHist::PageCount(int Chart) const
{
    const TChartState& state = FCharts[Chart];
    // Gives 0 pages when a chart has no points set.
    return state.Points ? ::PageCount(state.Points->size(), FSeries.Layout.PointsPerPage) : 0;
}

void TfrmChildSlowTimeHist::ShowPage(int Chart)
{
    TChartState& state = FCharts[Chart];
    QCustomPlot* plot = state.Frame.Plot;
    const TSlowHistPage page = SlowHistPage(*state.Points, FSeries.Layout, FRange, state.Page);
    QVector<QCPGraphData> data;
    data.reserve(qsizetype(page.Points.size()));
    for (const TSlowHistPoint& point : page.Points)
        data.append(QCPGraphData(Key(point.X), point.Y));
    // The dates of a damaged history may run backwards; the chart needs its keys in order.
    const bool sorted = std::is_sorted(data.cbegin(), data.cend(), qcpLessThanSortKey<QCPGraphData>);
    // The second argument tells the container whether the keys are already in order; with false it
    // sorts them itself.
    state.Graph->data()->set(data, sorted);
    if (!data.isEmpty()) {
        const QCPGraphDataContainer& shown = *state.Graph->data();
        // The key range is the page's From and To, widened where the data reaches past them.
        double from = std::min(Key(page.From), shown.constBegin()->key);
        double to = std::max(Key(page.To), (shown.constEnd() - 1)->key);
        // One point, or points with equal keys, would give an empty range. It is widened by half a
        // slot each way, at least 0.5 s. For example, a 600 s slot gives ±300 s around the key.
        if (to <= from) {
            const double half = std::max(FSeries.Layout.SlotSeconds, 1.0) / 2;
            from -= half;
            to += half;
        }
        // An empty page leaves the key axis where it was.
        plot->xAxis->setRange(from, to);
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void TfrmChildSlowTimeHist::SetPage(int Chart, int Page)
{
    TChartState& state = FCharts[Chart];
    const int pages = PageCount(Chart);
    // The page is clamped to the page count. With 5 pages, 7 becomes 5 and 0 becomes 1. With no
    // pages it becomes 1.
    state.Page = std::clamp(Page, 1, std::max(pages, 1));
    ShowPage(Chart);
    if (Chart == AttachedChart())
        UpdatePageLabel();
}

void TfrmChildSlowTimeHist::ZoomTo(int Chart, double KeyFrom, double KeyTo, double ValueFrom, double ValueTo)
{
    TChartState& state = FCharts[Chart];
    // A zoom changes only the axis ranges and keeps the page's data, so UndoZoom can rebuild the
    // view with ShowPage.
    state.Zoomed = true;
    state.Frame.Plot->xAxis->setRange(KeyFrom, KeyTo);
    state.Frame.Plot->yAxis->setRange(ValueFrom, ValueTo);
    state.Frame.Plot->replot(QCustomPlot::rpQueuedReplot);
    if (Chart == AttachedChart())
        UpdatePageLabel();
}

void TfrmChildSlowTimeHist::UndoZoom(int Chart)
{
    TChartState& state = FCharts[Chart];
    state.Frame.Plot->yAxis->setRange(state.ValueMin, state.ValueMax);
    state.Zoomed = false;
    ShowPage(Chart);
    if (Chart == AttachedChart())
        UpdatePageLabel();
}

void TfrmChildSlowTimeHist::SelectionDone(int Chart, const QRect& Rect, const QPoint& Release)
{
    const QPoint press = FCharts[Chart].PressPos;
    // Only a drag to the right and downward zooms. Pixel y grows downward, so the rectangle's
    // bottom gives the lower value.
    if (Release.x() > press.x() && Release.y() > press.y()) {
        QCustomPlot* plot = FCharts[Chart].Frame.Plot;
        ZoomTo(Chart, plot->xAxis->pixelToCoord(Rect.left()), plot->xAxis->pixelToCoord(Rect.right()),
               plot->yAxis->pixelToCoord(Rect.bottom()), plot->yAxis->pixelToCoord(Rect.top()));
    } else {
        UndoZoom(Chart);
    }
}

void TfrmChildSlowTimeHist::NavigatorClicked(int Step)
{
    const int chart = AttachedChart();
    // Any zoom is undone first, so the new page is shown with its full ranges.
    if (FCharts[chart].Zoomed)
        UndoZoom(chart);
    const int pages = PageCount(chart);
    int page = FCharts[chart].Page;
    switch (Step) {
    case -2: page = 1; break;
    case -1: page -= 1; break;
    case 1: page += 1; break;
    // With no pages this asks for page 0, which SetPage clamps to 1.
    default: page = pages; break;
    }
    SetPage(chart, page);
}

int TfrmChildSlowTimeHist::ActivePageIndex() const
{
    const int index = FPageControl->currentIndex();
    // Tab indexes other than 0 and 1, such as -1 with no current tab, map to the third chart.
    return index == 0 || index == 1 ? index : 2;
}

void TfrmChildSlowTimeHist::UpdateNavigator()
{
    const int chart = AttachedChart();
    const int page = FCharts[chart].Page;
    const int pages = PageCount(chart);
    // With no pages, page stays 1 and all four buttons are disabled.
    FFirst->setEnabled(page > 1);
    FPrior->setEnabled(page > 1);
    FNext->setEnabled(page < pages);
    FLast->setEnabled(page < pages);
}

void TfrmChildSlowTimeHist::UpdatePageLabel()
{
    const int chart = AttachedChart();
    const int pages = PageCount(chart);
    FPageLabel->setText(pages > 0 ? PageLabelText(FCharts[chart].Page, pages) : QString());
    FZoomLabel->setText(FCharts[chart].Zoomed ? UnzoomHint : ZoomHint);
    UpdateNavigator();
}

int TfrmChildSlowTimeHist::ReportPictureCount() const
{
    // A zoomed chart gives one picture of its current view. Otherwise there is one picture per
    // page, and at least one.
    const int chart = ActivePageIndex();
    if (FCharts[chart].Zoomed)
        return 1;
    return std::max(PageCount(chart), 1);
}

void TfrmChildSlowTimeHist::DrawReportPicture(int Index, QPainter& Painter, const QRectF& Target)
{
    const int chart = ActivePageIndex();
    TChartState& state = FCharts[chart];
    if (state.Zoomed || PageCount(chart) == 0) {
        DrawChart(*state.Frame.Plot, Painter, Target);
        return;
    }
    const int shown = state.Page;
    // The page shown on screen is swapped for page Index+1 only while it is drawn, then shown
    // again afterwards.
    state.Page = std::clamp(Index + 1, 1, PageCount(chart));
    ShowPage(chart);
    DrawChart(*state.Frame.Plot, Painter, Target);
    state.Page = shown;
    ShowPage(chart);
}

QSize TfrmChildSlowTimeHist::sizeHint() const
{
    // All chart windows use the same shared default size.
    return ChartWindowSize();
}
