// Each kind of chart window as the user first sees it in the main window: whole inside the child
// area, with room for its charts when the main window has it.
#include "shell/main_window/frm_main.h"
#include "tests/shell/chart_windows.h"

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
    // A main window with room for the whole chart window, and one too low for it: there the chart
    // window is fitted into the visible part of the child area, title bar included.
    const QSize mainSizes[] = {{1400, 1000}, {1000, 500}};
    for (const TCase& kind : kinds)
        for (const QSize& mainSize : mainSizes) {
            SCOPED_TRACE(std::string(kind.Kind) + " in " + std::to_string(mainSize.width()) + "x" +
                         std::to_string(mainSize.height()));
            TfrmMain main(options);
            main.resize(mainSize);
            main.show();
            QCoreApplication::processEvents();
            // A second window of the kind is placed beside or over the first, whole all the same.
            for (int opened = 1; opened <= 2; ++opened) {
                QWidget* chart = kind.Make();
                main.ShowChartWindow(chart);
                QCoreApplication::processEvents();

                const QMdiSubWindow* window = main.MdiArea()->currentSubWindow();
                ASSERT_NE(window, nullptr);
                EXPECT_EQ(window->widget(), chart);
                EXPECT_EQ(main.ActiveChart(), kind.Active);
                EXPECT_TRUE(main.MdiArea()->viewport()->rect().contains(window->geometry())) << "window " << opened;
                if (mainSize.width() > 1000) {
                    EXPECT_EQ(chart->size(), QSize(900, 620));
                }
            }
        }
}

}  // namespace
