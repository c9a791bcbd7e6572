// Start-up of the main window to its first idle moment, with an empty scratch project and no splash:
// the main window's constructor, data module, project life cycle, FormShow (settings, conductor library,
// scratch project), then the event loop until UpdateMainActions has run once.
#include "project/dm.h"
#include "project/project_file.h"
#include "shell/main_window/frm_main.h"
#include "silent_prompts.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_StartUpToFirstIdle(benchmark::State& State)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    TSilentPrompts prompts;
    for (auto _ : State) {
        TMainOptions options;
        options.Variant = &OrmalixVariant();
        options.Prompts = &prompts;
        options.ShowSplash = false;
        TfrmMain main(options);
        TDM dm(OrmalixVariant());
        TProjectFile project(dm, prompts);
        main.ConnectProject(project, dm);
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
