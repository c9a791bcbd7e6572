// "Edit..." of the Project menu: the project editor, then every open matrix window re-evaluated with
// its own recorder's edited row, and the main window's idle handler back in force.
#include "tests/shell/project_commands_fixture.h"

#include "shell/editor/frm_edit_project.h"
#include "shell/idle_handler.h"
#include "shell/widgets/float_edit.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

TEST_F(ProjectCommands, EditRefreshesEveryMatrixWindowWithItsOwnEditedRecorder)
{
    const auto a = AddRecorder("A1", 40);
    const auto b = AddRecorder("B2", 20);
    TfrmChild2DGraphs* windowA = OpenWindow(a, "A1");
    TfrmChild2DGraphs* windowB = OpenWindow(b, "B2");
    ASSERT_TRUE(windowA && windowB);
    // Class stress = factor x class middle (50, 150 µm) / 1000.
    ASSERT_DOUBLE_EQ(windowA->Matrix().ClassStresses[0], 2.0);
    ASSERT_DOUBLE_EQ(windowB->Matrix().ClassStresses[1], 3.0);

    bool editorShown = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmEditProject*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editorShown = true;
        DM.nxTDevices.Locate("ID", std::int64_t{a.first});
        editor->NumEditFACTOR->SetValue(60);
        DM.nxTDevices.Locate("ID", std::int64_t{b.first});
        editor->NumEditFACTOR->SetValue(10);
        editor->OKButton->click();
    });
    Main->Command("FileEditClick")->trigger();
    ASSERT_TRUE(editorShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_DOUBLE_EQ(windowA->Matrix().FACTOR, 60);
    EXPECT_DOUBLE_EQ(windowA->Matrix().ClassStresses[0], 3.0);
    EXPECT_DOUBLE_EQ(windowA->Matrix().ClassStresses[1], 9.0);
    EXPECT_DOUBLE_EQ(windowB->Matrix().FACTOR, 10);
    EXPECT_DOUBLE_EQ(windowB->Matrix().ClassStresses[0], 0.5);
    EXPECT_DOUBLE_EQ(windowB->Matrix().ClassStresses[1], 1.5);
    for (const auto& shown : Prompts.Shown)
        ADD_FAILURE() << shown.Kind << ": " << shown.Text.toStdString();

    // The editor had its own idle handler; the main window's is back.
    int updates = 0;
    QObject::connect(Main.get(), &TfrmMain::MainActionsUpdated, [&] { ++updates; });
    ASSERT_TRUE(ApplicationIdleHandler());
    ApplicationIdleHandler()();
    EXPECT_EQ(updates, 1);
}

TEST_F(ProjectCommands, CancelledEditorStillRefreshesAndLeavesTheRowsAlone)
{
    const auto a = AddRecorder("A1", 40);
    TfrmChild2DGraphs* window = OpenWindow(a, "A1");
    ASSERT_NE(window, nullptr);
    // A factor changed behind the window's back shows up at the refresh after the editor.
    DM.nxTDevices.Locate("ID", std::int64_t{a.first});
    DM.nxTDevices.Edit();
    DM.nxTDevices.SetValue("FACTOR", 80.0);
    DM.nxTDevices.Post();
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmEditProject*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->CancelButton->click();
    });
    Main->Command("FileEditClick")->trigger();
    EXPECT_DOUBLE_EQ(window->Matrix().ClassStresses[1], 12.0);
    DM.nxTDevices.Locate("ID", std::int64_t{a.first});
    EXPECT_DOUBLE_EQ(DM.nxTDevices.AsFloat("FACTOR"), 80.0);
}
