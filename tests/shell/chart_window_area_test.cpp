// Chart windows open within the visible part of the main window's child area.
#include "shell_fixtures.h"

#include "shell/frm_main.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

TEST(ChartWindowArea, ChartWindowsOpenInsideASmallChildArea)
{
    TTempHome home;
    TFakePrompts prompts;
    TMainOptions options;
    options.Variant = &OrmalixVariant();
    options.Prompts = &prompts;
    options.ShowSplash = false;
    TfrmMain main(options);
    main.resize(1366, 690);  // a 1366 x 768 screen less title bar and panel
    main.show();
    QCoreApplication::processEvents();
    const QRect area = main.MdiArea()->viewport()->rect();
    ASSERT_LT(area.height(), 620);
    for (int i = 0; i < 3; ++i) {
        auto* chart = new QWidget;
        chart->resize(900, 620);  // the chart windows' own size
        main.ShowChartWindow(chart);
        QMdiSubWindow* window = main.MdiArea()->subWindowList().back();
        EXPECT_TRUE(area.contains(window->geometry())) << i;
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose) || chart->testAttribute(Qt::WA_DeleteOnClose));
    }
}

}  // namespace
