// The grids' cell editor on a grid of its own between two buttons: what counts as a change of an
// open editor, and how the keyboard gets into and out of the grid.
#include "project/cell_editor.h"

#include "tests/support/tool_tips.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Cells of whole numbers up to 999, "10", "20", ... row by row.
class CellEditorGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&Window);
        Before = new QPushButton("Before", &Window);
        Grid = new QTableWidget(3, 3, &Window);
        After = new QPushButton("After", &Window);
        layout->addWidget(Before);
        layout->addWidget(Grid);
        layout->addWidget(After);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Grid->setItem(r, c, new QTableWidgetItem(QString::number(10 * (3 * r + c + 1))));
        Grid->setItemDelegate(new TCellInputDelegate(
            [](const QModelIndex&) { return TCellKind::UnsignedWholeNumber; },
            [](const QModelIndex&, const QString& Text) {
                bool ok = false;
                return Text.toUInt(&ok) <= 999 && ok ? QString() : QStringLiteral("At most 999");
            },
            Grid));
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Grid->setFocus();
        Grid->setCurrentCell(1, 1);
        ShownRefusal();
    }

    QLineEdit* OpenEditor() const { return qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex())); }

    QWidget Window;
    QPushButton* Before = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* After = nullptr;
};

}  // namespace

// An editor remembers its cell's text however it was opened: only a text other than the cell's is
// a change, so opening a cell and leaving it as it was asks nothing.
TEST_F(CellEditorGrid, EditorOpenedWithoutTypingIsNoChange)
{
    const struct {
        const char* Name;
        void (*Open)(QTableWidget& Grid);
    } openings[] = {
        {"F2", [](QTableWidget& Grid) { QTest::keyClick(&Grid, Qt::Key_F2); }},
        {"DoubleClick",
         [](QTableWidget& Grid) {
             // Through the window, as the window system delivers it: press, release, press, release.
             const QPoint centre = Grid.visualRect(Grid.currentIndex()).center();
             QTest::mouseDClick(Grid.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                Grid.viewport()->mapTo(Grid.window(), centre));
         }},
        {"Edit", [](QTableWidget& Grid) { Grid.edit(Grid.currentIndex()); }},
    };
    for (const auto& opening : openings) {
        for (const auto& [row, column, text] : {std::tuple{1, 1, "50"}, std::tuple{2, 0, "70"}}) {
            Grid->setCurrentCell(row, column);
            opening.Open(*Grid);
            const QPointer<QLineEdit> editor = OpenEditor();
            ASSERT_TRUE(editor) << opening.Name;
            EXPECT_EQ(editor->text(), text) << opening.Name;
            EXPECT_FALSE(OpenEditorChanged(*Grid)) << opening.Name << " " << text;

            editor->end(false);
            QTest::keyClick(editor, Qt::Key_5);
            EXPECT_TRUE(OpenEditorChanged(*Grid)) << opening.Name << " " << text;
            QTest::keyClick(editor, Qt::Key_Backspace);
            EXPECT_FALSE(OpenEditorChanged(*Grid)) << opening.Name << " " << text;
            DiscardOpenEditor(*Grid);
            QApplication::processEvents();
        }
    }
}

// Tab goes from cell to cell and stays in the grid; Ctrl+Tab and Ctrl+Shift+Tab leave it for the
// controls after and before it, with the typed text handed in first, or not at all while the cell
// refuses it.
TEST_F(CellEditorGrid, CtrlTabLeavesTheGridAndTabStaysInIt)
{
    QTest::keyClick(Grid, Qt::Key_Tab);
    EXPECT_TRUE(Grid->hasFocus());
    EXPECT_EQ(Grid->currentColumn(), 2);
    QTest::keyClick(Grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Grid->hasFocus());
    EXPECT_EQ(Grid->currentColumn(), 1);

    QTest::keyClick(Grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(After->hasFocus());
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Before->hasFocus());
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Before->hasFocus());

    // From an open editor: the text goes into its cell on the way out.
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_F2);
    QPointer<QLineEdit> editor = OpenEditor();
    ASSERT_TRUE(editor);
    editor->end(false);
    QTest::keyClicks(editor, "1");
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(After->hasFocus());
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(Grid->item(1, 1)->text(), "501");
    EXPECT_EQ(ShownRefusal(), "");

    // A text the cell refuses keeps the editor and the focus, with the reason.
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_F2);
    editor = OpenEditor();
    ASSERT_TRUE(editor);
    editor->end(false);
    QTest::keyClicks(editor, "9");
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_TRUE(editor);
    EXPECT_EQ(OpenEditor(), editor.data());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "5019");
    EXPECT_EQ(Grid->item(1, 1)->text(), "501");
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(ShownRefusal(), "At most 999");
}

// A cell that holds no number below 0 refuses a sign as it is typed and says what it takes.
TEST_F(CellEditorGrid, UnsignedCellRefusesASignByName)
{
    QTest::keyClick(Grid, Qt::Key_F2);
    QPointer<QLineEdit> editor = OpenEditor();
    ASSERT_TRUE(editor);
    editor->home(false);
    for (const char sign : {'-', '+'}) {
        QTest::keyClick(editor, sign);
        EXPECT_EQ(editor->text(), "50");
        EXPECT_EQ(ShownRefusal(), QStringLiteral("'%1' is not accepted here. Whole numbers here take digits only, no sign.")
                                      .arg(QChar(sign)));
    }
}
