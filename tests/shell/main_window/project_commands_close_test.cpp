// Leaving a project (New, closing the program) with matrix chart windows open: a window's own
// "Save changes?" comes before the project's, so counts saved there reach the file.
#include "tests/shell/project_commands_fixture.h"

#include <QDir>

namespace {

struct TLeaveCase {
    const char* Name;
    const char* Command;  // a command name, or "close" for the main window's close
    bool EditCounts;
    std::vector<TPromptAnswer> Answers;
    int Questions;       // "Save changes?" boxes shown
    bool Left;           // the project was left (New ran / the window closed)
    std::uint32_t InFile;  // class-1 count in the project file afterwards
};

void PrintTo(const TLeaveCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProjectLeave : public ProjectCommands, public ::testing::WithParamInterface<TLeaveCase> {};

using A = TPromptAnswer;

}  // namespace

TEST_P(ProjectLeave, ChartWindowsAreAskedFirst)
{
    const TLeaveCase& c = GetParam();
    const auto rows = AddRecorder("A1", 40);
    const QString file = QDir(Home.Path()).filePath("Span12.kd3");
    Prompts.FileNames = {file};
    ASSERT_TRUE(Main->SaveProjectAs(true));
    ASSERT_EQ(Project->OpenFileName(), file);
    ASSERT_EQ(StoredCount(rows.second), 5u);
    QPointer<TfrmChild2DGraphs> window = OpenWindow(rows, "A1");
    ASSERT_TRUE(window);
    if (c.EditCounts) {
        EditCount(*window, "5", "9");
        ASSERT_TRUE(window->Modified());
    }
    Prompts.Shown.clear();
    Prompts.Answers.assign(c.Answers.begin(), c.Answers.end());

    if (std::string(c.Command) == "close")
        EXPECT_EQ(Main->close(), c.Left);
    else
        Main->Command(c.Command)->trigger();
    DeleteClosedWindows();

    int questions = 0;
    for (const auto& shown : Prompts.Shown) {
        EXPECT_EQ(shown.Kind, "Question");
        EXPECT_EQ(shown.Text, "Save changes?");
        ++questions;
    }
    EXPECT_EQ(questions, c.Questions);
    if (c.Left) {
        if (std::string(c.Command) == "FileNewClick") {
            EXPECT_TRUE(Project->IsScratchProject());
            EXPECT_TRUE(window.isNull()) << "the chart window was left open";
        }
        ASSERT_TRUE(Project->OpenProject(file));
    } else {
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(window->Modified(), c.EditCounts);
        EXPECT_EQ(Project->OpenFileName(), file);
    }
    EXPECT_EQ(StoredCount(rows.second), c.InFile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectLeave,
    ::testing::Values(
        TLeaveCase{"NewUnchangedWindow", "FileNewClick", false, {}, 0, true, 5},
        TLeaveCase{"NewSaveWindowThenProject", "FileNewClick", true, {A::Yes, A::Yes}, 2, true, 9},
        TLeaveCase{"NewSaveWindowDiscardProject", "FileNewClick", true, {A::Yes, A::No}, 2, true, 5},
        TLeaveCase{"NewDropWindowEdits", "FileNewClick", true, {A::No}, 1, true, 5},
        TLeaveCase{"NewCancelledAtWindow", "FileNewClick", true, {A::Cancel}, 1, false, 5},
        TLeaveCase{"CloseSaveWindowThenProject", "close", true, {A::Yes, A::Yes}, 2, true, 9},
        TLeaveCase{"CloseCancelledAtWindow", "close", true, {A::Cancel}, 1, false, 5}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProjectCommands, ChartWindowSavesIntoItsOwnRowWhateverTheIdsSize)
{
    // Row IDs come from the file and may use all 32 bits; a signed 32-bit copy of one would name no
    // row, or another one.
    const auto low = AddRecorder("A1", 40);
    const TRowId high = (TRowId{1} << 31) + low.second;
    DM.ProjectDatabase()->Exec("UPDATE sqlite_sequence SET seq = " + std::to_string(high - 1) + " WHERE name = '" +
                               DM.nxTMatrices.Def().Name + "'");
    const auto rows = AddRecorder("B2", 40);
    ASSERT_EQ(rows.second, high);

    QPointer<TfrmChild2DGraphs> window = OpenWindow(rows, "B2");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->MatrixID(), high);
    EditCount(*window, "5", "9");
    ASSERT_TRUE(window->btnSaveClick());
    EXPECT_EQ(StoredCount(high), 9u);
    ASSERT_TRUE(DM.nxTDevices.Locate("ID", low.first));
    EXPECT_EQ(StoredCount(low.second), 5u);
}
