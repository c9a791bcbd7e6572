// The main window's child area: "Tile vertical" and "Tile horizontal" of the Window menu, and where
// chart windows open.
#include "tests/shell/chart_windows.h"
#include "tests/shell/shell_fixtures.h"

#include "shell/main_window/frm_main.h"
#include "shell/main_window/mdi_tiling.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

TEST(TileRects, SideBySideOrStackedThenAGrid)
{
    const QRect area(0, 0, 1200, 600);
    struct {
        int Count;
        TTileMode Mode;
        std::vector<QRect> Expected;
    } cases[] = {
        {1, TTileMode::Vertical, {QRect(0, 0, 1200, 600)}},
        {1, TTileMode::Horizontal, {QRect(0, 0, 1200, 600)}},
        {2, TTileMode::Vertical, {QRect(0, 0, 600, 600), QRect(600, 0, 600, 600)}},
        {2, TTileMode::Horizontal, {QRect(0, 0, 1200, 300), QRect(0, 300, 1200, 300)}},
        {3, TTileMode::Vertical, {QRect(0, 0, 400, 600), QRect(400, 0, 400, 600), QRect(800, 0, 400, 600)}},
        {3, TTileMode::Horizontal, {QRect(0, 0, 1200, 200), QRect(0, 200, 1200, 200), QRect(0, 400, 1200, 200)}},
        // Five windows: three columns (rows), the last two holding two windows each.
        {5, TTileMode::Vertical,
         {QRect(0, 0, 400, 600), QRect(400, 0, 400, 300), QRect(400, 300, 400, 300), QRect(800, 0, 400, 300),
          QRect(800, 300, 400, 300)}},
        {5, TTileMode::Horizontal,
         {QRect(0, 0, 1200, 200), QRect(0, 200, 600, 200), QRect(600, 200, 600, 200), QRect(0, 400, 600, 200),
          QRect(600, 400, 600, 200)}},
        {0, TTileMode::Vertical, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TileRects(c.Count, area, c.Mode), c.Expected)
            << c.Count << (c.Mode == TTileMode::Vertical ? " vertical" : " horizontal");
}

TEST(TileRects, UnevenSizesCoverTheAreaWithoutGapsOrOverlap)
{
    const QRect area(3, 7, 1001, 599);
    for (TTileMode mode : {TTileMode::Vertical, TTileMode::Horizontal})
        for (int count = 1; count <= 12; ++count) {
            const std::vector<QRect> rects = TileRects(count, area, mode);
            ASSERT_EQ(static_cast<int>(rects.size()), count);
            long long covered = 0;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                EXPECT_TRUE(area.contains(rects[i])) << count;
                covered += static_cast<long long>(rects[i].width()) * rects[i].height();
                for (std::size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(rects[i].intersects(rects[j])) << count << ": " << i << ", " << j;
            }
            EXPECT_EQ(covered, static_cast<long long>(area.width()) * area.height()) << count;
        }
}

TEST(ReadableRect, GrowsToTheWindowsMinimumAndStaysInsideTheArea)
{
    const QRect area(0, 0, 1366, 600);
    const struct {
        QRect Tile;
        QSize Minimum;
        QRect Expected;
    } cases[] = {
        {QRect(455, 0, 455, 600), QSize(300, 200), QRect(455, 0, 455, 600)},  // fits: the tile itself
        {QRect(455, 0, 455, 600), QSize(500, 200), QRect(455, 0, 500, 600)},  // wider, room on the right
        {QRect(911, 0, 455, 600), QSize(500, 200), QRect(866, 0, 500, 600)},  // moved back to stay inside
        {QRect(0, 400, 683, 200), QSize(500, 350), QRect(0, 250, 683, 350)},  // taller, moved up
        {QRect(683, 0, 683, 600), QSize(1500, 700), QRect(0, 0, 1500, 700)},  // larger than the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableRect(c.Tile, c.Minimum, area), c.Expected) << c.Minimum.width() << "x" << c.Minimum.height();
}

// A main window without recorder link or project, for its child area.
class ChildArea : public ::testing::Test {
protected:
    std::unique_ptr<TfrmMain> Make(QSize Size)
    {
        TMainOptions options;
        options.Variant = &OrmalixVariant();
        options.Prompts = &Prompts;
        options.ShowSplash = false;
        auto main = std::make_unique<TfrmMain>(options);
        main->resize(Size);
        main->show();
        QCoreApplication::processEvents();
        return main;
    }

    TTempHome Home;
    TFakePrompts Prompts;
};

TEST_F(ChildArea, TileVerticalAndHorizontalInTheirTwoDirections)
{
    auto main = Make(QSize(1200, 800));
    std::vector<QMdiSubWindow*> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(main->MdiArea()->addSubWindow(new QWidget));
        windows.back()->show();
    }
    auto* minimised = main->MdiArea()->addSubWindow(new QWidget);
    minimised->show();
    minimised->showMinimized();
    windows[1]->showMaximized();
    QCoreApplication::processEvents();
    const QRect area = main->MdiArea()->viewport()->rect();

    main->Command("TileVerticalClick")->trigger();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_FALSE(windows[i]->isMaximized());
        EXPECT_EQ(windows[i]->geometry().height(), area.height()) << i;
        EXPECT_EQ(windows[i]->geometry().left(), static_cast<int>(i) * area.width() / 3) << i;
    }
    EXPECT_TRUE(minimised->isMinimized());

    main->Command("TileHorizontalClick")->trigger();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->geometry().width(), area.width()) << i;
        EXPECT_EQ(windows[i]->geometry().top(), static_cast<int>(i) * area.height() / 3) << i;
    }
    EXPECT_TRUE(minimised->isMinimized());
}

// Chart windows open within the visible part of a small child area.
TEST_F(ChildArea, ChartWindowsOpenInsideIt)
{
    auto main = Make(QSize(1366, 690));  // a 1366 x 768 screen less title bar and panel
    const QRect area = main->MdiArea()->viewport()->rect();
    ASSERT_LT(area.height(), 620);
    for (int i = 0; i < 3; ++i) {
        auto* chart = new QWidget;
        chart->resize(900, 620);  // the chart windows' own size
        main->ShowChartWindow(chart);
        QMdiSubWindow* window = main->MdiArea()->subWindowList().back();
        EXPECT_TRUE(area.contains(window->geometry())) << i;
        EXPECT_TRUE(chart->testAttribute(Qt::WA_DeleteOnClose));
    }
}

// What of Window's controls cannot be read: a label, button or frame narrower or lower than it needs
// to show its text, or one that reaches past the edge of a widget it sits in, or of the child area.
std::vector<std::string> CutControls(QMdiSubWindow& Window, const QRect& Area)
{
    std::vector<std::string> cut;
    const auto name = [](const QWidget* w) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
    };
    if (!Area.contains(Window.geometry()))
        cut.push_back("the window past the child area");
    for (QWidget* w : Window.widget()->findChildren<QWidget*>()) {
        // The tab bar's own scroll arrows are drawn narrow on purpose.
        if (!w->isVisibleTo(&Window) || qobject_cast<QTabBar*>(w->parentWidget()))
            continue;
        if (w->parentWidget() && !w->parentWidget()->rect().contains(w->geometry()))
            cut.push_back(name(w) + " past its parent's edge");
        const bool hasText = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w);
        if (!hasText)
            continue;
        const QSize needs = w->minimumSizeHint();
        if (w->width() < needs.width() || w->height() < needs.height())
            cut.push_back(name(w) + " " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + ", needs " +
                          std::to_string(needs.width()) + "x" + std::to_string(needs.height()));
    }
    return cut;
}

// On a 1366 x 768 screen every control of each chart window stays readable after tiling, however many
// windows share the area: a window does not get smaller than it can be read at.
TEST_F(ChildArea, TiledChartWindowsShowEveryControlWhole)
{
    const struct {
        const char* Name;
        std::vector<std::function<QWidget*()>> Charts;
    } cases[] = {
        {"matrix and wind/temperature", {NewMatrixChart, NewSlowTimeHistChart}},
        {"three kinds", {NewMatrixChart, NewSlowTimeHistChart, NewTimeHistChart}},
        {"four wind/temperature", {NewSlowTimeHistChart, NewSlowTimeHistChart, NewSlowTimeHistChart, NewSlowTimeHistChart}},
        {"six of all kinds",
         {NewMatrixChart, NewSlowTimeHistChart, NewTimeHistChart, NewMatrixChart, NewSlowTimeHistChart, NewTimeHistChart}},
    };
    for (const auto& c : cases) {
        for (const char* command : {"TileVerticalClick", "TileHorizontalClick"}) {
            SCOPED_TRACE(std::string(c.Name) + ", " + command);
            auto main = Make(QSize(1366, 690));  // a 1366 x 768 screen less title bar and panel
            for (const auto& chart : c.Charts)
                main->ShowChartWindow(chart());
            main->Command(command)->trigger();
            QCoreApplication::processEvents();
            const QRect area = main->MdiArea()->viewport()->rect();
            const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList();
            // Side by side, two windows keep their tiles: readable without covering each other.
            if (windows.size() == 2 && std::string(command) == "TileVerticalClick") {
                const std::vector<QRect> tiles = TileRects(int(windows.size()), area, TTileMode::Vertical);
                for (int i = 0; i < windows.size(); ++i)
                    EXPECT_EQ(windows[i]->geometry(), tiles[std::size_t(i)]) << i;
            }
            for (QMdiSubWindow* window : windows) {
                const std::vector<std::string> cut = CutControls(*window, area);
                std::string list;
                for (const std::string& control : cut)
                    list += "\n  " + control;
                EXPECT_TRUE(cut.empty()) << window->widget()->metaObject()->className() << ":" << list;
            }
        }
    }
}

}  // namespace
