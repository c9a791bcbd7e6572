// The strand grid's cells typed into key by key, as a user does: a separator the locale does not
// use is refused visibly and names the one to use; a text the cell cannot store stays in the open
// editor with the reason beside it, whether Enter, Tab, a click elsewhere or OK ends the editing.
#include "shell/editor/frm_edit_project.h"

#include "project/dm.h"
#include "tests/project/project_fixture.h"
#include "tests/records/locale_guard.h"
#include "project/user_prompts.h"
#include "tests/shell/fake_prompts.h"
#include "tests/support/question_box.h"
#include "tests/support/tool_tips.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString GermanTakes = "Numbers take digits, a sign in front and one ',' as the decimal separator.";
const QString EnglishTakes = "Numbers take digits, a sign in front and one '.' as the decimal separator.";

class StrandCellEditor : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TDM DM{OrmalixVariant()};
    TFakePrompts Prompts;
    TLocaleGuard German{"de_DE.UTF-8"};

    void SetUp() override
    {
        if (!German.Active())
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh installs it)";
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        DM.OpenLibraryTables(Dir.path().toStdString());
        OpenNewProject(DM, "", OrmalixVariant());
        DM.nxTDevices.Append();
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("SERIALNO", std::string("1001"));
        DM.nxTDevices.SetValue("USE", std::int64_t{0});
        DM.nxTDevices.Post();
        AddLayer(DM, 1, 3.5, 1);
        AddLayer(DM, 6, 3.5, 1);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Shows the dialog with the strand grid's page in front, the window active.
    static void ShowStrandGrid(TfrmEditProject& Dialog)
    {
        Dialog.show();
        for (QTabWidget* tabs : Dialog.findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(Dialog.StrandGrid))
                    tabs->setCurrentIndex(i);
        Dialog.activateWindow();
        QApplication::processEvents();  // the activation would put a balloon away
    }

    // Opens the editor of the cell with F2, as the user does, and types Keys over its text.
    static QLineEdit* TypeInto(QTableView& Grid, const QModelIndex& Cell, const QString& Keys)
    {
        Grid.setCurrentIndex(Cell);
        QTest::keyClick(&Grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(Grid.indexWidget(Cell));
        if (!editor)
            return nullptr;
        ShownRefusal();
        QTest::keyClicks(editor, Keys);
        return editor;
    }

    double StoredD(int Row)
    {
        DM.nxTLayers.MoveTo(Row);
        return DM.nxTLayers.AsFloat("D");
    }
};

struct TKeyCase {
    const char* Name;
    bool English;
    const char* Typed;  // over the cell's whole text, then Enter
    double Stored;      // D of the row afterwards
    QString Refusal;    // shown while typing
};

class StrandCellKeys : public StrandCellEditor, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(StrandCellKeys, WrongSeparatorIsRefusedByNameAndTheRestIsStored)
{
    const TKeyCase& c = GetParam();
    if (c.English)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TfrmEditProject dlg(DM, Prompts);
    ShowStrandGrid(dlg);
    QTableView& grid = *dlg.StrandGrid;
    const QModelIndex d = grid.model()->index(0, 1);
    QLineEdit* editor = TypeInto(grid, d, {});
    ASSERT_NE(editor, nullptr);
    QString refusal;
    for (const char* key = c.Typed; *key; ++key) {
        QTest::keyClick(editor, *key);
        if (const QString r = ShownRefusal(); !r.isEmpty())
            refusal = r;
    }
    EXPECT_EQ(refusal, c.Refusal);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view hands Enter in after the editor has seen it
    EXPECT_EQ(grid.indexWidget(d), nullptr);
    DM.nxTLayers.Post();
    EXPECT_DOUBLE_EQ(StoredD(0), c.Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrandCellKeys,
    ::testing::Values(TKeyCase{"GermanPoint", false, "3.5", 35, "'.' is not accepted here. " + GermanTakes},
                      TKeyCase{"GermanPointOverComma", false, "4.5", 45, "'.' is not accepted here. " + GermanTakes},
                      TKeyCase{"GermanComma", false, "4,25", 4.25, {}},
                      TKeyCase{"GermanLetter", false, "4x", 4, "'x' is not accepted here. " + GermanTakes},
                      TKeyCase{"EnglishComma", true, "4,5", 45, "',' is not accepted here. " + EnglishTakes},
                      TKeyCase{"EnglishPoint", true, "4.5", 4.5, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// "-" alone passes every key but is no number: it stays in the open editor with the reason, for
// each way of ending the editing, and the row keeps its value.
TEST_F(StrandCellEditor, RefusedTextStaysInTheOpenEditorWithTheReason)
{
    const QString reason = "'-' is not a valid floating point value: the decimal separator is ','.";
    const struct {
        const char* Name;
        std::function<void(TfrmEditProject&, QLineEdit&)> End;
    } endings[] = {
        {"Enter", [](TfrmEditProject&, QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"Tab", [](TfrmEditProject&, QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Tab); }},
        {"click on another cell",
         [](TfrmEditProject& d, QLineEdit&) {
             const QRect other = d.StrandGrid->visualRect(d.StrandGrid->model()->index(1, 0));
             QTest::mouseClick(d.StrandGrid->viewport(), Qt::LeftButton, {}, other.center());
         }},
        {"OK", [](TfrmEditProject& d, QLineEdit&) { QTest::mouseClick(d.OKButton, Qt::LeftButton); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.Name);
        TfrmEditProject dlg(DM, Prompts);
        ShowStrandGrid(dlg);
        QTableView& grid = *dlg.StrandGrid;
        const QModelIndex d = grid.model()->index(0, 1);
        QLineEdit* editor = TypeInto(grid, d, "-");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(ShownRefusal().isEmpty());  // '-' is a key a number takes
        ending.End(dlg, *editor);
        QApplication::processEvents();
        QApplication::processEvents();
        auto* open = qobject_cast<QLineEdit*>(grid.indexWidget(d));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), "-");
        EXPECT_EQ(ShownRefusal(), reason);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_DOUBLE_EQ(StoredD(0), 3.5);
        // Escape alone gives the text up.
        QTest::keyClick(open, Qt::Key_Escape);
        EXPECT_EQ(grid.indexWidget(d), nullptr);
        EXPECT_DOUBLE_EQ(StoredD(0), 3.5);
    }
    EXPECT_TRUE(Prompts.Shown.empty());
}

// The same text mended in the editor it stayed in is stored.
TEST_F(StrandCellEditor, RefusedTextMendedInPlaceIsStored)
{
    TfrmEditProject dlg(DM, Prompts);
    ShowStrandGrid(dlg);
    QTableView& grid = *dlg.StrandGrid;
    const QModelIndex d = grid.model()->index(1, 1);
    QLineEdit* editor = TypeInto(grid, d, "-");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(ShownRefusal().isEmpty());
    ASSERT_EQ(grid.indexWidget(d), editor);
    QTest::keyClicks(editor, "2,75");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid.indexWidget(d), nullptr);
    DM.nxTLayers.Post();
    EXPECT_DOUBLE_EQ(StoredD(1), -2.75);
}

// The wires of a layer are a count: the cell refuses a sign as it is typed, and a pasted negative
// number is kept in the editor with the range the field holds.
TEST_F(StrandCellEditor, WiresCellTakesNoSign)
{
    TfrmEditProject dlg(DM, Prompts);
    ShowStrandGrid(dlg);
    QTableView& grid = *dlg.StrandGrid;
    const QModelIndex n = grid.model()->index(1, 0);
    QLineEdit* editor = TypeInto(grid, n, {});
    ASSERT_NE(editor, nullptr);
    editor->home(false);
    QTest::keyClick(editor, '-');
    EXPECT_EQ(ShownRefusal(), "'-' is not accepted here. Whole numbers here take digits only, no sign.");
    EXPECT_EQ(editor->text(), "6");
    editor->setText("-6");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(grid.indexWidget(n), editor);
    EXPECT_EQ(ShownRefusal(), "'-6' is out of range: the value must be between 0 and 255");
    DM.nxTLayers.MoveTo(1);
    EXPECT_EQ(DM.nxTLayers.AsInteger("N"), 6);
}

// A strand cell typed into and not entered is a change when the dialog closes (Escape, the window's
// close): Save takes it through the cell's check, Don't save drops it, Cancel leaves it in its editor.
TEST_F(StrandCellEditor, TypedCellIsAskedAboutWhenTheDialogCloses)
{
    const QString refusal = "'-' is not a valid floating point value: the decimal separator is ','.";
    const struct {
        const char* Name;
        const char* Typed;
        TPromptAnswer Answer;
        bool Closes;
        double Stored;        // D of the row afterwards
        QString Shown;        // the reason beside the editor that stays open
    } cases[] = {
        {"Save", "4,25", TPromptAnswer::Yes, true, 4.25, {}},
        {"DontSave", "4,25", TPromptAnswer::No, true, 3.5, {}},
        {"Cancel", "4,25", TPromptAnswer::Cancel, false, 3.5, {}},
        {"SaveRefused", "-", TPromptAnswer::Yes, false, 3.5, refusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Shown.clear();
        Prompts.Answers = {c.Answer};
        TfrmEditProject dlg(DM, Prompts);
        ShowStrandGrid(dlg);
        QTableView& grid = *dlg.StrandGrid;
        const QModelIndex d = grid.model()->index(0, 1);
        const QPointer<QLineEdit> editor = TypeInto(grid, d, c.Typed);
        ASSERT_TRUE(editor);

        dlg.reject();
        QApplication::processEvents();

        ASSERT_EQ(Prompts.Shown.size(), 1u);
        EXPECT_EQ(Prompts.Shown[0].Text, "Save changes?");
        EXPECT_EQ(dlg.isVisible(), !c.Closes);
        if (!c.Closes) {
            ASSERT_TRUE(editor);
            EXPECT_EQ(grid.indexWidget(d), editor.data());
            EXPECT_EQ(editor->text(), c.Typed);
            EXPECT_EQ(ShownRefusal(), c.Shown);
            QTest::keyClick(editor, Qt::Key_Escape);
            Prompts.Answers = {TPromptAnswer::No};
            dlg.reject();
        }
        EXPECT_FALSE(DM.nxTLayers.Editing());
        EXPECT_DOUBLE_EQ(StoredD(0), c.Stored);
        if (c.Stored != 3.5) {
            DM.nxTLayers.Edit();
            DM.nxTLayers.SetValue("D", 3.5);
            DM.nxTLayers.Post();
        }
    }
}

// The question as a real box takes the focus from the cell: Cancel there still finds the typed text
// in its open editor.
TEST_F(StrandCellEditor, CancelAtARealQuestionBoxKeepsTheTypedCell)
{
    TQtUserPrompts boxes;
    TfrmEditProject dlg(DM, boxes);
    boxes.SetParent(&dlg);
    ShowStrandGrid(dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTableView& grid = *dlg.StrandGrid;
    const QModelIndex d = grid.model()->index(0, 1);
    const QPointer<QLineEdit> editor = TypeInto(grid, d, "4,25");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
    QString asked;
    AnswerNextQuestionBox(&dlg, editor.data(), QMessageBox::Cancel, asked);

    dlg.reject();

    EXPECT_EQ(asked, "Save changes?");
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(editor);
    EXPECT_EQ(grid.indexWidget(d), editor.data());
    EXPECT_EQ(editor->text(), "4,25");
    EXPECT_FALSE(DM.nxTLayers.Editing());
    QTest::keyClick(editor, Qt::Key_Escape);
}

}  // namespace
