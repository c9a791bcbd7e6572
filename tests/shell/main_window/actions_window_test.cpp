// The measurement commands through the main window, with its real dialogs accepted as they come up.
#include "project/charts/frm_child_2d_graphs.h"
#include "project/charts/frm_child_time_hist.h"
#include "shell/main_window/frm_main.h"
#include "shell/recorder/recorder_actions.h"
#include "tests/shell/main_window/main_window_rig.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture: the main window is connected to a project, its databases are open and its recorder
// actions run against the simulator. AcceptModalDialogs accepts each modal dialog as it comes up
// and records its title in Shown.
class ActionsWindow : public ::testing::Test, public TMainWindowRig {
protected:
    ActionsWindow()
    {
        Attach(DefaultSimRecorderState("RM"));
        Main = MakeMain(Prompts);
        Project = std::make_unique<TProjectFile>(DM, Prompts);
        Main->ConnectProject(*Project, DM);
        EXPECT_TRUE(Main->OpenDatabases());
        Main->ConnectRecorderActions(DM, *Comm);
        AcceptModalDialogs(Accept, Shown);
    }

    TTempHome Home;
    TFakePrompts Prompts;
    TDM DM{OrmalixVariant()};
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TProjectFile> Project;
    QTimer Accept;
    std::vector<std::string> Shown;
};

}  // namespace

TEST_F(ActionsWindow, MatrixLoadThroughTheMenuCommand)
{
    // A matrix download gives one message box and two description dialogs, in this order.
    Main->Command("MatrixLoadClick")->trigger();
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Text, "Recorder No. 04711234 was added to the database");
    EXPECT_EQ(Shown, (std::vector<std::string>{"Edit Recorder Description", "Edit Measurement Description"}));
    ASSERT_TRUE(LocateDevice(DM, "04711234"));
    // The chart window of the new matrix, on its own rows.
    ASSERT_EQ(Main->MdiArea()->subWindowList().size(), 1);
    auto* chart = qobject_cast<TfrmChild2DGraphs*>(Main->MdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(chart, nullptr);
    // The chart shows the rows the download left current in the matrix and device tables.
    EXPECT_EQ(chart->MatrixID(), DM.nxTMatrices.CurrentId());
    EXPECT_EQ(chart->DeviceID(), DM.nxTDevices.CurrentId());
    // The charted counts are the simulator's own, so nothing was lost in the transfer.
    EXPECT_EQ(chart->Matrix().Counts, Device->Recorder().State.Counts);
    EXPECT_EQ(Main->ActiveChart(), TActiveChart::Matrix);
    EXPECT_TRUE(DM.HasUnsavedChanges());
    // No busy cursor is left set after the command.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ActionsWindow, StoredTimeHistoryOpensItsChartWindow)
{
    // Nothing stored: the dialog comes and goes, no window.
    Main->Command("TimehistoryOpenClick")->trigger();
    // The selection dialog is shown even when nothing is stored; accepting it opens no window.
    EXPECT_EQ(Shown, std::vector<std::string>{"Select vibration"});
    EXPECT_TRUE(Main->MdiArea()->subWindowList().empty());

    TRecorderSetup setup;
    setup.SerialNumber = "04711234";
    TTimeHistData data;
    // Distinct values, checked again on the opened window to prove it loaded this measurement.
    data.DateTime = 45000.25;
    data.Samples[3] = 700;
    // The rows are added first and the data blob is written against them; the window is then keyed
    // by rows.RowID.
    const TStoredRows rows = AddTimeHistRows(DM, setup, data);
    WriteTimeHistBlob(DM, rows, setup, data);
    Main->Command("TimehistoryOpenClick")->trigger();
    ASSERT_EQ(Main->MdiArea()->subWindowList().size(), 1);
    auto* window = qobject_cast<TfrmChildTimeHist*>(Main->MdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->MeasNo(), rows.RowID);
    EXPECT_EQ(window->TimeHistData().Samples[3], 700);
}

TEST_F(ActionsWindow, ConnectAndDisconnectForgetTheRecordersTimeHistoryList)
{
    TRecorderActions& actions = *Main->RecorderActions();
    // Marks the list valid, sets the link state and updates the actions, then reports whether the
    // mark survived.
    const auto listKeptAfter = [&](bool Linked) {
        actions.TimeHistListValid = true;
        Comm->SetLinked(Linked);
        Main->UpdateMainActions();
        return actions.TimeHistListValid;
    };
    // The list is forgotten only when the link state differs from the one at the last update: the
    // first true and first false each clear it, and a repeat of the same state keeps it.
    EXPECT_FALSE(listKeptAfter(true));   // connected
    EXPECT_TRUE(listKeptAfter(true));    // still the same link
    EXPECT_FALSE(listKeptAfter(false));  // disconnected
    EXPECT_TRUE(listKeptAfter(false));
}
