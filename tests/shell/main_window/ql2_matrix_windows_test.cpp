// Matrix chart windows of the bundle program after the project editor closed: each converts with
// its own recorder's bundle data, whichever recorder is current.
#include "tests/shell/shell_fixtures.h"
#include "tests/shell/small_matrix_example.h"

#include "project/charts/frm_child_2d_graphs.h"
#include "project/dm.h"
#include "project/dm_matrix_window_store.h"
#include "project/report/report_events.h"
#include "shell/editor/frm_edit_project.h"
#include "shell/main_window/frm_main.h"
#include "shell/widgets/float_edit.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the bundle program's main window on a scripted link, with a project, its DM and a matrix
// window store over that DM. Recorders are added to the devices table with bundle fields, and
// matrix chart windows are opened on the small example matrix, each tied to one recorder's device
// ID. "Edit..." is then triggered while a zero-delay timer drives the modal project editor. The
// checks read each window's recomputed F0, its class counts and its report variables. The editor
// leaves another recorder current, so a window that read the current row would show wrong numbers.
struct TBundleRow {
    const char* Serial;
    double FORCE, WEIGHT, SUBSPAN, DIST;
};

class BundleMatrixWindows : public ::testing::Test {
protected:
    TTempHome Home;
    TFakePrompts Prompts;
    TScriptedLink Link;
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
    std::unique_ptr<TDMMatrixWindowStore> Store;

    void SetUp() override
    {
        // The variant is selected before anything is built, and TearDown switches back to the
        // plain program.
        SelectVariant(OrmalixQL2Variant());
        TMainOptions options;
        options.Variant = &OrmalixQL2Variant();
        options.Prompts = &Prompts;
        options.Link = &Link;
        options.ShowSplash = false;
        Main = std::make_unique<TfrmMain>(options);
        DM = std::make_unique<TDM>(OrmalixQL2Variant());
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        Main->ConnectProject(*Project, *DM);
        Main->FormShow();
        ASSERT_TRUE(Project->AllTablesOpen());
        // The store is built only after all tables are open, over the same DM the windows and the
        // editor use.
        Store = std::make_unique<TDMMatrixWindowStore>(*DM);
    }

    void TearDown() override
    {
        Main->MdiArea()->closeAllSubWindows();
        Main.reset();
        SelectVariant(OrmalixVariant());
    }

    int AddRecorder(const TBundleRow& Row)
    {
        TDataSet& d = DM->nxTDevices;
        d.Append();
        d.Edit();
        d.SetValue("SERIALNO", std::string(Row.Serial));
        d.SetValue("FORCE", Row.FORCE);
        d.SetValue("WEIGHT", Row.WEIGHT);
        d.SetValue("SUBSPAN", Row.SUBSPAN);
        d.SetValue("DIST", Row.DIST);
        d.Post();
        // The row ID is narrowed to int here and becomes the window's device ID.
        return static_cast<int>(d.CurrentId());
    }

    TfrmChild2DGraphs* OpenWindow(int DeviceID, const char* Serial)
    {
        TRecorderSetup setup;
        TMatrixData matrix;
        SmallMatrixExample(setup, matrix);
        auto* window = new TfrmChild2DGraphs(setup, matrix, Serial, DeviceID, 0, *Store, Prompts, false);
        // closeAllSubWindows in TearDown then deletes the windows, so the raw pointers the tests
        // keep are only valid until then.
        window->setAttribute(Qt::WA_DeleteOnClose);
        Main->MdiArea()->addSubWindow(window)->show();
        return window;
    }
};

}  // namespace

TEST_F(BundleMatrixWindows, EachWindowConvertsWithItsOwnRecorderAfterTheEditorCloses)
{
    const int a = AddRecorder({"A1", 20000, 1.5, 50, 5});
    const int b = AddRecorder({"B2", 10000, 2.5, 40, 20});
    TfrmChild2DGraphs* windowA = OpenWindow(a, "A1");
    TfrmChild2DGraphs* windowB = OpenWindow(b, "B2");

    // In the editor: A's tension doubled, then B left as the current recorder.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmEditProject*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        // Locating a row makes it the editor's current recorder: A's FORCE is set while A is
        // current, and B is current when OK is pressed.
        DM->nxTDevices.Locate("ID", std::int64_t{a});
        editor->NumEditFORCE->SetValue(40000);
        DM->nxTDevices.Locate("ID", std::int64_t{b});
        editor->OKButton->click();
    });
    Main->Command("FileEditClick")->trigger();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);

    // A: F0 = sqrt(40000 / 1.5) / (2 x 50) = 1.63299 Hz; mode round(1 / 1.633) = 1;
    // v = 50 / sin(pi x 5 / 50) = 161.8: the counts move to class 2.
    EXPECT_NEAR(windowA->Matrix().F0, 1.632993, 1e-6);
    EXPECT_EQ(windowA->Matrix().Force, 40000);
    // The first index is the class, so [1][0] is class 2.
    EXPECT_EQ(windowA->Matrix().SubspanCounts[0][0], 0u);
    EXPECT_EQ(windowA->Matrix().SubspanCounts[1][0], 5u);
    // B: F0 = sqrt(10000 / 2.5) / (2 x 40) = 0.790569 Hz; mode round(1.265) = 1;
    // v = 50 / sin(pi x 20 / 40) = 50: the counts stay in class 1.
    EXPECT_NEAR(windowB->Matrix().F0, 0.790569, 1e-6);
    EXPECT_EQ(windowB->Matrix().SubspanCounts[0][0], 5u);
    EXPECT_EQ(windowB->Matrix().SubspanCounts[1][0], 0u);
    EXPECT_TRUE(Prompts.Shown.empty()) << Prompts.Shown.front().Text.toStdString();

    // The report of each window prints its own recorder's first two natural frequencies.
    const auto f = [](const TfrmChild2DGraphs* W, const char* Name) {
        // value_or turns a variable the report does not know into the text "none", so the
        // comparison fails with a readable value. f2 is twice f1: 2 x 1.632993 = 3.27 and 2 x
        // 0.790569 = 1.58.
        return MatrixReportVariable(Name, OrmalixQL2Variant(), W->Setup(), W->Matrix(), QLocale::c()).value_or("none");
    };
    EXPECT_EQ(f(windowA, "f1"), "1.63");
    EXPECT_EQ(f(windowA, "f2"), "3.27");
    EXPECT_EQ(f(windowB, "f1"), "0.79");
    EXPECT_EQ(f(windowB, "f2"), "1.58");
}

TEST_F(BundleMatrixWindows, RecorderWithoutBundleDataShowsTheMeasuredCounts)
{
    const int a = AddRecorder({"A1", 20000, 1.5, 50, 5});
    // All-zero bundle values leave the recorder without bundle data. F0 is then -1 and the counts
    // stay where they were measured.
    const int b = AddRecorder({"B2", 0, 0, 0, 0});
    TfrmChild2DGraphs* windowB = OpenWindow(b, "B2");
    TfrmChild2DGraphs* windowA = OpenWindow(a, "A1");
    // Cancel in the editor: nothing changed, the windows refresh all the same.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmEditProject*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->CancelButton->click();
    });
    Main->Command("FileEditClick")->trigger();
    EXPECT_EQ(windowB->Matrix().F0, -1);
    EXPECT_EQ(windowB->Matrix().SubspanCounts[0][0], 5u);
    // Cancel changes nothing, so A still converts with its own row: sqrt(20000 / 1.5) / (2 x 50) =
    // 1.1547 Hz.
    EXPECT_NEAR(windowA->Matrix().F0, std::sqrt(20000 / 1.5) / 100, 1e-9);
    EXPECT_EQ(windowA->Matrix().SubspanCounts[1][0], 5u);
}
