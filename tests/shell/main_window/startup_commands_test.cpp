// While the About box shows at start, the project and the library are not open yet: no command that
// touches them or a recorder may run then, whichever menu, toolbar, recent file or drop asks for it.
#include "tests/shell/shell_fixtures.h"

#include "project/dm.h"
#include "shell/main_window/frm_about.h"
#include "shell/main_window/frm_main.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <set>

namespace {

struct TStartCommandCase {
    const char* Name;
    bool LiveWhileStarting;  // touches neither the project, the library nor a recorder
};

class StartingWindow : public ::testing::Test {
protected:
    std::unique_ptr<TfrmMain> Make()
    {
        // A radio dongle with a recorder answering: every link rule would let its command run.
        Link.FConnected = Link.FLinked = Link.FIsRadio = true;
        TMainOptions options;
        options.Variant = &OrmalixVariant();
        options.CommandLine = ParseCommandLine({"/admin"}, OrmalixVariant());
        options.Prompts = &Prompts;
        options.Link = &Link;
        options.ShowSplash = true;
        options.SplashTime = std::chrono::milliseconds{60};
        auto main = std::make_unique<TfrmMain>(options);
        DM = std::make_unique<TDM>(OrmalixVariant());
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        main->ConnectProject(*Project, *DM);
        main->cbRadioDevices->addItem(QStringLiteral("0815"));
        return main;
    }

    // Runs start-up and calls During once while the About box shows.
    void StartUp(TfrmMain& Main, const std::function<void()>& During)
    {
        bool called = false;
        // Looks until the About box shows, whenever start-up gets that far: a loaded machine may run
        // the first look before the box is up.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &Main, [&] {
            bool aboutShows = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                aboutShows = aboutShows || (qobject_cast<TfrmAbout*>(w) && w->isVisible());
            if (!aboutShows || called)
                return;
            EXPECT_FALSE(Main.StartUpDone());
            During();
            called = true;
        });
        look.start(0);
        Main.show();
        Main.FormShow();
        look.stop();
        ASSERT_TRUE(called) << "the About box never showed during start-up";
        ASSERT_TRUE(Main.StartUpDone());
    }

    TTempHome Home;
    TFakePrompts Prompts;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
    TScriptedLink Link;
};

class CommandsWhileTheAboutBoxShows : public StartingWindow,
                                      public ::testing::WithParamInterface<TStartCommandCase> {};

TEST_P(CommandsWhileTheAboutBoxShows, OnlyThoseTouchingNothingRun)
{
    const TStartCommandCase& c = GetParam();
    auto main = Make();
    QAction* action = main->Command(QString::fromLatin1(c.Name));
    ASSERT_NE(action, nullptr);
    int ran = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++ran; });
    bool enabledDuringStart = false;
    StartUp(*main, [&] {
        enabledDuringStart = action->isEnabled();
        if (c.Name == std::string("cbRadioDevicesItem"))
            enabledDuringStart = main->cbRadioDevices->isEnabled();
        // A live command may open a modal window (About): only the held ones are triggered here.
        if (!c.LiveWhileStarting)
            action->trigger();
    });
    EXPECT_EQ(enabledDuringStart, c.LiveWhileStarting);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(Prompts.Shown.empty()) << Prompts.Shown.front().Text.toStdString();
    // Once start-up is done, the shown commands without a link or window rule are live again.
    main->UpdateMainActions();
    if (action->isVisible() && action->property("Tag").toInt() == CommandTag::Unruled &&
        c.Name != std::string("FileSaveClick")) {
        EXPECT_TRUE(action->isEnabled());
    }
}

const TStartCommandCase StartCommandRows[] = {

        {"FileNewClick", false}, {"FileOpenClick", false},
        {"FileSaveClick", false}, {"FileSaveAsClick", false},
        {"ImportClick", false}, {"PrintClick", false},
        {"FileEditClick", false}, {"MatrixLoadClick", false},
        {"MatrixOpenClick", false}, {"MatrixDeleteClick", false},
        {"LoadTimeHistoryClick", false}, {"LoadAllTimeHistsClick", false},
        {"TimehistoryOpenClick", false}, {"TimehistoryDeleteClick", false},
        {"LoadSlowTimehistoryClick", false}, {"OpenSlowTimehistoryClick", false},
        {"DeleteSlowTimehistoryClick", false}, {"DisplayReportClick", false},
        {"CreatePdfClick", false}, {"ReportSetupClick", false},
        {"RecorderInfoClick", false}, {"DoSingleMeasurementClick", false},
        {"MonitorLvdtPositionClick", false}, {"DataClearClick", false},
        {"SetParametersClick", false}, {"SetDateTimeClick", false},
        {"BatteryInfoClick", false}, {"ResetBatteryClick", false},
        {"ResetRecorderClick", false}, {"RadioSearchClick", false},
        {"ConnectRecorderClick", false}, {"cbRadioDevicesItem", false},
        {"RecorderSelectorMenuItem", false}, {"RadioDisconnectClick", false},
        {"ResetToFactoryDefaultsClick", false},
        {"SaveCurrentSetupAsDefaultClick", false},
        {"RecorderConfigurationClick", false}, {"FirmwareUpgradeClick", false},
        {"RecorderRadioSetupClick", false}, {"OpenRadioWindowClick", false},
        {"MonitorMeasurementsClick", false}, {"DataTransferTestClick", false},
        {"FillSlowTimeHistoryClick", false}, {"SwitchAnalogOnClick", false},
        {"SwitchAnalogOffClick", false}, {"TileVerticalClick", true},
        {"TileHorizontalClick", true}, {"CascadeClick", true},
        {"CloseAllClick", true}, {"ArrangeIconsClick", true},
        {"HelpClick", true}, {"AboutClick", true},
        {"StyleXpClick", true}, {"StyleOffice11Click", true}};

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandsWhileTheAboutBoxShows, ::testing::ValuesIn(StartCommandRows),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The table above holds every command a menu or a toolbar offers (recent files are below).
TEST_F(StartingWindow, TheTableNamesEveryMenuAndToolbarCommand)
{
    auto main = Make();
    std::set<std::string> offered;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& Actions) {
        for (QAction* a : Actions) {
            if (a->menu())
                collect(a->menu()->actions());
            else if (!a->isSeparator() && !a->objectName().startsWith(QStringLiteral("MRUItem")))
                offered.insert(a->objectName().toStdString());
        }
    };
    collect(main->menuBar()->actions());
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        collect(bar->actions());
    for (QAction* a : main->Commands())
        offered.insert(a->objectName().toStdString());
    for (const std::string& name : offered)
        EXPECT_TRUE(std::any_of(std::begin(StartCommandRows), std::end(StartCommandRows),
                                [&](const TStartCommandCase& c) { return name == c.Name; }))
            << name;
}

// A recent file or a dropped project waits too: start-up would replace it with its own project.
TEST_F(StartingWindow, RecentFilesAndDropsWaitForTheProject)
{
    auto main = Make();
    const QString kept = Home.Path() + QStringLiteral("/kept.kd3");
    int opened = 0;
    main->OpenRecentFile = [&](const QString&) { ++opened; };
    main->HandleDropFiles = [&](const QStringList&) { ++opened; };
    StartUp(*main, [&] {
        main->AddRecentFile(kept);  // the settings' list is read before the About box
        QAction* recent = main->findChild<QAction*>(QStringLiteral("MRUItem1"));
        ASSERT_NE(recent, nullptr);
        EXPECT_FALSE(recent->isEnabled());
        recent->trigger();
        main->DropFiles({kept});
    });
    EXPECT_EQ(opened, 0);
    main->UpdateMainActions();
    QAction* recent = main->findChild<QAction*>(QStringLiteral("MRUItem1"));
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    main->DropFiles({kept});
    EXPECT_EQ(opened, 2);
}

}  // namespace
