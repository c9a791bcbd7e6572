/*
 * Tests the main window TfrmMain. The fixture builds it with Make from a variant, the command line
 * and options, together with fake prompts that record every box in Prompts.Shown and a scripted
 * link whose fields the tests set. Most tests call FormShow, which runs the start-up: splash,
 * settings, project and library. They then trigger commands or close the window and check which
 * commands are enabled, what Prompts recorded, and what was written to the settings file under the
 * temporary home. The tests cover the enabling rules during the splash and in the idle handler,
 * the menus against a golden file, hints, how settings folders are resolved and what happens when
 * they fail, reading and writing the settings, projects from the command line, the close query,
 * recent files, drops, help, the about box and the status bar lamps.
 */
#include "tests/shell/chart_windows.h"
#include "tests/shell/shell_fixtures.h"

#include "platform/help/help_viewer.h"
#include "project/charts/frm_child_time_hist.h"
#include "project/dm.h"
#include "records/my_ini_file.h"
#include "shell/main_window/frm_about.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/main_status_bar.h"
#include "shell/user_folders.h"
#include "tests/project/as_ordinary_user.h"
#include "tests/project/project_fixture.h"

#include <QApplication>
#include <QToolTip>
#include <QTest>
#include <QHelpEvent>
#include <QStatusTipEvent>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QDropEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Home is a temporary home, so every settings folder and documents folder the window resolves lies
// below it. DM and Project are made again by every Make.
class MainWindow : public ::testing::Test {
protected:
    // The window is built first; then a new TDM and TProjectFile replace the fixture's pair and
    // are connected to it. A test that calls Make twice therefore keeps only the latest DM and
    // Project. Splash only takes effect when FormShow runs.
    std::unique_ptr<TfrmMain> Make(const TVariant& Variant = OrmalixVariant(), QStringList Arguments = {},
                                   bool Splash = false)
    {
        TMainOptions options;
        options.Variant = &Variant;
        // When RawArguments is set, the command line is passed as undecoded bytes, so a name that
        // is not UTF-8 reaches the window as the system would hand it over.
        options.CommandLine =
            RawArguments.isEmpty() ? ParseCommandLine(Arguments, Variant) : ParseRawCommandLine(RawArguments, Variant);
        options.Prompts = &Prompts;
        options.Link = &Link;
        options.ShowSplash = Splash;
        options.SplashTime = std::chrono::milliseconds(400);  // the program's 3 s, shortened
        auto main = std::make_unique<TfrmMain>(options);
        DM = std::make_unique<TDM>(Variant);
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        main->ConnectProject(*Project, *DM);
        return main;
    }

    QByteArrayList RawArguments;  // when set, Make takes the command line as the system's bytes
    // Creates the program's settings folder under Home and writes Text exactly as given as
    // Program.ini. Make then reads it as the program's settings. The ASSERT on open only leaves
    // this helper, not the calling test.
    void WriteIni(const QString& Program, const QByteArray& Text)
    {
        QDir().mkpath(Home.SettingsFolder(Program.toLatin1()));
        QFile f(Home.SettingsFolder(Program.toLatin1()) + Program + ".ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }

    TTempHome Home;
    TFakePrompts Prompts;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
    // Tests drive the window through the fields of the scripted link (FConnected, FLinked,
    // FIsRadio, FType, Counters, Replies) and read back what the window did to it (Checks,
    // CloseDowns).
    TScriptedLink Link;
};

// The splash lets messages run for a while (3 s in the program) while the window is already visible: the
// enabling rules must hold from its first moment. The project and the library open only after it, so
// every command that touches them or a recorder waits for them, whatever the link does meanwhile.
TEST_F(MainWindow, CommandsFollowTheEnablingRulesWhileTheSplashIsUp)
{
    Link.FConnected = Link.FLinked = true;  // a recorder on its cable, plugged in before the start
    // With Splash true, FormShow keeps the about box up for SplashTime (400 ms) while events run,
    // so the probe below samples the commands while the window is already visible.
    auto main = Make(OrmalixVariant(), {}, true);
    const QStringList loads = {"MatrixLoadClick", "LoadTimeHistoryClick", "LoadAllTimeHistsClick",
                               "LoadSlowTimehistoryClick"};
    struct TSeen {
        bool Search, Info, AnyLoad, Splash;
    };
    std::vector<TSeen> seen;
    QTimer probe;
    probe.setInterval(50);
    // Each sample records whether a TfrmAbout is visible (the splash), the enabled state of the
    // radio search and of recorder info, and whether any of the four load commands is enabled.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        bool splash = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            splash = splash || (qobject_cast<TfrmAbout*>(w) && w->isVisible());
        bool anyLoad = false;
        for (const QString& load : loads)
            anyLoad = anyLoad || main->Command(load)->isEnabled();
        seen.push_back({main->Command(QStringLiteral("RadioSearchClick"))->isEnabled(),
                        main->Command(QStringLiteral("RecorderInfoClick"))->isEnabled(), anyLoad, splash});
        // After the second sample the recorder is unplugged, so the samples cover both a linked
        // and an unlinked link during the splash.
        if (seen.size() == 2)
            Link.FLinked = false;  // unplugged during the splash
    });
    probe.start();
    main->show();
    main->FormShow();
    probe.stop();
    // 400 ms of splash at one sample per 50 ms gives about eight samples. Four are required, which
    // leaves room for a loaded machine.
    ASSERT_GE(seen.size(), 4u);
    for (const TSeen& s : seen) {
        EXPECT_TRUE(s.Splash);
        EXPECT_FALSE(s.Search);   // no dongle: no search, at no moment
        EXPECT_FALSE(s.AnyLoad);  // nothing to store into yet
    }
    // Info must stay disabled even in the first two samples, while FLinked was still true: nothing
    // that reaches a recorder is enabled before the project is open.
    for (const TSeen& s : seen)
        EXPECT_FALSE(s.Info);

    Link.FLinked = true;  // plugged in again, the project now open
    // UpdateMainActions applies the enabling rules at once, without waiting for the idle handler.
    main->UpdateMainActions();
    for (const QString& load : loads)
        EXPECT_TRUE(main->Command(load)->isEnabled()) << load.toStdString();
    EXPECT_TRUE(main->Command(QStringLiteral("RecorderInfoClick"))->isEnabled());
}

// The menus as the user sees them from the start (captions in order, separators, hidden entries),
// against the picture kept in data/main_menus.txt; which command is enabled when is the idle
// handler's test below.
QString MenuTree(const QList<QAction*>& Actions, const QString& Indent)
{
    // Builds the tree recursively, one line per action, with four more spaces of indent per
    // submenu level. Separators appear as "----" and invisible actions get " (hidden)". For
    // example, a "File" menu holding a hidden "Save" gives "File\n    Save (hidden)\n".
    QString tree;
    for (QAction* a : Actions) {
        tree += Indent + (a->isSeparator() ? QStringLiteral("----") : a->text()) +
                (a->isVisible() ? QString() : QStringLiteral(" (hidden)")) + '\n';
        if (a->menu())
            tree += MenuTree(a->menu()->actions(), Indent + QStringLiteral("    "));
    }
    return tree;
}

TEST_F(MainWindow, MenusShowEveryCommandWithItsCaption)
{
    auto main = Make();
    // ORMALIX_TEST_DATA_DIR comes from the build. The file is opened in Text mode, so its line
    // endings compare as "\n".
    QFile golden(QStringLiteral(ORMALIX_TEST_DATA_DIR "/main_menus.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(MenuTree(main->menuBar()->actions(), QString()).toStdString(), golden.readAll().toStdString());
    EXPECT_EQ(main->windowTitle(), "ORMALIX");
    EXPECT_TRUE(main->ToolBar("Style toolbar")->isHidden());
}

// Every command is reachable from a menu of its own category or from a toolbar, and its name is
// its own: the administration mode and the toolbars find commands by category and by name.
TEST_F(MainWindow, EveryCommandSitsInAMenuOfItsCategoryOrOnAToolbar)
{
    // Every command must have a name no other command has, a non-empty caption, and a place in a
    // menu whose Category property matches its own, or else a place on a toolbar.
    auto main = Make();
    QSet<QString> names;
    for (QAction* action : main->Commands()) {
        const QString name = action->objectName();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        EXPECT_FALSE(action->text().isEmpty()) << name.toStdString();
        bool placed = false;
        for (QWidget* holder : action->associatedWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(holder)) {
                placed = true;
                // The category of a menu is read from its menuAction, the action that stands for
                // the menu in its parent, and not from the QMenu object.
                EXPECT_EQ(action->property("Category").toString().toStdString(),
                          menu->menuAction()->property("Category").toString().toStdString())
                    << name.toStdString();
            } else if (qobject_cast<QToolBar*>(holder)) {
                placed = true;
            }
        }
        // "Arrange icons" has never had a menu entry or a button of its own.
        EXPECT_EQ(placed, name != QStringLiteral("ArrangeIconsClick"))
            << name.toStdString();
    }
}

// The commands of the stored measurements and the downloads say in a hint what they work on ("Load"
// is three commands): as the tooltip of their menu entry and in the status bar while pointed at.
// The other commands have no hint.
TEST_F(MainWindow, CommandsShowTheirHintsAsTooltipAndStatusTip)
{
    // Hints are compared character for character, spacing included, with the texts exactly as
    // written here. Any command not in this map must have an empty status tip.
    const std::map<QString, QString> hints = {
        {"MatrixLoadClick", "Load matrix from recorder"},
        {"MatrixOpenClick", QString::fromUtf8("Open matr\u00edx")},
        {"MatrixDeleteClick", "Delete matrix from data file"},
        {"ImportClick", "Import"},
        {"LoadTimeHistoryClick", "Load  vibration sequence from recorder"},
        {"LoadAllTimeHistsClick", "Load all  vibration sequence from recorder"},
        {"TimehistoryOpenClick", "Open vibration sequence"},
        {"TimehistoryDeleteClick", "Delete  vibration sequence from data file"},
        {"LoadSlowTimehistoryClick", "Load wind/temprature from recorder"},
        {"OpenSlowTimehistoryClick", "Open wind/temprature"},
        {"DeleteSlowTimehistoryClick", "Delete wind/temprature from data file"},
    };
    // Both variants must give each command the same hints.
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        auto main = Make(*variant);
        main->show();
        for (QAction* action : main->Commands()) {
            const QString name = action->objectName();
            const auto hint = hints.find(name);
            // A command without a hint expects an empty QString, so a hint added by mistake also
            // fails.
            const QString expected = hint == hints.end() ? QString() : hint->second;
            EXPECT_EQ(action->statusTip(), expected) << variant->ProgramName << " " << name.toStdString();
            if (hint == hints.end())
                continue;
            EXPECT_EQ(action->toolTip(), expected) << name.toStdString();

            action->showStatusText(main.get());  // as a menu does for the entry under the pointer
            EXPECT_EQ(main->StatusBar()->currentMessage(), expected) << name.toStdString();

            // The tooltip in each menu that holds the command.
            int menus = 0;
            // Each menu that holds the command is popped up over the window. A ToolTip help event
            // at the centre of the entry is sent to it, and the visible tooltip text is checked,
            // as when the pointer rests there.
            for (QObject* holder : action->associatedObjects()) {
                auto* menu = qobject_cast<QMenu*>(holder);
                if (!menu)
                    continue;
                ++menus;
                menu->popup(main->geometry().center());
                ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                const QPoint at = menu->actionGeometry(action).center();
                QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
                QApplication::sendEvent(menu, &help);
                EXPECT_TRUE(QToolTip::isVisible()) << name.toStdString();
                EXPECT_EQ(QToolTip::text(), expected) << name.toStdString();
                QToolTip::hideText();
                menu->hide();
            }
            // Each hinted command must sit in exactly one menu, so it shows its tooltip in one
            // place.
            EXPECT_EQ(menus, 1) << name.toStdString();
        }

        // A hint covers the panels: one that the link shows meanwhile (the recorder's date) waits
        // under it, and each comes back as it is meant to be once the hint goes.
        TMainStatusBar& bar = *main->StatusBar();
        // The status message from the last hinted command is still up here; the checks below
        // depend on it.
        ASSERT_FALSE(bar.currentMessage().isEmpty());
        // Panel 2 is asked to show and panel 4 to hide while the hint is up. The hint keeps panels
        // 1 and 2 hidden for now.
        bar.SetPanelVisible(2, true);
        bar.SetPanelVisible(4, false);
        EXPECT_FALSE(bar.Panel(2)->isVisible());
        EXPECT_FALSE(bar.Panel(1)->isVisible());
        // An empty status tip event, as Qt sends when the pointer leaves an entry, clears the
        // message through the main window.
        QStatusTipEvent gone{QString()};
        QApplication::sendEvent(main.get(), &gone);
        EXPECT_TRUE(bar.currentMessage().isEmpty());
        // Once the hint is gone, each panel is as last requested: 1 as before, 2 shown and 4
        // hidden as asked while the hint covered them.
        EXPECT_TRUE(bar.Panel(1)->isVisible());
        EXPECT_TRUE(bar.Panel(2)->isVisible());
        EXPECT_FALSE(bar.Panel(4)->isVisible());
    }
}

TEST_F(MainWindow, IdleHandlerEnablesByLinkAndActiveWindow)
{
    auto main = Make(OrmalixVariant(), {"/admin"});
    main->FormShow();
    // Each case gives the link's flags, how many radio ids go into cbRadioDevices, a factory for
    // the MDI child (nullptr means none), and the expected state of a few named commands. Commands
    // not listed are not checked in that case.
    struct {
        bool Linked, Radio;
        int KnownIds;
        QWidget* (*Chart)();
        std::vector<std::pair<const char*, bool>> Expected;
    } cases[] = {
        {false, false, 0, [] () -> QWidget* { return nullptr; },
         {{"PrintClick", false}, {"DisplayReportClick", false}, {"CreatePdfClick", false}, {"MatrixLoadClick", false},
          {"FileNewClick", true}}},
        {false, false, 0, &NewTimeHistChart,
         {{"PrintClick", true}, {"DisplayReportClick", false}}},
        {false, false, 0, &NewMatrixChart,
         {{"PrintClick", true}, {"DisplayReportClick", true}}},
        {false, false, 0, [] () -> QWidget* { return new QWidget; },
         {{"PrintClick", false}, {"DisplayReportClick", false}}},
        {false, true, 0, [] () -> QWidget* { return nullptr; },
         {{"RadioSearchClick", true}, {"OpenRadioWindowClick", true}, {"ConnectRecorderClick", false},
          {"cbRadioDevicesItem", false}, {"RadioDisconnectClick", false}, {"RecorderInfoClick", false}}},
        {true, false, 0, [] () -> QWidget* { return nullptr; },
         {{"RecorderInfoClick", true}, {"SwitchAnalogOffClick", true}, {"RadioSearchClick", false},
          {"RadioDisconnectClick", false}, {"ConnectRecorderClick", false}}},
        {true, true, 2, [] () -> QWidget* { return nullptr; },
         {{"RadioDisconnectClick", true}, {"RecorderRadioSetupClick", true}, {"ConnectRecorderClick", true},
          {"cbRadioDevicesItem", true}, {"MatrixLoadClick", true}}},
    };
    // The state is reset for every case: the radio list is refilled, all MDI children are closed,
    // and at most one new child is added before the rules run.
    for (const auto& c : cases) {
        Link.FLinked = c.Linked;
        Link.FIsRadio = c.Radio;
        main->cbRadioDevices->clear();
        for (int i = 0; i < c.KnownIds; ++i)
            main->cbRadioDevices->addItem(QString("R%1").arg(i));
        main->MdiArea()->closeAllSubWindows();
        // A plain QWidget child is a window that is none of the charts, so Print and Display
        // report stay disabled as with no window. A time history enables Print only, and a matrix
        // enables both.
        if (QWidget* chart = c.Chart())
            main->MdiArea()->addSubWindow(chart)->show();
        // Without this call the rules would only run at the next idle; the test checks them at
        // once.
        main->UpdateMainActions();
        for (const auto& [name, enabled] : c.Expected)
            EXPECT_EQ(main->Command(name)->isEnabled(), enabled) << name << " linked " << c.Linked << " radio " << c.Radio;
    }
}

TEST_F(MainWindow, IdleHandlerRunsWhenTheEventLoopWaits)
{
    auto main = Make();
    main->FormShow();
    // FLinked is set without calling UpdateMainActions, so Matrix load can only become enabled
    // through an idle pass of the window.
    Link.FLinked = true;
    QSignalSpy idle(main.get(), &TfrmMain::MainActionsUpdated);
    // A local event loop runs for 50 ms. The window's idle handler must run in it at least once
    // and report this with MainActionsUpdated.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(idle.count(), 1);
    EXPECT_TRUE(main->Command("MatrixLoadClick")->isEnabled());
}

TEST_F(MainWindow, AdminPanelAndAdministrationMenu)
{
    // The expected panel text places counter 2 as "Timeout" (3) and counter 4 as "Rec-CRC-Err"
    // (1); the other two counters stay 0.
    Link.Counters[2] = 3;
    Link.Counters[4] = 1;
    auto admin = Make(OrmalixVariant(), {"/admin"});
    admin->FormShow();
    admin->UpdateMainActions();
    EXPECT_EQ(admin->StatusBar()->TextPanel(4)->text(), "Timeout: 3, Dataerror: 0, Rec-CRC-Err: 1, Send-CRC-Err: 0");
    EXPECT_TRUE(admin->Menu("Administration")->menuAction()->isVisible());
    EXPECT_TRUE(admin->Command("FirmwareUpgradeClick")->isVisible());
    // The admin window is destroyed before the next Make replaces DM and Project.
    admin.reset();

    auto plain = Make();
    plain->FormShow();
    plain->UpdateMainActions();
    // Without /admin, panel 4 stays empty and both the Administration menu and Firmware upgrade
    // are hidden.
    EXPECT_EQ(plain->StatusBar()->TextPanel(4)->text(), "");
    EXPECT_FALSE(plain->Menu("Administration")->menuAction()->isVisible());
    EXPECT_FALSE(plain->Command("FirmwareUpgradeClick")->isVisible());
}

TEST_F(MainWindow, SecondProgramDifferences)
{
    // The QL2 variant uses ORMALIX_QL2 in folder and file names and ORMALIX-QL2 as its title,
    // while its help command keeps the ORMALIX caption.
    auto main = Make(OrmalixQL2Variant());
    main->FormShow();
    EXPECT_EQ(main->windowTitle(), "ORMALIX-QL2");
    EXPECT_EQ(main->SettingsFolder, Home.SettingsFolder("ORMALIX_QL2"));
    EXPECT_EQ(main->SettingsFile(), Home.SettingsFolder("ORMALIX_QL2") + "ORMALIX_QL2.ini");
    // The scratch project's path is the settings folder plus the program name in angle brackets.
    EXPECT_EQ(main->ScratchProjectPath(), Home.SettingsFolder("ORMALIX_QL2") + "<ORMALIX_QL2>");
    EXPECT_EQ(main->DocumentsFolder, Home.Path() + "/Documents/ORMALIX_QL2/");
    EXPECT_FALSE(main->Command("MonitorLvdtPositionClick")->isVisible());
    EXPECT_EQ(main->Command("HelpClick")->text(), "ORMALIX Help");
    // At start the window makes the settings folder the current folder, with the trailing slash
    // that SettingsFolder keeps.
    EXPECT_EQ(QDir::currentPath() + "/", main->SettingsFolder);
}

// Without a settings file, these are the defaults: style 1 with look "Office 11", every report
// flag on, extra wait time 4, FFT window 0, no radio ids and no selection, battery bar at 55, and
// no box shown.
TEST_F(MainWindow, FoldersAndDefaultsWithoutSettingsFile)
{
    auto main = Make();
    EXPECT_EQ(main->SettingsFolder, Home.SettingsFolder());
    EXPECT_EQ(main->DatabaseFolder, main->SettingsFolder);
    EXPECT_TRUE(QFileInfo(main->DocumentsFolder).isDir());
    main->FormShow();
    EXPECT_EQ(main->Style, 1);
    EXPECT_EQ(main->property("Look").toString(), "Office 11");
    for (bool flag : main->ReportFlags)
        EXPECT_TRUE(flag);
    EXPECT_EQ(main->ExtraWaitTime, 4);
    EXPECT_EQ(main->cbFFTWindow->currentIndex(), 0);
    EXPECT_EQ(main->cbRadioDevices->count(), 0);
    EXPECT_EQ(main->cbRadioDevices->currentIndex(), -1);
    EXPECT_TRUE(main->RecentFiles().Items().isEmpty());
    EXPECT_TRUE(main->ProjectName.isEmpty());
    EXPECT_EQ(main->StatusBar()->TextPanel(1)->text(), " No device connected");
    EXPECT_TRUE(main->StatusBar()->Panel(2)->isHidden());
    EXPECT_TRUE(main->StatusBar()->Panel(3)->isHidden());
    EXPECT_TRUE(main->StatusBar()->Panel(5)->isHidden());
    EXPECT_EQ(main->StatusBar()->BatteryBar()->value(), 55);
    EXPECT_TRUE(main->StatusBar()->SettingsNotice()->isHidden());
    EXPECT_TRUE(Prompts.Shown.empty());
}

// The window moves to its settings folder at start: a relative folder from the environment would name
// another folder from then on. A relative XDG_DATA_HOME is passed over, as XDG says; a relative HOME is
// taken from the start folder. The settings are written where they are read.
TEST_F(MainWindow, RelativeFoldersOfTheEnvironmentAreResolvedBeforeTheMove)
{
    // In the first case HOME keeps the fixture's value and XDG_DATA_HOME is the relative "data",
    // which is passed over in favour of HOME/.local/share. In the second case HOME is the relative
    // "home", which resolves against the start folder, and XDG_DATA_HOME is empty.
    const struct {
        const char* HomeVariable;
        const char* DataHome;
        QString Settings, Documents;
    } cases[] = {
        {nullptr, "data", Home.Path() + "/.local/share/ORMALIX/", Home.Path() + "/Documents/ORMALIX/"},
        {"home", "", Home.Path() + "/home/.local/share/ORMALIX/", Home.Path() + "/home/Documents/ORMALIX/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Settings.toStdString());
        // The current folder is set again for each case, because the previous window moved it to
        // its settings folder.
        ASSERT_TRUE(QDir::setCurrent(Home.Path()));
        if (c.HomeVariable)
            qputenv("HOME", c.HomeVariable);
        qputenv("XDG_DATA_HOME", c.DataHome);
        auto main = Make();
        EXPECT_EQ(main->SettingsFolder.toStdString(), c.Settings.toStdString());
        EXPECT_EQ(main->DocumentsFolder.toStdString(), c.Documents.toStdString());
        main->show();
        main->FormShow();
        // Closing writes the settings file and the library file conductors.kd3. Finding both at
        // the expected absolute path shows that the folders were resolved before the move.
        EXPECT_TRUE(main->StartUpDone());
        ASSERT_TRUE(main->close());
        EXPECT_TRUE(QFile::exists(c.Settings + "ORMALIX.ini"));
        EXPECT_TRUE(QFile::exists(c.Settings + "conductors.kd3"));
        // The message after << only runs when the expectation fails, so front() is only reached
        // when Shown holds at least one box.
        EXPECT_TRUE(Prompts.Shown.empty()) << Prompts.Shown.front().Text.toStdString();
    }
}

// Each reader and writer of the settings meets a refused file; the session says so once on standard
// error and once in the status bar, with the reason, and the file stays as it is.
TEST_F(MainWindow, ARefusedSettingsFileIsToldOnce)
{
    const QString file = Home.SettingsFolder() + "ORMALIX.ini";
    // mkpath on the file's own path leaves a folder named ORMALIX.ini where the settings file
    // belongs, so every read and write of it is refused.
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file belongs
    // Standard error is captured over the window's whole life, including the write at close, so
    // the count below covers every reader and writer.
    testing::internal::CaptureStderr();
    {
        auto main = Make();
        main->FormShow();
        const QLabel* notice = main->StatusBar()->SettingsNotice();
        EXPECT_FALSE(notice->isHidden());
        EXPECT_EQ(notice->text(), "Settings file not used: it is not a regular file");
        EXPECT_TRUE(notice->toolTip().startsWith(file + "\nit is not a regular file.")) << notice->toolTip().toStdString();
        EXPECT_TRUE(main->close());
    }
    // Only lines that start with "settings file:" are kept. Comparing them to a one-element list
    // checks both the wording and that the refusal is told just once.
    const QStringList said = QString::fromStdString(testing::internal::GetCapturedStderr()).split('\n');
    EXPECT_EQ(said.filter(QRegularExpression("^settings file:")),
              QStringList{"settings file: cannot read " + file +
                          ": it is not a regular file; default settings are used and the file is left as it is"});
    // The refused path is still a folder: nothing removed or replaced it.
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// The notice takes the room the status bar's panels leave: its text never widens the window.
TEST_F(MainWindow, ARefusedSettingsFilesNoticeLeavesTheWindowsLeastWidth)
{
    int least = 0;
    {
        auto main = Make();
        main->show();
        main->FormShow();
        // The least width is measured with a usable settings file. The first close wrote
        // ORMALIX.ini, which is why the removal below must succeed before a folder takes its
        // place.
        least = main->minimumSizeHint().width();
        ASSERT_TRUE(main->close());
    }
    ASSERT_TRUE(QFile::remove(Home.SettingsFolder() + "ORMALIX.ini"));
    ASSERT_TRUE(QDir().mkpath(Home.SettingsFolder() + "ORMALIX.ini"));
    testing::internal::CaptureStderr();
    auto main = Make();
    main->show();
    main->FormShow();
    QCoreApplication::processEvents();
    // The captured output is dropped; capturing it only keeps the refusal out of the test log.
    testing::internal::GetCapturedStderr();
    const QLabel* notice = main->StatusBar()->SettingsNotice();
    EXPECT_TRUE(notice->isVisible());
    // It keeps room for an ellipsis, far less than its text.
    EXPECT_LT(main->minimumSizeHint().width() - least, notice->fontMetrics().horizontalAdvance(notice->text()) / 4);
    EXPECT_GT(notice->width(), 0);
}

TEST_F(MainWindow, SettingsAreReadAndClampedAndWrittenBackAtClose)
{
    // Each value is chosen to be kept, clamped or skipped. Style 2 comes back as 1; ShowLifetime 7
    // counts as on and is written back as "1"; WindowsIndex 77 becomes 7. The empty Device2 and
    // MRU Item2 are dropped, so SelectedDevice 1 picks "C3", the second of the two ids kept.
    WriteIni("ORMALIX", "[Main]\nStyle=2\nBuild=0.9\n[Report]\nShowWindChart=0\nShowLifetime=7\n"
                        "[Comm]\nSingleMeasurementExtraWaitTime=9\n[FFT]\nWindowsIndex=77\n"
                        "[Devices]\nNumberOfDevices=3\nDevice1=A1\nDevice2=\nDevice3=C3\nSelectedDevice=1\n"
                        "[MRUList]\nItem1=/p/one.kd3\nItem2=\nItem3=/p/three.kd3\n"
                        "[Project]\nName=/p/last\n");
    auto main = Make();
    main->FormShow();
    EXPECT_EQ(main->Style, 1);
    EXPECT_FALSE(main->ReportFlags[2]);
    EXPECT_TRUE(main->ReportFlags[10]);
    EXPECT_EQ(main->ExtraWaitTime, 9);
    EXPECT_EQ(main->cbFFTWindow->currentIndex(), 7);
    ASSERT_EQ(main->cbRadioDevices->count(), 2);
    EXPECT_EQ(main->cbRadioDevices->currentText(), "C3");
    EXPECT_EQ(main->RecentFiles().Items(), QStringList({"/p/one.kd3", "/p/three.kd3"}));
    EXPECT_EQ(main->ProjectName, "/p/last");

    // The XP style is written back as Style 0.
    main->Command("StyleXpClick")->trigger();
    EXPECT_EQ(main->property("Look").toString(), "XP");
    // A new recent file goes to Item1 and the older entries move down one place, with the empty
    // entry no longer among them.
    main->AddRecentFile("/p/new.kd3");
    EXPECT_TRUE(main->close());

    const TMyIniFile ini(main->SettingsFile());
    EXPECT_EQ(ini.ReadInteger("Main", "Style", -1), 0);
    // The Build read from the file stays in the window, while the file gets this program's version
    // at close.
    EXPECT_EQ(main->Build, "0.9");
    EXPECT_EQ(ini.ReadString("Main", "Build", ""), ProgramVersionText());
    EXPECT_EQ(ini.ReadString("MRUList", "Item1", ""), "/p/new.kd3");
    EXPECT_EQ(ini.ReadString("MRUList", "Item2", ""), "/p/one.kd3");
    EXPECT_EQ(ini.ReadString("MRUList", "Item3", ""), "/p/three.kd3");
    EXPECT_EQ(ini.ReadString("Report", "ShowLifetime", ""), "1");
    EXPECT_EQ(ini.ReadString("Report", "ShowWindChart", ""), "0");
    EXPECT_EQ(ini.ReadInteger("FFT", "WindowsIndex", -1), 7);
    EXPECT_EQ(ini.ReadInteger("Devices", "SelectedDevice", -9), 1);
    EXPECT_EQ(ini.ReadString("Devices", "Device2", "x"), "");  // radio ids are the radio windows' to write
    EXPECT_EQ(ini.ReadString("Project", "Name", "x"), "");      // the scratch project was open
    EXPECT_TRUE(ini.ValueExists("frmMain", "Maximized"));
    // Closing shuts the link down exactly once.
    EXPECT_EQ(Link.CloseDowns, 1);
}

TEST_F(MainWindow, ToolbarLayoutComesBackOnlyForTheSameBuild)
{
    {
        auto main = Make();
        main->FormShow();
        // The first start hides the Recorder toolbar and shows the Style toolbar. The close saves
        // this layout with the build.
        main->ToolBar("Recorder toolbar")->hide();
        main->ToolBar("Style toolbar")->show();
        ASSERT_TRUE(main->close());
    }
    {
        auto main = Make();
        main->FormShow();
        EXPECT_TRUE(main->ToolBar("Recorder toolbar")->isHidden());
        EXPECT_FALSE(main->ToolBar("Style toolbar")->isHidden());
    }
    // With Build rewritten to 0.1.0, the third start falls back to the default layout: Recorder
    // toolbar shown, Style toolbar hidden.
    TMyIniFile(Home.SettingsFolder() + "ORMALIX.ini").WriteString("Main", "Build", "0.1.0");
    auto main = Make();
    main->FormShow();
    EXPECT_FALSE(main->ToolBar("Recorder toolbar")->isHidden());
    EXPECT_TRUE(main->ToolBar("Style toolbar")->isHidden());
}

// A project saved as "Span.KD3" on a file system that tells letter cases apart: opened from the
// command line, remembered without its extension and opened again at the next start.
TEST_F(MainWindow, ProjectWithUpperCaseExtensionOpensAtStartAndNextStart)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("Span.KD3");
    {
        // The project is made through its own TDM in an inner scope, so the file is closed before
        // the window opens it.
        TDM made(OrmalixVariant());
        OpenNewProject(made, QFile::encodeName(file).toStdString(), OrmalixVariant());
    }
    {
        auto main = Make(OrmalixVariant(), {file});
        main->FormShow();
        EXPECT_TRUE(Prompts.Shown.empty());
        EXPECT_EQ(Project->OpenFileName(), file);
        ASSERT_TRUE(main->close());
    }
    // The name is stored without its ".KD3" extension. The next start below must still find the
    // file although the extension's case is not the lower-case one.
    EXPECT_EQ(TMyIniFile(Home.SettingsFolder() + "ORMALIX.ini").ReadString("Project", "Name", ""),
              QDir(dir.path()).filePath("Span"));
    auto next = Make();
    next->FormShow();
    EXPECT_TRUE(Prompts.Shown.empty());
    EXPECT_EQ(Project->OpenFileName(), file);
}

// A project named on the command line by bytes that are not UTF-8 is told so, instead of "not found"
// or the last project; given another name as advised, it opens.
TEST_F(MainWindow, CommandLineProjectWhoseNameIsNotUtf8IsToldSoAndOpensRenamed)
{
    // The last project is set to /p/last, so falling back to it instead of reporting the name
    // would show up as another result.
    WriteIni("ORMALIX", "[Project]\nName=/p/last\n");
    QTemporaryDir dir;
    // The name ends in a lone byte 0xE9 before ".kd3", which is not valid UTF-8 on its own.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.kd3";
    {
        TDM made(OrmalixVariant());
        OpenNewProject(made, raw.toStdString(), OrmalixVariant());
    }
    {
        // RawArguments is cleared right after this Make, so the later start takes its command line
        // as ordinary text.
        RawArguments = {raw};
        auto main = Make();
        RawArguments.clear();
        main->FormShow();
        ASSERT_EQ(Prompts.Shown.size(), 1u);
        EXPECT_EQ(Prompts.Shown[0].Kind, "Warning");
        // In the shown name, the byte that is not UTF-8 appears as the replacement character
        // U+FFFD (bytes EF BF BD).
        EXPECT_EQ(Prompts.Shown[0].Text.toStdString(),
                  ("Cannot open database:\r" + dir.path() + QString::fromUtf8("/caf\xEF\xBF\xBD.kd3") +
                   "\r\rIts name holds bytes that are not UTF-8 text, so the file cannot be found by it. Give the "
                   "file another name, for example in the file manager, and open it again.")
                      .toStdString());
        // The scratch project is opened, not /p/last from the settings.
        EXPECT_TRUE(Project->IsScratchProject());
        ASSERT_TRUE(main->close());
    }
    Prompts.Shown.clear();
    const QString renamed = dir.filePath("cafe.kd3");
    // The rename works on the raw bytes, because the old name cannot be given as a QString.
    ASSERT_EQ(::rename(raw.constData(), QFile::encodeName(renamed).constData()), 0);
    auto main = Make(OrmalixVariant(), {renamed});
    main->FormShow();
    EXPECT_TRUE(Prompts.Shown.empty());
    EXPECT_EQ(Project->OpenFileName(), renamed);
}

TEST_F(MainWindow, StartUpOpensTheNamedProjectOrTheScratchProject)
{
    // The missing project gets ".kd3" appended in the warning. The start goes on with the scratch
    // project, all tables open and the library made in the database folder.
    WriteIni("ORMALIX", "[Project]\nName=/p/missing\n");
    auto main = Make();
    main->FormShow();
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Warning");
    EXPECT_EQ(Prompts.Shown[0].Text, "Cannot open database:\r/p/missing.kd3\r\rThe file was not found.");
    EXPECT_TRUE(Project->IsScratchProject());
    EXPECT_TRUE(Project->AllTablesOpen());
    EXPECT_EQ(main->windowTitle(), "ORMALIX");
    EXPECT_TRUE(QFileInfo::exists(main->DatabaseFolder + "conductors.kd3"));

    main->UpdateMainActions();
    // Save is disabled for an unedited scratch project while Save as stays enabled. An edit
    // enables Save, and the edits are then discarded so that the close below does not ask.
    EXPECT_FALSE(main->Command("FileSaveClick")->isEnabled());
    EXPECT_TRUE(main->Command("FileSaveAsClick")->isEnabled());
    DM->MarkEdited();
    main->UpdateMainActions();
    EXPECT_TRUE(main->Command("FileSaveClick")->isEnabled());
    DM->DiscardEdits();

    ASSERT_TRUE(main->close());
    // While the scratch project is open, an empty name is stored, so the next start does not look
    // for it.
    EXPECT_EQ(TMyIniFile(main->SettingsFile()).ReadString("Project", "Name", "x"), "");
}

// A folder's name from the environment is shown as any file's name is: escaped and cut.
TEST_F(MainWindow, ASettingsFolderThatCannotBeMadeIsNamedEscapedAndCut)
{
    // The blocker's name is 200 'n' characters, then U+202E, then "x". It is a file where the data
    // folder should be made.
    const QString blocker = Home.Path() + "/" + QString(200, 'n') + QChar(0x202E) + "x";
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));  // a file where the data folder should be
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    auto main = Make();
    // The environment is process-wide, so the variable is removed right after the start that
    // needed it.
    qunsetenv("XDG_DATA_HOME");
    ASSERT_GE(Prompts.Shown.size(), 1u);
    const QString& text = Prompts.Shown[0].Text;
    EXPECT_TRUE(text.startsWith("Cannot create ")) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
    // The message escapes the UTF-8 bytes of U+202E as the text \xE2\x80\xAE and cuts the long
    // name, so the run of 200 'n' never appears whole.
    EXPECT_TRUE(text.contains("\\xE2\\x80\\xAE")) << text.toStdString();
    EXPECT_FALSE(text.contains(QString(200, 'n'))) << text.toStdString();
}

TEST_F(MainWindow, SettingsFolderThatCannotBeMadeIsReported)
{
    const QString blocker = Home.Path() + "/.local/share";
    QDir().mkpath(Home.Path() + "/.local");
    // A file at .local/share blocks the default data folder ORMALIX must be made in.
    QFile(blocker).open(QIODevice::WriteOnly);  // a file where the data folder should be
    auto main = Make();
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Error");
    EXPECT_EQ(Prompts.Shown[0].Text, "Cannot create " + blocker + "/ORMALIX/\r\r\"" + blocker +
                                         "\" is a file, where a folder belongs (Not a directory). Move or rename that "
                                         "file, and start the program again.");
    // When the folder cannot be made, both folders stay empty instead of falling back to another
    // place.
    EXPECT_TRUE(main->DatabaseFolder.isEmpty());
    EXPECT_TRUE(main->SettingsFolder.isEmpty());
    const QString cwd = QDir::currentPath();
    main->show();
    main->FormShow();
    EXPECT_EQ(main->Style, 1);
    // FormShow then reports the database that cannot be opened (an empty folder) and the scratch
    // project "<ORMALIX>" that cannot be made, and the window closes.
    ASSERT_EQ(Prompts.Shown.size(), 3u);
    EXPECT_EQ(Prompts.Shown[1].Text, "Cannot open database:\r");
    EXPECT_EQ(Prompts.Shown[2].Text, "Cannot create database:\r<ORMALIX>");
    EXPECT_FALSE(main->isVisible());  // the program ends
    // None of the settings or library files may end up in the current folder.
    for (const char* file : {"ORMALIX.ini", "FORM.INI", "conductors.kd3", "layers.kd3", "materials.kd3"})
        EXPECT_FALSE(QFile::exists(cwd + "/" + file)) << file;
}

// The start-up box about a settings folder that cannot be made says what stands in the way and how to
// go on; done as it says, the next start makes the folder.
TEST_F(MainWindow, ASettingsFolderThatCannotBeMadeSaysWhyAndItsWayOnWorks)
{
    // Each case breaks the data folder, starts as an ordinary user and expects the exact error. It
    // then mends the folder, starts again and expects no box and the default settings folder, and
    // finally removes the data folder for the next case.
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder closed to an ordinary user needs root to be made";
    const QString data = Home.Path() + "/.local/share";
    struct TCase {
        const char* Name;
        std::function<void()> Break, Mend;
        QString Said;
    };
    const std::vector<TCase> cases = {
        {"a file where a folder belongs",
         [&] {
             QFile blocker(data);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         [&] { QFile::remove(data); },
         "Cannot create " + data + "/ORMALIX/\r\r\"" + data +
             "\" is a file, where a folder belongs (Not a directory). Move or rename that file, and start the program "
             "again."},
        {"a folder that cannot be written",
         [&] {
             QDir().mkpath(data);
             // With 0555 the folder can be read but not written, so ORMALIX cannot be made inside
             // it.
             chmod(QFile::encodeName(data).constData(), 0555);
         },
         [&] { chmod(QFile::encodeName(data).constData(), 0777); },
         "Cannot create " + data + "/ORMALIX/\r\rThe folder \"" + data +
             "\" cannot be written (Permission denied). Make it writable, or ask its owner to, and start the program "
             "again."},
    };
    // Everything else an ordinary user's start needs.
    ASSERT_TRUE(QDir().mkpath(Home.Path() + "/.local"));
    ASSERT_TRUE(QDir().mkpath(Home.Path() + "/Documents/ORMALIX"));
    // The home and .local folders are opened to everyone so that the ordinary user's start only
    // meets the break of each case.
    for (const QString& folder : {Home.Path(), Home.Path() + "/.local"})
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0777), 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Break();
        Prompts.Shown.clear();
        {
            TAsOrdinaryUser user;
            auto main = Make();
            ASSERT_EQ(Prompts.Shown.size(), 1u);
            EXPECT_EQ(Prompts.Shown[0].Kind, "Error");
            EXPECT_EQ(Prompts.Shown[0].Text.toStdString(), c.Said.toStdString());
            EXPECT_TRUE(main->SettingsFolder.isEmpty());
        }
        c.Mend();
        Prompts.Shown.clear();
        {
            TAsOrdinaryUser user;
            auto main = Make();
            EXPECT_TRUE(Prompts.Shown.empty()) << Prompts.Shown.front().Text.toStdString();
            EXPECT_EQ(main->SettingsFolder, Home.SettingsFolder());
        }
        // The data folder is removed after each case, so the next case starts from nothing.
        QDir(data).removeRecursively();
    }
}

// Without HOME the home folder is the one the user database names, as the shell and other programs
// take it; the settings folder lies below it.
TEST_F(MainWindow, WithoutHomeTheUserDatabaseNamesTheHomeFolder)
{
    // The user database's entry for the effective user gives the home folder expected once HOME is
    // unset.
    const passwd* root = getpwuid(geteuid());
    ASSERT_NE(root, nullptr);
    const QString home = QString::fromLocal8Bit(root->pw_dir);
    qunsetenv("HOME");
    // TakeHomeFromUserDatabaseWhenUnset fills HOME from that entry, so QDir::homePath follows it.
    TakeHomeFromUserDatabaseWhenUnset();
    EXPECT_EQ(QDir::homePath(), home);

    // An ordinary user whose home is not there: the box names the folder below that home.
    if (geteuid() != 0)
        GTEST_SKIP() << "another user needs root";
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    TAsOrdinaryUser user;
    const passwd* nobody = getpwuid(geteuid());
    ASSERT_NE(nobody, nullptr);
    const QString nobodysHome = QString::fromLocal8Bit(nobody->pw_dir);
    // The rest only runs for an ordinary user whose home folder does not exist, so the start
    // cannot write anything into a real home.
    if (QFileInfo::exists(nobodysHome))
        GTEST_SKIP() << "the ordinary user's home is there: a start would write into it";
    auto main = Make();
    ASSERT_GE(Prompts.Shown.size(), 1u);
    EXPECT_TRUE(Prompts.Shown[0].Text.startsWith("Cannot create " + nobodysHome + "/.local/share/ORMALIX/\r\r"))
        << Prompts.Shown[0].Text.toStdString();
    EXPECT_EQ(QDir::homePath(), nobodysHome);
}

TEST_F(MainWindow, LibraryThatCannotBeOpenedEndsTheProgram)
{
    // A folder with content stands where the library file conductors.kd3 belongs, so the library
    // cannot be opened.
    QDir().mkpath(Home.SettingsFolder() + "conductors.kd3/not-a-file");
    auto main = Make();
    main->show();
    main->FormShow();
    ASSERT_GE(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Error");
    EXPECT_EQ(Prompts.Shown[0].Text, "Cannot open database:\r" + Home.SettingsFolder());
    // The window closes after the error, and the close still writes the settings.
    EXPECT_FALSE(main->isVisible());
    // The close wrote the settings all the same.
    EXPECT_TRUE(TMyIniFile(main->SettingsFile()).ValueExists("Main", "Build"));
}

TEST_F(MainWindow, HugeDeviceCountDoesNotHangStartUp)
{
    // A huge device count with only Device1 given, and a negative selection: the start must still
    // finish, keep just the one id, and select none.
    WriteIni("ORMALIX", "[Devices]\nNumberOfDevices=2000000000\nDevice1=A1\nSelectedDevice=-40\n");
    auto main = Make();
    main->FormShow();
    ASSERT_EQ(main->cbRadioDevices->count(), 1);
    EXPECT_EQ(main->cbRadioDevices->currentIndex(), -1);
}

TEST_F(MainWindow, CommandLineProjectWinsOverSettings)
{
    WriteIni("ORMALIX", "[Project]\nName=/p/last\n");
    // A relative name is the start folder's, though the window moves to the settings folder.
    ASSERT_TRUE(QDir::setCurrent(Home.Path()));
    // The relative name resolves against the start folder, which is Home here. ProjectName keeps
    // it without its extension and wins over /p/last.
    auto main = Make(OrmalixVariant(), {"lines/span.kd3"});
    main->FormShow();
    EXPECT_EQ(main->ProjectName, Home.Path() + "/lines/span");
}

TEST_F(MainWindow, CloseQueryFollowsTheSaveAnswer)
{
    // Answer is what AskSaveChanges returns. Scratch chooses between Save as and Save. The last
    // three fields count the calls expected. For example, answer 1 on a scratch project calls Save
    // as once and closes only if it returns true; answer 2 discards a named project but closes a
    // scratch project with nothing discarded; -1 keeps the window open.
    struct {
        int Answer;
        bool Scratch;
        bool SaveResult;  // of Save as for the scratch project, else of Save
        bool Closes;
        int SaveAs, Save, Discard;
    } cases[] = {
        {0, true, false, true, 0, 0, 0},   {-1, false, false, false, 0, 0, 0}, {1, true, false, false, 1, 0, 0},
        {1, true, true, true, 1, 0, 0},    {1, false, true, true, 0, 1, 0},    {2, false, false, true, 0, 0, 1},
        {2, true, false, true, 0, 0, 0},
        // A save that failed keeps the program open: its changes are still there to be saved.
        {1, false, false, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        auto main = Make();
        main->FormShow();
        int saveAs = 0, save = 0, discard = 0;
        main->AskSaveChanges = [&] { return c.Answer; };
        main->IsScratchProject = [&] { return c.Scratch; };
        main->SaveProjectAs = [&](bool Reopen) {
            EXPECT_TRUE(Reopen);
            ++saveAs;
            return c.SaveResult;
        };
        main->SaveProject = [&] {
            ++save;
            return c.SaveResult;
        };
        main->DiscardChanges = [&] { ++discard; };
        EXPECT_EQ(main->close(), c.Closes) << c.Answer << c.Scratch;
        EXPECT_EQ(saveAs, c.SaveAs);
        EXPECT_EQ(save, c.Save);
        EXPECT_EQ(discard, c.Discard);
        // This leaves the window with an answer that captures nothing from this iteration, whose
        // locals end with it.
        main->AskSaveChanges = [] { return 0; };
    }
}

TEST_F(MainWindow, ExceptionInACommandBecomesAnErrorBox)
{
    auto main = Make();
    // OnCommand replaces the command's handler. The exception's message becomes the text of an
    // Error box instead of leaving the command.
    main->OnCommand("MatrixOpenClick", [] { throw std::runtime_error("table not open"); });
    main->Command("MatrixOpenClick")->trigger();
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Error");
    EXPECT_EQ(Prompts.Shown[0].Text, "table not open");
}

TEST_F(MainWindow, ResultMessagesGoThroughThePrompts)
{
    auto main = Make();
    main->ShowResultMessage(7);
    main->ShowResultMessage(9);
    main->ShowResultMessage(1);
    main->ShowResultMessage(102);
    main->ShowResultMessage(2);
    // Five result codes give three boxes, so two of them show nothing. The last box shown is the
    // time-out error with its exact text.
    ASSERT_EQ(Prompts.Shown.size(), 3u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Information");
    EXPECT_EQ(Prompts.Shown[1].Kind, "Information");
    EXPECT_EQ(Prompts.Shown[2].Kind, "Error");
    EXPECT_EQ(Prompts.Shown[2].Text, "Timeout ERROR\rPlease check connection to recorder");
}

TEST_F(MainWindow, WakeUpOverTheLinkRefusesTheOtherGenerationUnlessAnyTypeIsAllowed)
{
    auto main = Make();
    // With a QL recorder on the link and no type allowed, WakeRecorder returns 10 without sending
    // any check. Code 10 shows as a warning.
    Link.FType = rtQL;
    EXPECT_EQ(main->WakeRecorder(false), 10);
    EXPECT_EQ(Link.Checks, 0);
    main->ShowResultMessage(10);
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Warning");

    // When any type is allowed, one check goes over the link and the scripted reply 0 is returned.
    Link.Replies = {0};
    EXPECT_EQ(main->WakeRecorder(true), 0);
    EXPECT_EQ(Link.Checks, 1);
}

TEST_F(MainWindow, WindowMenuClosesChartsAndListsWindows)
{
    auto main = Make();
    auto* matrix = main->MdiArea()->addSubWindow(NewMatrixChart());
    matrix->setWindowTitle("Matrix 1");
    auto* hist = main->MdiArea()->addSubWindow(NewTimeHistChart());
    hist->setWindowTitle("Time history 1");
    auto* slow = main->MdiArea()->addSubWindow(NewSlowTimeHistChart());
    slow->setWindowTitle("Wind 1");
    auto* other = main->MdiArea()->addSubWindow(new QWidget);
    other->setWindowTitle("Other");
    for (auto* w : main->MdiArea()->subWindowList())
        w->show();
    main->MdiArea()->setActiveSubWindow(hist);

    QMenu* menu = main->Menu("Window");
    // The Window menu is refilled when about to show: one checkable entry per MDI child in the
    // order added, with the active child checked.
    emit menu->aboutToShow();
    QStringList listed;
    QString checked;
    for (QAction* a : menu->actions())
        if (a->isCheckable()) {
            listed << a->text();
            if (a->isChecked())
                checked = a->text();
        }
    EXPECT_EQ(listed, QStringList({"Matrix 1", "Time history 1", "Wind 1", "Other"}));
    EXPECT_EQ(checked, "Time history 1");

    // A real time history window makes ActiveChart TimeHist. Changing the FFT window must then
    // recompute its spectra without any error box.
    auto* real = main->MdiArea()->addSubWindow(new TfrmChildTimeHist(TRecorderSetup{}, TTimeHistData{}, 1));
    real->show();
    main->MdiArea()->setActiveSubWindow(real);
    EXPECT_EQ(main->ActiveChart(), TActiveChart::TimeHist);
    main->cbFFTWindow->setCurrentIndex(4);  // recomputes the spectra; must not raise
    EXPECT_TRUE(Prompts.Shown.empty());

    main->Command("CloseAllClick")->trigger();
    // The closed windows are deleted later, so the posted deletions are run before counting. Only
    // the window that is not a chart remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(main->MdiArea()->subWindowList()[0]->windowTitle(), "Other");
}

TEST_F(MainWindow, RecentFileMissingOnDiskIsReportedAndKept)
{
    auto main = Make();
    main->FormShow();
    QStringList opened;
    // The hook records each recent file opened and passes it on to the project's handling.
    main->OpenRecentFile = [&](const QString& File) {
        opened << File;
        Project->MRUListItemClick(File);
    };
    const QString present = Home.Path() + "/present.kd3";
    QFile(present).open(QIODevice::WriteOnly);
    main->AddRecentFile("/nowhere/gone.kd3");
    main->AddRecentFile(present);
    // MRUItem2 is the older entry, gone.kd3, because each AddRecentFile puts the newest first. Its
    // missing file gives an Error box titled Open.
    main->findChild<QAction*>("MRUItem2")->trigger();
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Error");
    EXPECT_EQ(Prompts.Shown[0].Title, "Open");
    EXPECT_EQ(Prompts.Shown[0].Text, "/nowhere/gone.kd3\n\rFile not found.");
    main->findChild<QAction*>("MRUItem1")->trigger();
    EXPECT_EQ(opened, QStringList({"/nowhere/gone.kd3", present}));
    // The missing file stays in the list, and opening the present file moves it back to the top.
    EXPECT_EQ(main->RecentFiles().Items(), QStringList({present, "/nowhere/gone.kd3"}));
}

TEST_F(MainWindow, DroppingTwoFilesIsRefused)
{
    auto main = Make();
    main->FormShow();
    // Two files are refused with a Message box before either is opened. A single file that is not
    // a project is refused as an invalid format, and the scratch project stays open.
    main->DropFiles({"/a.kd3", "/b.kd3"});
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Message");
    EXPECT_EQ(Prompts.Shown[0].Text, "You can drop only one project file at a time!");
    const QString text = Home.Path() + "/notes.txt";
    QFile(text).open(QIODevice::WriteOnly);
    main->DropFiles({text});
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[1].Text, "Invalid file format:\r" + text + "\r\rIt is not a project file of ORMALIX.");
    EXPECT_TRUE(Project->IsScratchProject());
}

TEST_F(MainWindow, HelpOpensTheProgramsTopic)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        auto main = Make(*variant);
        main->Command("HelpClick")->trigger();
        ASSERT_NE(HelpWindow(), nullptr);
        // The test program has no help folder beside it: the window names the page it looked for.
        EXPECT_TRUE(HelpWindow()->toPlainText().contains(QString::fromStdString(variant->ProgramName) + ".html"));
        EXPECT_EQ(HelpWindow()->windowTitle(), main->Title() + " Help");
        main->ShowNoHelpMessage();
        EXPECT_EQ(Prompts.Shown.back().Text, "Sorry, currently no Help available.");
        EXPECT_EQ(Prompts.Shown.back().Kind, "Information");
        EXPECT_TRUE(main->close());
        // After the main window closes and the posted deletions run, the help window is gone with
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(HelpWindow(), nullptr);
    }
}

TEST_F(MainWindow, AboutBoxNamesTheProgramAndVersion)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        auto main = Make(*variant);
        QString caption, product, version;
        bool okEnabled = false;
        // The zero-time shot runs inside the modal loop of the about box. It reads the box's
        // fields, then clicks OK to end the loop so that trigger returns. The ASSERT only leaves
        // the lambda.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            caption = about->windowTitle();
            product = about->lblProductName->text();
            version = about->lblVersion->text();
            okEnabled = about->OKButton->isEnabled();
            about->OKButton->click();
        });
        main->Command("AboutClick")->trigger();
        const QString title = variant->IsQL2() ? "ORMALIX-QL2" : "ORMALIX";
        EXPECT_EQ(caption, "About " + title);
        EXPECT_EQ(product, title);
        EXPECT_EQ(version, "Version " + ProgramVersionText());
        EXPECT_TRUE(okEnabled);
        // Both variants keep the same caption for the About command.
        EXPECT_EQ(main->Command("AboutClick")->text(), "About ORMALIX");
    }
}

TEST(MainStatusBar, IndicatorsShowOneLampPerTriple)
{
    TMainStatusBar bar;
    struct {
        int Triple;
        bool On, Second;  // Second: radio for device/recorder, error for activity
        int Visible;
    } cases[] = {{0, false, false, 0}, {0, true, false, 1}, {0, true, true, 2}, {0, false, true, 0},
                 {1, false, false, 3}, {1, true, false, 4}, {1, true, true, 5},
                 {2, false, false, 6}, {2, true, false, 7}, {2, true, true, 8}, {2, false, true, 6}};
    for (const auto& c : cases) {
        // The three triples are indicators 0 to 2, 3 to 5 and 6 to 8. The visible one is 3 times
        // the triple, plus 0 for off, 1 for on, or 2 for on with the second flag; when off, the
        // second flag is ignored. For example, activity on with an error gives 3 × 2 + 2 = 8.
        if (c.Triple == 0)
            bar.ShowDeviceIndicator(c.On, c.Second);
        else if (c.Triple == 1)
            bar.ShowRecorderIndicator(c.On, c.Second);
        else
            bar.ShowActivityIndicator(c.On, c.Second);
        EXPECT_EQ(bar.VisibleIndicator(c.Triple), c.Visible);
    }
    // each call touches only its own triple
    bar.ShowDeviceIndicator(true, true);
    bar.ShowRecorderIndicator(true, false);
    bar.ShowActivityIndicator(true, true);
    EXPECT_EQ(bar.VisibleIndicator(0), 2);
    EXPECT_EQ(bar.VisibleIndicator(1), 4);
    EXPECT_EQ(bar.VisibleIndicator(2), 8);
}

}  // namespace
