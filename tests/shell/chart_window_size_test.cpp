// Each kind of chart window as the user first sees it in the main window: whole inside the child
// area, with room for its charts when the main window has it.
#include "chart_windows.h"
#include "shell/frm_main.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

TEST(ChartWindowSize, OpensAtAReadableSizeInsideTheMainWindow)
{
    struct TCase {
        const char* Kind;
        QWidget* (*Make)();
        TActiveChart Active;
    };
    const TCase kinds[] = {
        {"matrix", &NewMatrixChart, TActiveChart::Matrix},
        {"time history", &NewTimeHistChart, TActiveChart::TimeHist},
        {"wind/temperature history", &NewSlowTimeHistChart, TActiveChart::SlowTimeHist},
    };
    TTempHome home;
    TFakePrompts prompts;
    TMainOptions options;
    options.Prompts = &prompts;
    options.ShowSplash = false;
    for (const TCase& kind : kinds) {
        SCOPED_TRACE(kind.Kind);
        TfrmMain main(options);
        main.resize(1400, 1000);
        main.show();
        QCoreApplication::processEvents();
        QWidget* chart = kind.Make();
        main.ShowChartWindow(chart);
        QCoreApplication::processEvents();

        const QMdiSubWindow* window = main.MdiArea()->currentSubWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->widget(), chart);
        EXPECT_EQ(main.ActiveChart(), kind.Active);
        EXPECT_TRUE(main.MdiArea()->viewport()->rect().contains(window->geometry()));
        EXPECT_EQ(chart->size(), QSize(900, 620));

        // A main window smaller than the chart window: the chart window is fitted into the visible
        // part, title bar included.
        main.resize(700, 500);
        QCoreApplication::processEvents();
        QWidget* small = kind.Make();
        main.ShowChartWindow(small);
        QCoreApplication::processEvents();
        const QMdiSubWindow* fitted = main.MdiArea()->currentSubWindow();
        ASSERT_NE(fitted, nullptr);
        EXPECT_EQ(fitted->widget(), small);
        EXPECT_TRUE(main.MdiArea()->viewport()->rect().contains(fitted->geometry()))
            << fitted->geometry().width() << "x" << fitted->geometry().height();
    }
}

}  // namespace
