// The idle pass runs each time the event loop is about to wait. A pass with nothing new to show must
// change no action or widget and leave no event behind: otherwise the loop wakes at once, runs the
// pass again, and the program keeps a processor core busy for as long as it runs.
#include "tests/shell/chart_windows.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/idle_probe.h"

#include "project/dm.h"
#include "project/project_file.h"
#include "shell/idle_handler.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/main_status_bar.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i) {
        RunApplicationIdleHandler();
        QCoreApplication::processEvents();
    }
}

// One idle pass after the window has settled: the pass and the events it leaves behind.
struct TIdlePassEffect {
    QStringList ChangedActions;
    QStringList Events;
    QStringList StateBefore, StateAfter;
    bool LoopHadWork = false;
    // Then the real event loop left alone for a while, idle passes and all: no timer fires.
    QStringList EventsWhileIdle;
};

TIdlePassEffect OneIdlePass(TfrmMain& Main)
{
    Settle();
    TIdlePassEffect effect;
    std::vector<QMetaObject::Connection> connections;
    for (QAction* action : Main.findChildren<QAction*>())
        connections.push_back(QObject::connect(action, &QAction::changed, [&effect, action] {
            effect.ChangedActions << action->objectName() + QLatin1Char(' ') + action->text();
        }));
    effect.StateBefore = VisibleState(Main);
    {
        TEventRecorder events;
        RunApplicationIdleHandler();
        // Anything the pass posted would be handled here, and the loop would not have waited.
        effect.LoopHadWork = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents();
        effect.Events = events.Seen;
    }
    effect.EventsWhileIdle = EventsWhileIdle(std::chrono::milliseconds(250));
    effect.StateAfter = VisibleState(Main);
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    return effect;
}

class IdlePass : public ::testing::TestWithParam<const TVariant*> {
protected:
    void SetUp() override
    {
        TMainOptions options;
        options.Variant = GetParam();
        options.CommandLine = ParseCommandLine({"/admin"}, *GetParam());
        options.Prompts = &Prompts;
        options.Link = &Link;
        options.ShowSplash = false;
        Main = std::make_unique<TfrmMain>(options);
        DM = std::make_unique<TDM>(*GetParam());
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        Main->ConnectProject(*Project, *DM);
        Main->resize(1366, 768);
        Main->show();
        Main->FormShow();
    }

    void TearDown() override
    {
        Main->MdiArea()->closeAllSubWindows();
        Main.reset();
    }

    void AddUnsavedRecorder()
    {
        TDataSet& devices = DM->nxTDevices;
        devices.Append();
        devices.Edit();
        devices.SetValue("SERIALNO", std::string("04711234"));
        devices.Post();
    }

    void OpenChart(QWidget* Chart) { Main->MdiArea()->addSubWindow(Chart)->show(); }

    TTempHome Home;
    TFakePrompts Prompts;
    TScriptedLink Link;
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
};

// Each step changes what the window has to show; the pass after it shows it, and the pass after that
// finds nothing new. The steps run on one window, so each also starts from the state the last one left.
TEST_P(IdlePass, PassWithNothingNewChangesNothingAndPostsNothing)
{
    ASSERT_TRUE(Main->StartUpDone());
    ASSERT_TRUE(ApplicationIdleHandler());
    struct {
        const char* Situation;
        std::function<void()> Change;
        const char* Command;  // one command the change must have reached
        bool Enabled;
    } steps[] = {
        {"empty project, nothing plugged in", [] {}, "FileSaveClick", false},
        {"unsaved edits", [&] { AddUnsavedRecorder(); }, "FileSaveClick", true},
        {"cable converter plugged in", [&] { Link.FConnected = true; }, "RecorderInfoClick", false},
        {"recorder linked on the cable",
         [&] {
             Link.FLinked = true;
             Link.Counters[2] = 3;
         },
         "MatrixLoadClick", true},
        {"chart windows of every kind, matrix active",
         [&] {
             OpenChart(NewTimeHistChart());
             OpenChart(NewSlowTimeHistChart());
             OpenChart(NewMatrixChart());
         },
         "DisplayReportClick", true},
        {"time history active",
         [&] { Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->subWindowList().first()); },
         "DisplayReportClick", false},
        {"dongle attached, recorders known, none linked",
         [&] {
             Link.FLinked = false;
             Link.FIsRadio = true;
             Main->cbRadioDevices->addItem(QStringLiteral("0815"));
         },
         "ConnectRecorderClick", true},
        {"recorder linked over radio", [&] { Link.FLinked = true; }, "RadioDisconnectClick", true},
        {"everything unplugged, charts closed",
         [&] {
             Link.FLinked = Link.FIsRadio = Link.FConnected = false;
             Main->CloseAllCharts();
         },
         "PrintClick", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Situation);
        step.Change();
        const TIdlePassEffect effect = OneIdlePass(*Main);
        EXPECT_EQ(Main->Command(QString::fromLatin1(step.Command))->isEnabled(), step.Enabled) << step.Command;
        EXPECT_EQ(effect.ChangedActions, QStringList());
        EXPECT_EQ(effect.StateAfter, effect.StateBefore);
        EXPECT_EQ(effect.Events, QStringList());
        EXPECT_FALSE(effect.LoopHadWork);
        EXPECT_EQ(effect.EventsWhileIdle.join(QLatin1Char('\n')).toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, IdlePass, ::testing::Values(&OrmalixVariant(), &OrmalixQL2Variant()),
                         [](const auto& Info) { return Info.index == 0 ? "ORMALIX" : "ORMALIX_QL2"; });

}  // namespace
