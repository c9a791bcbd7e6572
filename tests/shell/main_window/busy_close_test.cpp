// The close button of the main window's title bar while a recorder command's dialog blocks the window:
// Qt drops that close, the window remembers it and closes once the command has ended, after the
// command's own results and through the question about unsaved changes.
#include "comm/frm_progress_dlg.h"
#include "shell/main_window/frm_main.h"
#include "tests/shell/main_window/main_window_rig.h"
#include "tests/support/window_manager_close.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMdiArea>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class BusyClose : public ::testing::Test, public TMainWindowRig {
protected:
    BusyClose()
    {
        Attach(DefaultSimRecorderState("RM"));
        Main = MakeMain(Prompts);
        Project = std::make_unique<TProjectFile>(DM, Prompts);
        Main->ConnectProject(*Project, DM);
        EXPECT_TRUE(Main->OpenDatabases());
        Main->ConnectRecorderActions(DM, *Comm);
        Main->ConnectSetupActions(*Comm);
        Main->show();
        // The first dialog or progress box of a command run by OpenAtTheEndOf gets the close of the
        // window it blocks; dialogs are accepted, progress boxes left to their download.
        QObject::connect(&Accept, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (CloseAtNextDialog) {
                ClosedUnder = dialog->windowTitle().toStdString();
                SendWindowManagerClose(*Main);
                CloseAtNextDialog = false;
            }
            if (qobject_cast<TfrmProgressDlg*>(dialog))
                return;
            Dialogs.push_back(dialog->windowTitle().toStdString());
            dialog->accept();
        });
        Accept.start(5);
    }

    // Runs Command with the close asked at its first dialog; true when the window was still open at
    // the command's end and nothing was asked about unsaved changes yet.
    bool OpenAtTheEndOf(const char* Command)
    {
        Dialogs.clear();
        ClosedUnder.clear();
        CloseAtNextDialog = true;
        Main->Command(QString::fromLatin1(Command))->trigger();
        EXPECT_FALSE(ClosedUnder.empty()) << "the command showed no box to close the window under";
        return Main->isVisible() && Asked() == 0;
    }

    // The remembered close runs once the command has returned to the event loop; the deadline ends a
    // hang, not a slow machine.
    void LetTheCloseRun()
    {
        QDeadlineTimer deadline(30000);
        while (Main->isVisible() && Asked() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }

    int Asked() const
    {
        int questions = 0;
        for (const TPromptRecord& shown : Prompts.Shown)
            questions += shown.Text == "Save changes?";
        return questions;
    }

    TTempHome Home;
    TFakePrompts Prompts;
    TDM DM{OrmalixVariant()};
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TProjectFile> Project;
    QTimer Accept;
    bool CloseAtNextDialog = false;
    std::string ClosedUnder;           // the title of the box the close came under
    std::vector<std::string> Dialogs;  // those accepted
};

struct TAnswerCase {
    const char* Name;
    TPromptAnswer Answer;
    bool Closed;
};

void PrintTo(const TAnswerCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BusyCloseOfADownload : public BusyClose, public ::testing::WithParamInterface<TAnswerCase> {};

}  // namespace

// The download is kept in the project: the question about unsaved changes follows the download's
// result, and Cancel there keeps the window, the new matrix and its chart window.
TEST_P(BusyCloseOfADownload, TheTitleBarsCloseDuringAMatrixDownloadClosesAfterItThroughTheSaveQuestion)
{
    Prompts.Answers = {GetParam().Answer};

    EXPECT_TRUE(OpenAtTheEndOf("MatrixLoadClick"));
    EXPECT_EQ(ClosedUnder, "Edit Recorder Description");
    ASSERT_TRUE(LocateDevice(DM, "04711234")) << "the download was stored";
    EXPECT_TRUE(DM.HasUnsavedChanges());

    LetTheCloseRun();
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Text, "Recorder No. 04711234 was added to the database");
    EXPECT_EQ(Prompts.Shown[1].Text, "Save changes?");
    EXPECT_EQ(!Main->isVisible(), GetParam().Closed);
    if (!GetParam().Closed) {
        EXPECT_TRUE(DM.HasUnsavedChanges());
        EXPECT_EQ(Main->MdiArea()->subWindowList().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, BusyCloseOfADownload,
                         ::testing::Values(TAnswerCase{"NotSaved", TPromptAnswer::No, true},
                                           TAnswerCase{"Cancelled", TPromptAnswer::Cancel, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A setup command stores nothing: the window closes after its result without a question, unless an
// earlier download left unsaved changes.
TEST_F(BusyClose, TheTitleBarsCloseDuringASetupCommandClosesAfterIt)
{
    EXPECT_TRUE(OpenAtTheEndOf("SetDateTimeClick"));
    EXPECT_EQ(Dialogs, std::vector<std::string>{"Recorder date/time"});
    LetTheCloseRun();
    EXPECT_FALSE(Main->isVisible());
    EXPECT_EQ(Asked(), 0);
    ASSERT_FALSE(Prompts.Shown.empty());
    EXPECT_EQ(Prompts.Shown.back().Text, "Operation completed");
}

TEST_F(BusyClose, TheTitleBarsCloseDuringASetupCommandAsksAboutAnEarlierDownload)
{
    Main->Command("MatrixLoadClick")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Main->isVisible());
    ASSERT_TRUE(DM.HasUnsavedChanges());
    Prompts.Shown.clear();
    Prompts.Answers = {TPromptAnswer::Cancel};

    EXPECT_TRUE(OpenAtTheEndOf("SetDateTimeClick"));
    LetTheCloseRun();
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Text, "Operation completed");
    EXPECT_EQ(Prompts.Shown[1].Text, "Save changes?");
    EXPECT_TRUE(Main->isVisible());
    EXPECT_TRUE(DM.HasUnsavedChanges());
}

namespace {

struct TProgressCase {
    const char* Name;
    const char* Command;
    const char* Box;
    TDataSet TDM::*Table;  // where the download is stored
};

void PrintTo(const TProgressCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BusyCloseUnderAProgressBox : public BusyClose, public ::testing::WithParamInterface<TProgressCase> {};

}  // namespace

// Under a download's progress box: the download runs to its end and is kept, then the question.
TEST_P(BusyCloseUnderAProgressBox, TheTitleBarsCloseClosesAfterTheDownloadThroughTheSaveQuestion)
{
    Prompts.Answers = {TPromptAnswer::Cancel};
    EXPECT_TRUE(OpenAtTheEndOf(GetParam().Command));
    EXPECT_EQ(ClosedUnder, GetParam().Box);
    EXPECT_FALSE((DM.*GetParam().Table).IsEmpty()) << "the download was stored";

    LetTheCloseRun();
    EXPECT_EQ(Asked(), 1);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_FALSE((DM.*GetParam().Table).IsEmpty());
    EXPECT_TRUE(DM.HasUnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, BusyCloseUnderAProgressBox,
    ::testing::Values(TProgressCase{"WindTemperatureHistory", "LoadSlowTimehistoryClick",
                                     "Load slow time history", &TDM::nxTSlowTimeHist},
                      TProgressCase{"AllTimeHistories", "LoadAllTimeHistsClick",
                                     "Load all time histories", &TDM::nxTTimeHist}),
    [](const auto& Info) { return std::string(Info.param.Name); });
