/*
 * Builds a real main window on fake prompts inside a temporary home, ties it to a project file and
 * data module, and opens the databases before each test. Tests add recorder rows with one stored
 * matrix, open chart windows through the window's CreateMatrixChart, type into their grid and read
 * back what the project stored. TearDown discards modified charts, closes every subwindow and
 * destroys the window before the project and data module go.
 */
#pragma once
// The main window on a real project life cycle with matrix chart windows opened through the window's
// own provider.
#include "project/charts/frm_child_2d_graphs.h"
#include "project/dm.h"
#include "project/project_file.h"
#include "shell/main_window/frm_main.h"
#include "shell_fixtures.h"
#include "small_matrix_example.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>

class ProjectCommands : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last and outlives everything that writes below the
    // temporary home.
    TTempHome Home;
    TFakePrompts Prompts;
    TDM DM{OrmalixVariant()};
    // Declared before Project, so it would be destroyed after it; TearDown resets it explicitly so
    // the window is gone before the project it is connected to.
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TProjectFile> Project;
    TRecorderSetup Setup;
    TMatrixData Matrix;

    void SetUp() override
    {
        TMainOptions options;
        options.Variant = &OrmalixVariant();
        options.Prompts = &Prompts;
        options.ShowSplash = false;
        Main = std::make_unique<TfrmMain>(options);
        Project = std::make_unique<TProjectFile>(DM, Prompts);
        Main->ConnectProject(*Project, DM);
        ASSERT_TRUE(Main->OpenDatabases());
        SmallMatrixExample(Setup, Matrix);
        // Overrides the example's values so every test starts from the same measurement count and
        // range.
        Matrix.NoOfMess = 144;
        Matrix.FirstMeas = 45000;
        Matrix.LastMeas = 45001;
    }

    void TearDown() override
    {
        // Leftover scripted answers would otherwise answer questions raised while closing.
        Prompts.Answers.clear();
        // A modified chart would ask before closing; cancelling it throws its edits away so
        // closeAllSubWindows runs without a question.
        for (QMdiSubWindow* window : Main->MdiArea()->subWindowList())
            if (auto* chart = qobject_cast<TfrmChild2DGraphs*>(window->widget()); chart && chart->Modified())
                chart->btnCancelClick();
        Main->MdiArea()->closeAllSubWindows();
        Main.reset();
    }

    // A recorder evaluated with a given stress/amplitude factor, with one stored matrix.
    std::pair<TRowId, TRowId> AddRecorder(const std::string& Serial, double Factor)
    {
        TDataSet& d = DM.nxTDevices;
        d.Append();
        d.Edit();
        d.SetValue("SERIALNO", Serial);
        d.SetValue("USE", std::int64_t{2});
        d.SetValue("FACTOR", Factor);
        d.SetValue("A", 450.0);
        d.SetValue("Y", -0.2);
        d.SetValue("B", 263.0);
        d.SetValue("Z", -0.168);
        d.SetValue("M", 22.5);
        d.Post();
        // Taken before the matrix row is appended, while the cursor still stands on the new
        // device.
        const TRowId device = d.CurrentId();
        DM.nxTMatrices.Append();
        DM.nxTMatrices.Edit();
        DM.WriteMatrixData(DM.nxTMatrices, Setup, Matrix);
        DM.nxTMatrices.Post();
        return {device, DM.nxTMatrices.CurrentId()};
    }

    TfrmChild2DGraphs* OpenWindow(std::pair<TRowId, TRowId> Rows, const std::string& Serial)
    {
        // The new window is taken to be the last subwindow; nullptr means none opened.
        Main->CreateMatrixChart(Setup, Matrix, Serial, Rows.first, Rows.second);
        const auto windows = Main->MdiArea()->subWindowList();
        return windows.isEmpty() ? nullptr : qobject_cast<TfrmChild2DGraphs*>(windows.last()->widget());
    }

    // Types into the count cell that shows Old, as the user would.
    static void EditCount(TfrmChild2DGraphs& Window, const QString& Old, const QString& New)
    {
        QTableWidget* grid = Window.Grid();
        // Row 0 and column 0 are skipped, so only cells from (1,1) on are matched; the first cell
        // showing Old is changed.
        for (int r = 1; r < grid->rowCount(); ++r)
            for (int c = 1; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && grid->item(r, c)->text() == Old) {
                    grid->item(r, c)->setText(New);
                    return;
                }
        // Records a failure without ending the test.
        ADD_FAILURE() << "no cell shows " << Old.toStdString();
    }

    // Counts of amplitude class 1 of the stored matrix of that row, as the open project holds it.
    std::uint32_t StoredCount(TRowId MatrixID)
    {
        // 0xFFFFFFFF marks a missing row, so it cannot be mistaken for a real count.
        if (!DM.nxTMatrices.Locate("ID", MatrixID))
            return 0xFFFFFFFF;
        TRecorderSetup setup;
        TMatrixData stored;
        // Whole() checks the blob was read complete; EXPECT lets the test go on and report the
        // count anyway.
        EXPECT_TRUE(DM.ReadMatrixData(DM.nxTMatrices, setup, stored).Whole());
        return stored.Counts[0][0];
    }

    // Closed windows are deleted later; delivering the pending DeferredDelete events now deletes
    // them, so pointers to them read null.
    static void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
