/*
 * Drives the slow time history window through its public accessors and real widget events. The
 * window gets a setup, entries and a measurement number, and shows wind, temperature and
 * third-channel charts in tabs. A navigator finds its buttons by tooltip and its Day/Week choice
 * by radio text. Each chart keeps its own page and zoom, dragging zooms or unzooms according to
 * direction, and report pictures render every page. X axes are Unix seconds, computed as (day -
 * UnixEpochDays) * 86400, and screenshots are saved through ArtifactPath.
 */
#include "project/charts/frm_child_slow_time_hist.h"
#include "tests/support/window_pictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Wednesday = 45000;  // 2023-03-15

// SerialNumber appears in the window title, and SlowName becomes the third tab's text and axis
// label.
TRecorderSetup RecorderSetup()
{
    TRecorderSetup s;
    s.SerialNumber = "40117";
    s.CycleTimeBase = 9;
    s.CycleCount = 100;  // 900 s
    s.WindSensor = 1;
    s.SlowChannel = 5;
    s.SlowName = "Conductor";
    return s;
}

// Ten days of 15-minute entries from Wednesday 10:00 with a day-and-night wind and temperature cycle,
// a six-hour outage on the second day and no entries at all on the fifth.
TSlowTimeHists Entries()
{
    TSlowTimeHists entries;
    const double start = Wednesday + 10 / 24.0;
    // 960 slots make ten days from Wednesday 10:00, spilling into an eleventh calendar day.
    for (int i = 0; i < 10 * 96; ++i) {
        const double t = start + i / 96.0;
        const double day = t - std::floor(t);
        // Skips Wednesday + 1 from 12:00 to 18:00 and the whole of Wednesday + 4.
        if ((t >= Wednesday + 1.5 && t < Wednesday + 1.75) || (t >= Wednesday + 4 && t < Wednesday + 5))
            continue;
        TSlowTimeHist e;
        e.DateTime = t;
        // The cycle peaks where day - 0.3 = 0.25, which is 13:12.
        const double cycle = std::sin(2 * std::numbers::pi * (day - 0.3));
        const unsigned wind = unsigned(std::lround(260 + 200 * cycle + 60 * std::sin(i * 0.7)));  // 2..11 m/s
        // Packs the wind count's bits 8 and up into the top nibble, and a third-channel raw value
        // swinging 60 counts either side of 102.3 into the low bits.
        e.ThirdAndWind = std::uint16_t(((wind >> 8) << 12) | unsigned(std::lround(20 * 1023 / 200.0 + 60 * cycle)));
        e.WindLow = std::uint8_t(wind & 0xFF);
        e.Temperature = std::int8_t(std::lround(8 + 7 * cycle));
        entries.push_back(e);
    }
    return entries;
}

// Returns the first tool button whose tooltip matches exactly, or nullptr.
QToolButton* Button(QWidget& Window, const char* Tip)
{
    for (QToolButton* b : Window.findChildren<QToolButton*>())
        if (b->toolTip() == Tip)
            return b;
    return nullptr;
}

QRadioButton* Radio(QWidget& Window, const char* Text)
{
    for (QRadioButton* b : Window.findChildren<QRadioButton*>())
        if (b->text() == Text)
            return b;
    return nullptr;
}

}  // namespace

TEST(SlowTimeHistWindow, PagesByDayAndWeekWithTheNavigator)
{
    TfrmChildSlowTimeHist window(RecorderSetup(), Entries(), 8);
    EXPECT_EQ(window.windowTitle(), "Recorder No.: 40117 / Meas. no.: 8");
    QTabWidget* tabs = window.PageControl();
    EXPECT_EQ(tabs->tabText(0), "Wind");
    EXPECT_EQ(tabs->tabText(1), "Temperature");
    EXPECT_EQ(tabs->tabText(2), "Conductor");
    EXPECT_EQ(window.ActivePageIndex(), 0);
    EXPECT_EQ(window.Chart(2)->yAxis->label(), QStringLiteral("Conductor [°C]"));
    EXPECT_EQ(window.Chart(2)->yAxis->range(), QCPRange(-50, 150));
    EXPECT_EQ(window.Chart(1)->yAxis->range(), QCPRange(-40, 60));
    EXPECT_EQ(window.Chart(0)->yAxis->range(), QCPRange(0, 30));

    // Entries run from Wednesday 10:00 over 11 calendar days (to Saturday of the next week 09:45);
    // the fifth day has none, so 10 day pages; by week: two weeks.
    EXPECT_EQ(window.PageLabel()->text(), "Page 1 of 10");
    // 40 null slots before 10:00 break the line once, then the 56 entries to 23:45.
    EXPECT_EQ(window.Chart(0)->graph(0)->data()->size(), 1 + 56);
    const QCPRange firstDay = window.Chart(0)->xAxis->range();
    // The first day page spans midnight to 23:45, which is 95 * 900 s later, in Unix seconds.
    EXPECT_DOUBLE_EQ(firstDay.lower, (Wednesday - UnixEpochDays) * 86400);
    EXPECT_DOUBLE_EQ(firstDay.upper, (Wednesday - UnixEpochDays) * 86400 + 95 * 900);

    Button(window, "Next page")->click();
    EXPECT_EQ(window.PageLabel()->text(), "Page 2 of 10");
    Button(window, "Last page")->click();
    EXPECT_EQ(window.PageLabel()->text(), "Page 10 of 10");
    // Next is disabled on the final page.
    EXPECT_FALSE(Button(window, "Next page")->isEnabled());

    // Each chart keeps its own page; the label follows the chart of the open tab.
    tabs->setCurrentIndex(1);
    // The temperature chart was never paged, so its own page 1 shows.
    EXPECT_EQ(window.PageLabel()->text(), "Page 1 of 10");

    Radio(window, "Week")->click();
    EXPECT_EQ(window.Range(), TPageRange::Week);
    EXPECT_EQ(window.PageLabel()->text(), "Page 1 of 2");
    // The week runs from the Sunday before Wednesday up to one slot before the next Sunday.
    EXPECT_DOUBLE_EQ(window.Chart(1)->xAxis->range().lower, (Wednesday - 3 - UnixEpochDays) * 86400);
    EXPECT_DOUBLE_EQ(window.Chart(1)->xAxis->range().upper, (Wednesday + 4 - UnixEpochDays) * 86400 - 900);

    window.resize(1000, 620);
    window.show();
    const QImage week = Grab(window);
    EXPECT_TRUE(week.save(ArtifactPath("slow_time_hist_week.png")));
    Radio(window, "Day")->click();
    tabs->setCurrentIndex(0);
    // SetPage takes a chart index and a 1-based page.
    window.SetPage(0, 2);
    EXPECT_TRUE(Grab(window).save(ArtifactPath("slow_time_hist_day.png")));
}

TEST(SlowTimeHistWindow, ZoomAndTheNavigator)
{
    TfrmChildSlowTimeHist window(RecorderSetup(), Entries(), 8);
    const QString zoomHint = "Drag mouse from upper left to lower right to zoom";
    const QString unzoomHint = "Drag mouse from upper right to lower left to unzoom";
    EXPECT_EQ(window.ZoomLabel()->text(), zoomHint);
    const double dayStart = (Wednesday - UnixEpochDays) * 86400;
    // Zooms chart 0 to 10:00 .. 14:00 of the first day.
    window.ZoomTo(0, dayStart + 10 * 3600, dayStart + 14 * 3600, 2, 12);
    EXPECT_TRUE(window.IsZoomed(0));
    EXPECT_EQ(window.ZoomLabel()->text(), unzoomHint);
    // A zoomed chart reports one picture, where the unzoomed history gives one per page.
    EXPECT_EQ(window.ReportPictureCount(), 1);

    Button(window, "Next page")->click();  // undoes the zoom first
    EXPECT_FALSE(window.IsZoomed(0));
    EXPECT_EQ(window.ZoomLabel()->text(), zoomHint);
    // Leaving the zoom restores the wind chart's fixed 0 .. 30 value range.
    EXPECT_EQ(window.Chart(0)->yAxis->range(), QCPRange(0, 30));
    EXPECT_EQ(window.PageLabel()->text(), "Page 2 of 10");
}

TEST(SlowTimeHistWindow, DragDirectionZoomsOrUnzooms)
{
    TfrmChildSlowTimeHist window(RecorderSetup(), Entries(), 8);
    window.resize(1000, 620);
    window.show();
    QCoreApplication::processEvents();
    QCustomPlot* plot = window.Chart(0);
    const QRect area = plot->axisRect()->rect();
    const auto drag = [plot](QPoint From, QPoint To) {
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, From);
        // Sent by hand so that the move carries the held left button in its button state.
        QMouseEvent move(QEvent::MouseMove, QPointF(To), plot->mapToGlobal(QPointF(To)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, To);
    };
    const QPoint upperLeft = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
    const QPoint lowerRight = area.topLeft() + QPoint(area.width() / 2, area.height() / 2);
    const double keyFrom = plot->xAxis->pixelToCoord(upperLeft.x());
    const double valueTop = plot->yAxis->pixelToCoord(upperLeft.y());

    drag(upperLeft, lowerRight);
    ASSERT_TRUE(window.IsZoomed(0));
    // The zoom's left edge may snap by up to one 900 s slot, and its top by up to 0.5 in value.
    EXPECT_NEAR(plot->xAxis->range().lower, keyFrom, 900);
    EXPECT_NEAR(plot->yAxis->range().upper, valueTop, 0.5);
    EXPECT_EQ(window.ZoomLabel()->text(), "Drag mouse from upper right to lower left to unzoom");

    // Dragging from lower right to upper left undoes the zoom and returns to the whole page.
    drag(lowerRight, upperLeft);
    EXPECT_FALSE(window.IsZoomed(0));
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 30));
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, (Wednesday - UnixEpochDays) * 86400);
}

TEST(SlowTimeHistWindow, ReportPrintsEveryPageAndReturns)
{
    TfrmChildSlowTimeHist window(RecorderSetup(), Entries(), 8);
    window.PageControl()->setCurrentIndex(1);
    window.SetPage(1, 3);
    // Ten pictures, one per day page.
    ASSERT_EQ(window.ReportPictureCount(), 10);
    QImage page(1200, 800, QImage::Format_RGB32);
    for (int i = 0; i < window.ReportPictureCount(); ++i) {
        page.fill(Qt::white);
        QPainter painter(&page);
        window.DrawReportPicture(i, painter, QRectF(0, 0, 1200, 800));
    }
    // Rendering every picture leaves the chosen chart on its page and keeps its label.
    EXPECT_EQ(window.Page(1), 3);
    EXPECT_EQ(window.PageLabel()->text(), "Page 3 of 10");
    EXPECT_TRUE(page.save(ArtifactPath("slow_time_hist_report_last.png")));
}

TEST(SlowTimeHistWindow, HiddenTabs)
{
    struct Case {
        int WindSensor;
        const char* SlowName;
        bool WindTab, ThirdTab;
        int Active;
    };
    // WindSensor 0 hides the wind tab, and an empty SlowName hides the third tab. With the wind
    // tab hidden the temperature tab, index 1, becomes active.
    const Case cases[] = {{1, "Conductor", true, true, 0}, {0, "Conductor", false, true, 1}, {2, "", true, false, 0},
                          {0, "", false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WindSensor);
        TRecorderSetup setup = RecorderSetup();
        setup.WindSensor = std::uint8_t(c.WindSensor);
        setup.SlowName = c.SlowName;
        TfrmChildSlowTimeHist window(setup, Entries(), 8);
        EXPECT_EQ(window.PageControl()->isTabVisible(0), c.WindTab);
        EXPECT_EQ(window.PageControl()->isTabVisible(2), c.ThirdTab);
        EXPECT_EQ(window.ActivePageIndex(), c.Active);
    }
}

TEST(SlowTimeHistWindow, HistoriesThatCannotBeDrawnShowAMessage)
{
    struct Case {
        const char* Name;
        int CycleTimeBase, CycleCount;
        bool Empty;
    };
    const Case cases[] = {{"interval 0", 0, 100, false}, {"interval above a day", 255, 400, false},
                          {"no entries", 9, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecorderSetup setup = RecorderSetup();
        setup.CycleTimeBase = std::uint8_t(c.CycleTimeBase);
        setup.CycleCount = std::uint16_t(c.CycleCount);
        TfrmChildSlowTimeHist window(setup, c.Empty ? TSlowTimeHists{} : Entries(), 8);
        // A refused history draws no data and shows a text item on every chart.
        for (int chart = 0; chart < TfrmChildSlowTimeHist::ChartCount; ++chart) {
            EXPECT_EQ(window.Chart(chart)->graph(0)->data()->size(), 0);
            auto* message = window.Chart(chart)->findChild<QCPItemText*>();
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->visible());
        }
        EXPECT_EQ(window.PageCount(0), 0);
        // Navigating, switching range and printing must still work with no pages, and the report
        // still gives one picture.
        Button(window, "Last page")->click();
        Radio(window, "Week")->click();
        EXPECT_EQ(window.ReportPictureCount(), 1);
        QImage page(600, 400, QImage::Format_RGB32);
        QPainter painter(&page);
        window.DrawReportPicture(0, painter, QRectF(0, 0, 600, 400));
    }
}

TEST(SlowTimeHistWindow, EveryDayPageIsLabelledFromItsMidnight)
{
    // A recorder started at 04:26:40 writes at 40 s past 11, 26, 41 and 56 minutes: off the slot grid.
    TSlowTimeHists entries;
    const std::int64_t firstSecond = 1690000000;  // 2023-07-22 04:26:40
    for (std::int64_t s = firstSecond; s < firstSecond + 5 * 86400; s += 900) {
        TSlowTimeHist e;
        e.DateTime = UnixSecondsToDateTime(static_cast<std::uint32_t>(s));
        entries.push_back(e);
    }
    TfrmChildSlowTimeHist window(RecorderSetup(), entries, 8);
    window.resize(1000, 620);
    window.show();
    QCustomPlot* plot = window.Chart(0);
    // Five days of entries starting at 04:26:40 reach into a sixth calendar day.
    ASSERT_EQ(window.PageCount(0), 6);
    for (int page = 1; page <= window.PageCount(0); ++page) {
        SCOPED_TRACE(page);
        window.SetPage(0, page);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        // Integer division truncates to the first entry's midnight in Unix seconds, and each page
        // adds a day.
        const double midnight = (firstSecond / 86400 + page - 1) * 86400.0;
        EXPECT_EQ(plot->xAxis->range().lower, midnight);
        ASSERT_FALSE(plot->xAxis->tickVector().isEmpty());
        // The first tick sits on the midnight itself, not on the first off-grid entry.
        EXPECT_EQ(plot->xAxis->tickVector().first(), midnight);
    }
}

TEST(SlowTimeHistWindow, HostileHistoriesOpenOrSayWhy)
{
    // With a 1 s interval every entry gets its own day page of 86400 slots.
    TSlowTimeHists daily;  // 35,040 entries a day apart: 96 years
    for (int i = 0; i < MaxSlowTimeHists; ++i) {
        TSlowTimeHist e;
        e.DateTime = Wednesday + i;
        daily.push_back(e);
    }
    TSlowTimeHists nan = daily;
    // Index 17 is reported to the user as entry 18.
    nan[17].DateTime = NAN;
    struct Case {
        const char* Name;
        TSlowTimeHists Entries;
        const char* Label;      // empty: the history is refused
        const char* LastLabel;  // after "Last page"
    };
    const Case cases[] = {
        {"1 s, a day apart", daily, "Page 1 of 35040", "Page 35040 of 35040"},
        {"NaN date", nan, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecorderSetup setup = RecorderSetup();
        setup.CycleTimeBase = 1;
        setup.CycleCount = 1;
        TfrmChildSlowTimeHist window(setup, c.Entries, 8);
        window.resize(1000, 620);
        window.show();
        EXPECT_EQ(window.PageLabel()->text(), c.Label);
        Button(window, "Last page")->click();
        EXPECT_EQ(window.PageLabel()->text(), c.LastLabel);
        auto* message = window.Chart(0)->findChild<QCPItemText*>();
        // An empty expected label marks a refused history.
        const bool refused = *c.Label == 0;
        EXPECT_EQ(message && message->visible(), refused);
        if (refused) {
            EXPECT_EQ(message->text(),
                      "The measurement is damaged: entry 18 of 35040 has no valid date; the history cannot be drawn.");
            EXPECT_EQ(window.Chart(0)->graph(0)->data()->size(), 0);
        } else {
            // An entry and the run of 86,399 empty seconds after it.
            EXPECT_EQ(window.Chart(0)->graph(0)->data()->size(), 2);
        }
        Radio(window, "Week")->click();
        QCoreApplication::processEvents();
        // Wednesday is the fourth day of its week.
        EXPECT_EQ(window.PageCount(0), refused ? 0 : (MaxSlowTimeHists - 1 + 3) / 7 + 1);
    }
}

// A recorder whose clock was never set counts from 1900: its axis says so in full, in any locale.
TEST(SlowTimeHistWindow, HistoryOf1900ShowsItsCenturyOnTheAxis)
{
    TSlowTimeHists entries;
    for (int i = 0; i < 3 * 96; ++i) {
        TSlowTimeHist e;
        // Day 2 starts the history at the beginning of 1900, three days of 96 slots.
        e.DateTime = 2 + i / 96.0;  // from 1 January 1900
        entries.push_back(e);
    }
    TfrmChildSlowTimeHist window(RecorderSetup(), entries, 8);
    window.resize(1000, 620);
    window.show();
    QCustomPlot* plot = window.Chart(0);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    ASSERT_FALSE(plot->xAxis->tickVectorLabels().isEmpty());
    for (const QString& label : plot->xAxis->tickVectorLabels())
        EXPECT_TRUE(label.contains(QStringLiteral("1900"))) << label.toStdString();
}
