// Start-up of the main window to its first idle moment, with an empty scratch project and no splash:
// the main window's constructor, data module, project life cycle, FormShow (settings, conductor library,
// scratch project), then the event loop until UpdateMainActions has run once.
#include "bench_main_window.h"
#include "silent_prompts.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_StartUpToFirstIdle(benchmark::State& State)
{
    QTemporaryDir home;
    UseHomeFolder(home);
    TSilentPrompts prompts;
    for (auto _ : State) {
        TBenchMainWindow window(prompts);
        TfrmMain& main = window.Main;
        main.show();
        main.FormShow();
        QEventLoop loop;
        QObject::connect(&main, &TfrmMain::MainActionsUpdated, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        State.PauseTiming();
        main.hide();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstIdle)->Unit(benchmark::kMillisecond);

}  // namespace
