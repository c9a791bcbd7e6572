// A count typed into a matrix window's grid and not yet entered is an unsaved change wherever the
// program asks before the counts would go: Save takes it through the cell's check, Don't save drops
// it, Cancel leaves it in its open editor. In both programs, for every way of leaving.
#include "tests/shell/shell_fixtures.h"
#include "tests/shell/small_matrix_example.h"
#include "tests/support/question_box.h"
#include "tests/support/tool_tips.h"

#include "project/charts/frm_child_2d_graphs.h"
#include "project/dm.h"
#include "project/dm_matrix_window_store.h"
#include "project/project_file.h"
#include "project/user_prompts.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/termination_request.h"
#include "variant/variant.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <csignal>

namespace {

enum class TLeave { MainClose, Termination, FileNew, FileOpen, WindowClose };

struct TLeaveWay {
    const char* Name;
    TLeave Leave;
};

const TLeaveWay LeaveWays[] = {{"MainClose", TLeave::MainClose},
                               {"Sigterm", TLeave::Termination},
                               {"FileNew", TLeave::FileNew},
                               {"FileOpen", TLeave::FileOpen},
                               {"WindowClose", TLeave::WindowClose}};

struct TProgram {
    const char* Name;
    const TVariant& (*Variant)();
};

const TProgram Programs[] = {{"Ormalix", &OrmalixVariant}, {"OrmalixQL2", &OrmalixQL2Variant}};

// A window with its counts in a project file, the main window and the project's life cycle.
class TypedCountFixture {
protected:
    explicit TypedCountFixture(const TVariant& Variant) : Variant(Variant) {}

    void Start()
    {
        SelectVariant(Variant);
        TMainOptions options;
        options.Variant = &Variant;
        options.Prompts = &Prompts;
        options.ShowSplash = false;
        Main = std::make_unique<TfrmMain>(options);
        DM = std::make_unique<TDM>(Variant);
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        Main->ConnectProject(*Project, *DM);
        Main->show();
        Main->FormShow();
        Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        ASSERT_TRUE(Project->AllTablesOpen());
        AddRecorderWithMatrix();
        const QString extension = QString::fromStdString(Variant.DataFileExtension);
        File = QDir(Home.Path()).filePath("Span12." + extension);
        Other = QDir(Home.Path()).filePath("Span13." + extension);
        Prompts.FileNames = {File};
        ASSERT_TRUE(Main->SaveProjectAs(true));
        ASSERT_EQ(Project->OpenFileName(), File);
        ASSERT_TRUE(QFile::copy(File, Other));
        Main->CreateMatrixChart(RecorderSetup, Matrix, "A1", DeviceID, MatrixID);
        const auto windows = Main->MdiArea()->subWindowList();
        ASSERT_EQ(windows.size(), 1);
        Window = qobject_cast<TfrmChild2DGraphs*>(windows.front()->widget());
        ASSERT_TRUE(Window);
        Prompts.Shown.clear();
    }

    void Finish()
    {
        Prompts.Answers.clear();  // the windows left drop their counts
        if (Window)
            Window->btnCancelClick();
        Main->MdiArea()->closeAllSubWindows();
        Main.reset();
        Project.reset();
        DM.reset();
        SelectVariant(OrmalixVariant());
    }

    void AddRecorderWithMatrix()
    {
        SmallMatrixExample(RecorderSetup, Matrix);
        Matrix.NoOfMess = 144;
        Matrix.FirstMeas = 45000;
        Matrix.LastMeas = 45001;
        TDataSet& d = DM->nxTDevices;
        d.Append();
        d.Edit();
        d.SetValue("SERIALNO", std::string("A1"));
        if (Variant.BundleData) {
            d.SetValue("FORCE", 20000.0);
            d.SetValue("WEIGHT", 1.5);
            d.SetValue("SUBSPAN", 50.0);
            d.SetValue("DIST", 5.0);
        } else {
            d.SetValue("USE", std::int64_t{2});
            d.SetValue("FACTOR", 40.0);
        }
        d.Post();
        DeviceID = d.CurrentId();
        DM->nxTMatrices.Append();
        DM->nxTMatrices.Edit();
        DM->WriteMatrixData(DM->nxTMatrices, RecorderSetup, Matrix);
        DM->nxTMatrices.Post();
        MatrixID = DM->nxTMatrices.CurrentId();
    }

    // The grid cell of the class-1 count, the only one that is not 0.
    QTableWidgetItem* CountCell() const
    {
        QTableWidget* grid = Window->Grid();
        for (int r = 1; r < grid->rowCount(); ++r)
            for (int c = 1; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && grid->item(r, c)->text() != "0")
                    return grid->item(r, c);
        ADD_FAILURE() << "no count shows";
        return nullptr;
    }

    // Types Text key by key into the count cell of amplitude class 1, as the user would, without Enter.
    QLineEdit* TypeIntoCountCell(const QString& Text)
    {
        Window->Pages()->setCurrentWidget(Window->Pages()->widget(Window->Pages()->count() - 1));
        QTableWidget* grid = Window->Grid();
        grid->setCurrentItem(CountCell());
        grid->setFocus();
        for (const QChar c : Text) {
            QWidget* target = grid->indexWidget(grid->currentIndex());
            QTest::keyClick(target ? target : grid, c.toLatin1());
        }
        QApplication::processEvents();  // the focus is settled in the editor
        return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    }

    void Leave(TLeave Way)
    {
        switch (Way) {
        case TLeave::MainClose: Main->close(); break;
        case TLeave::Termination: Terminate(); break;
        case TLeave::FileNew: Main->Command("FileNewClick")->trigger(); break;
        case TLeave::FileOpen:
            Prompts.FileNames = {Other};
            Main->Command("FileOpenClick")->trigger();
            break;
        case TLeave::WindowClose: Window->parentWidget()->close(); break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // SIGTERM, as a logout sends it, caught the way the program catches it.
    void Terminate()
    {
        CatchTerminationSignals();
        TTerminationRequest termination(*Main);
        termination.ListenToSignals();
        ::raise(SIGTERM);
        // Over once the window closed or the user kept it open at a question.
        const auto over = [&] { return !termination.Pending() && (!Main->isVisible() || !Prompts.Shown.empty()); };
        EXPECT_TRUE(QTest::qWaitFor(over, 20000));
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
    }

    // The class-1 count of the window's matrix as the project holds it: in the file, unless only
    // the window was closed and the project is still open on it.
    std::uint32_t CountInProject(TLeave Way) { return Way == TLeave::WindowClose ? CountInData() : CountInFile(); }

    std::uint32_t CountInFile() { return Project->OpenProject(File) ? CountInData() : 0xFFFFFFFF; }

    std::uint32_t CountInData()
    {
        if (!DM->nxTMatrices.Locate("ID", MatrixID))
            return 0xFFFFFFFF;
        TRecorderSetup setup;
        TMatrixData stored;
        EXPECT_TRUE(DM->ReadMatrixData(DM->nxTMatrices, setup, stored).Whole());
        return stored.Counts[0][0];
    }

    int Questions() const
    {
        int n = 0;
        for (const TPromptRecord& shown : Prompts.Shown) {
            if (shown.Kind == "Open")
                continue;  // Open's file dialog, after the questions
            EXPECT_EQ(shown.Kind, "Question") << shown.Text.toStdString();
            EXPECT_EQ(shown.Text, "Save changes?");
            ++n;
        }
        return n;
    }

    const TVariant& Variant;
    TTempHome Home;
    TFakePrompts Prompts;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
    std::unique_ptr<TfrmMain> Main;
    TRecorderSetup RecorderSetup;
    TMatrixData Matrix;
    TRowId DeviceID = 0;
    TRowId MatrixID = 0;
    QString File, Other;
    QPointer<TfrmChild2DGraphs> Window;
};

struct TTypedCase {
    std::string Name;
    const TProgram* Program;
    TLeaveWay Way;
    TPromptAnswer Answer;
};

void PrintTo(const TTypedCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TTypedCase> TypedCases()
{
    std::vector<TTypedCase> cases;
    const std::pair<const char*, TPromptAnswer> answers[] = {
        {"Save", TPromptAnswer::Yes}, {"DontSave", TPromptAnswer::No}, {"Cancel", TPromptAnswer::Cancel}};
    for (const TProgram& program : Programs)
        for (const TLeaveWay& way : LeaveWays)
            for (const auto& [name, answer] : answers)
                cases.push_back({std::string(program.Name) + "_" + way.Name + "_" + name, &program, way, answer});
    return cases;
}

class TypedCount : public TypedCountFixture, public ::testing::TestWithParam<TTypedCase> {
protected:
    TypedCount() : TypedCountFixture(GetParam().Program->Variant()) {}
    void SetUp() override { Start(); }
    void TearDown() override { Finish(); }
};

}  // namespace

TEST_P(TypedCount, IsAskedAboutAndFollowsTheAnswer)
{
    const TTypedCase& c = GetParam();
    const QPointer<QLineEdit> editor = TypeIntoCountCell("12345");
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->text(), "12345");
    EXPECT_TRUE(Window->Modified());
    EXPECT_TRUE(Window->SaveButton()->isEnabled());  // a change as it is typed
    Prompts.Answers = {c.Answer, TPromptAnswer::Yes};  // the project's own question follows a save

    Leave(c.Way.Leave);

    const bool windowLeft = c.Answer != TPromptAnswer::Cancel && c.Way.Leave != TLeave::MainClose &&
                            c.Way.Leave != TLeave::Termination;
    switch (c.Answer) {
    case TPromptAnswer::Cancel:
        EXPECT_EQ(Questions(), 1);
        ASSERT_TRUE(Window);
        EXPECT_TRUE(Main->isVisible());
        ASSERT_TRUE(editor);
        EXPECT_EQ(Window->Grid()->indexWidget(Window->Grid()->currentIndex()), editor.data()) << "the editor stays open";
        EXPECT_EQ(editor->text(), "12345");
        EXPECT_EQ(Window->Grid()->currentItem()->text(), "5");
        EXPECT_TRUE(Window->Modified());
        EXPECT_EQ(Project->OpenFileName(), File);
        EXPECT_EQ(CountInProject(c.Way.Leave), 5u);
        break;
    case TPromptAnswer::Yes:
        // The window's question, then the project's (for the window's own close the project stays).
        EXPECT_EQ(Questions(), c.Way.Leave == TLeave::WindowClose ? 1 : 2);
        EXPECT_EQ(Window.isNull(), windowLeft);
        EXPECT_EQ(CountInProject(c.Way.Leave), 12345u);
        break;
    case TPromptAnswer::No:
        EXPECT_EQ(Questions(), 1);  // the project has nothing unsaved
        EXPECT_EQ(Window.isNull(), windowLeft);
        if (Window) {
            EXPECT_FALSE(Window->Modified());
            EXPECT_EQ(CountCell()->text(), "5");
        }
        EXPECT_EQ(CountInProject(c.Way.Leave), 5u);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedCount, ::testing::ValuesIn(TypedCases()),
                         [](const auto& Info) { return Info.param.Name; });

namespace {

struct TProgramWay {
    std::string Name;
    const TProgram* Program;
    TLeaveWay Way;
};

void PrintTo(const TProgramWay& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TProgramWay> ProgramWays()
{
    std::vector<TProgramWay> cases;
    for (const TProgram& program : Programs)
        for (const TLeaveWay& way : LeaveWays)
            cases.push_back({std::string(program.Name) + "_" + way.Name, &program, way});
    return cases;
}

class RefusedTypedCount : public TypedCountFixture, public ::testing::TestWithParam<TProgramWay> {
protected:
    RefusedTypedCount() : TypedCountFixture(GetParam().Program->Variant()) {}
    void SetUp() override { Start(); }
    void TearDown() override { Finish(); }
};

}  // namespace

// Save takes the typed count through the cell's own check: a count the cell refuses keeps the
// window, the project and the program as they were, the text in its editor with the reason.
TEST_P(RefusedTypedCount, KeepsEverythingOpenWithTheReason)
{
    const TProgramWay& c = GetParam();
    const QPointer<QLineEdit> editor = TypeIntoCountCell("99999999999");
    ASSERT_TRUE(editor);
    ShownRefusal();
    Prompts.Answers = {TPromptAnswer::Yes, TPromptAnswer::Yes};

    Leave(c.Way.Leave);

    EXPECT_EQ(Questions(), 1);
    ASSERT_TRUE(Window);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_EQ(Window->Grid()->indexWidget(Window->Grid()->currentIndex()), editor.data());
    EXPECT_EQ(editor->text(), "99999999999");
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(ShownRefusal(), "'99999999999' is out of range: the value must be between 0 and 4294967295");
    EXPECT_EQ(Project->OpenFileName(), File);
    EXPECT_EQ(CountInData(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTypedCount, ::testing::ValuesIn(ProgramWays()),
                         [](const auto& Info) { return Info.param.Name; });

namespace {

class TypedCountProgram : public TypedCountFixture, public ::testing::TestWithParam<const TProgram*> {
protected:
    TypedCountProgram() : TypedCountFixture(GetParam()->Variant()) {}
    void SetUp() override { Start(); }
    void TearDown() override { Finish(); }
};

}  // namespace

// The question is a real box that takes the focus from the cell: Cancel there still finds the
// count in its open editor, and the grid's cell as it was.
TEST_P(TypedCountProgram, CancelAtARealQuestionBoxKeepsTheEditorOpen)
{
    TQtUserPrompts boxes;
    boxes.SetParent(Main.get());
    TDMMatrixWindowStore store(*DM);
    Window = new TfrmChild2DGraphs(RecorderSetup, Matrix, "A1", DeviceID, MatrixID, store, boxes, false);
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Main->MdiArea()->addSubWindow(Window)->show();
    const QPointer<QLineEdit> editor = TypeIntoCountCell("12345");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
    QString asked;
    AnswerNextQuestionBox(Main.get(), editor.data(), QMessageBox::Cancel, asked);

    EXPECT_FALSE(Window->parentWidget()->close());

    EXPECT_EQ(asked, "Save changes?");
    ASSERT_TRUE(editor);
    EXPECT_EQ(Window->Grid()->indexWidget(Window->Grid()->currentIndex()), editor.data());
    EXPECT_EQ(editor->text(), "12345");
    EXPECT_EQ(CountCell()->text(), "5");
    EXPECT_TRUE(Window->Modified());
}

INSTANTIATE_TEST_SUITE_P(Programs, TypedCountProgram, ::testing::Values(&Programs[0], &Programs[1]),
                         [](const auto& Info) { return std::string(Info.param->Name); });

// Save and Cancel of the grid follow the text as it is typed; Escape gives it up, and a refresh
// after the project was edited leaves a typed count in its editor.
TEST_P(TypedCountProgram, GridButtonsAndRefreshFollowTheTypedText)
{
    QPointer<QLineEdit> editor = TypeIntoCountCell("12345");
    ASSERT_TRUE(editor);
    EXPECT_TRUE(Window->SaveButton()->isEnabled());
    EXPECT_TRUE(Window->CancelButton()->isEnabled());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(Window->Modified());
    EXPECT_FALSE(Window->SaveButton()->isEnabled());
    EXPECT_FALSE(Window->CancelButton()->isEnabled());

    editor = TypeIntoCountCell("678");
    ASSERT_TRUE(editor);
    Main->RefreshMatrixCharts();
    ASSERT_TRUE(editor);
    EXPECT_EQ(Window->Grid()->indexWidget(Window->Grid()->currentIndex()), editor.data());
    EXPECT_EQ(editor->text(), "678");
    EXPECT_TRUE(Window->Modified());
    Window->btnCancelClick();
    EXPECT_FALSE(Window->Modified());
    EXPECT_EQ(CountCell()->text(), "5");
}

// The keyboard alone gets out of the grid, whose Tab goes from cell to cell: Ctrl+Tab to the
// window's buttons (once a count is typed and handed in on the way) or the page tabs, Ctrl+Shift+Tab
// back to the page tabs; a count the cell refuses keeps the editor and the focus.
TEST_P(TypedCountProgram, CtrlTabLeavesTheGridForTheButtonsAndThePageTabs)
{
    QTableWidget* grid = Window->Grid();
    QTabBar* tabs = Window->Pages()->tabBar();
    Window->Pages()->setCurrentWidget(Window->Pages()->widget(Window->Pages()->count() - 1));
    grid->setCurrentItem(CountCell());
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 5000));
    const int column = grid->currentColumn();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentColumn(), column + 1);

    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(tabs->hasFocus()) << "Save and Cancel are off: the page tabs are next";
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(tabs->hasFocus());
    EXPECT_EQ(Window->Pages()->currentIndex(), Window->Pages()->count() - 1);

    QPointer<QLineEdit> editor = TypeIntoCountCell("12345");
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(Window->SaveButton()->hasFocus());
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    EXPECT_EQ(CountCell()->text(), "12345");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Window->CancelButton()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(Window->Modified());
    EXPECT_EQ(CountCell()->text(), "5");

    editor = TypeIntoCountCell("99999999999");
    ASSERT_TRUE(editor);
    ShownRefusal();
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), editor.data());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(ShownRefusal(), "'99999999999' is out of range: the value must be between 0 and 4294967295");
}
