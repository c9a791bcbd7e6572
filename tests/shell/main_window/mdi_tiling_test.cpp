// The main window's child area: "Tile vertical" and "Tile horizontal" of the Window menu, and where
// chart windows open.
#include "tests/shell/shell_fixtures.h"

#include "shell/main_window/frm_main.h"
#include "shell/main_window/mdi_tiling.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
