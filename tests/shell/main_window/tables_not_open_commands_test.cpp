// A project whose tables are not all open (after a switch to a file whose tables then failed to open,
// or with the library gone) has nothing to show, edit or store into: the commands that work on the
// project are off until a project is open again, and only those.
#include "tests/shell/shell_fixtures.h"

#include "project/dm.h"
#include "project/project_file.h"
#include "shell/main_window/frm_main.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

// Every command that reads or writes the open project.
const std::set<std::string> ProjectCommands = {
    "FileSaveClick",         "FileSaveAsClick",          "ImportClick",
    "FileEditClick",         "MatrixLoadClick",          "MatrixOpenClick",
    "MatrixDeleteClick",     "LoadTimeHistoryClick",     "LoadAllTimeHistsClick",
    "TimehistoryOpenClick",  "TimehistoryDeleteClick",   "LoadSlowTimehistoryClick",
    "OpenSlowTimehistoryClick", "DeleteSlowTimehistoryClick"};

struct TClosingCase {
    const char* Name;
    const TVariant* Variant;
    std::function<void(TDM&)> CloseTables;
};

class TablesNotOpen : public ::testing::TestWithParam<TClosingCase> {
protected:
    void SetUp() override
    {
        // A recorder answering over the dongle with recorders known: every link rule lets its command run.
        Link.FConnected = Link.FLinked = Link.FIsRadio = true;
        TMainOptions options;
        options.Variant = GetParam().Variant;
        options.CommandLine = ParseCommandLine({"/admin"}, *GetParam().Variant);
        options.Prompts = &Prompts;
        options.Link = &Link;
        options.ShowSplash = false;
        Main = std::make_unique<TfrmMain>(options);
        DM = std::make_unique<TDM>(*GetParam().Variant);
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        Main->ConnectProject(*Project, *DM);
        Main->show();
        Main->FormShow();
        Main->cbRadioDevices->addItem(QStringLiteral("0815"));
    }

    std::map<std::string, bool> EnabledCommands()
    {
        Main->UpdateMainActions();
        std::map<std::string, bool> enabled;
        for (QAction* action : Main->Commands())
            enabled[action->objectName().toStdString()] = action->isEnabled();
        return enabled;
    }

    TTempHome Home;
    TFakePrompts Prompts;
    TScriptedLink Link;
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
};

TEST_P(TablesNotOpen, TheProjectCommandsAreOffAndOnlyThey)
{
    ASSERT_TRUE(Main->StartUpDone());
    ASSERT_TRUE(Project->AllTablesOpen());
    TDataSet& devices = DM->nxTDevices;  // unsaved changes, so that Save would be live too
    devices.Append();
    devices.Edit();
    devices.SetValue("SERIALNO", std::string("04711234"));
    devices.Post();
    const std::map<std::string, bool> open = EnabledCommands();
    for (const std::string& name : ProjectCommands) {
        ASSERT_TRUE(open.count(name)) << name;
        EXPECT_TRUE(open.at(name)) << name << " is off with the project open";
    }

    GetParam().CloseTables(*DM);
    ASSERT_FALSE(Project->AllTablesOpen());
    const std::map<std::string, bool> notOpen = EnabledCommands();
    for (const auto& [name, enabledWithProject] : open) {
        const bool expected = enabledWithProject && !ProjectCommands.count(name);
        EXPECT_EQ(notOpen.at(name), expected) << name;
    }
    EXPECT_TRUE(Prompts.Shown.empty()) << Prompts.Shown.front().Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TablesNotOpen,
    ::testing::Values(TClosingCase{"ProjectTablesClosed", &OrmalixVariant(), [](TDM& DM) { DM.CloseProjectTables(); }},
                      TClosingCase{"SecondProgramProjectTablesClosed", &OrmalixQL2Variant(),
                                   [](TDM& DM) { DM.CloseProjectTables(); }},
                      TClosingCase{"LibraryTablesClosed", &OrmalixVariant(), [](TDM& DM) { DM.CloseLibraryTables(); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
