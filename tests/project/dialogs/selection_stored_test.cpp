/*
 * Drives the three selection dialogs (matrices, vibrations, wind/temperature) and the description
 * dialogs over a fresh project held by the StoredSelection fixture. Each selection dialog pairs a
 * recorder grid with a detail grid: the recorder in focus filters the detail rows, and the detail
 * row in focus is the data set's current row, which is what the dialog hands back. Cells typed
 * into go through the data module as unsaved edits, refused through the code page, kept until
 * discarded. Several tests end the dialog in different ways to show that an open cell editor is
 * handed in or kept in every case.
 */
#include "project/dialogs/frm_description_dialogs.h"
#include "project/dialogs/frm_select_matrix.h"
#include "project/dialogs/frm_select_slow_time_hist.h"
#include "project/dialogs/frm_select_time_hist.h"
#include "project/user_prompts.h"
#include "records/code_page_text.h"
#include "records/date_time.h"
#include "records/date_time_text.h"
#include "tests/project/project_fixture.h"
#include "tests/records/locale_guard.h"
#include "tests/support/tool_tips.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Records the text of every message shown, answers No to each question and returns empty file
// names, so no prompt blocks a test.
struct InfoPrompts : TUserPrompts {
    std::vector<QString> Shown;
    void Message(const QString& Text) override { Shown.push_back(Text); }
    void Information(const QString& Text, const QString&) override { Shown.push_back(Text); }
    void Warning(const QString& Text, const QString&) override { Shown.push_back(Text); }
    void Error(const QString& Text, const QString&) override { Shown.push_back(Text); }
    TPromptAnswer Question(const QString&, bool, const QString&) override { return TPromptAnswer::No; }
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return {}; }
};

class StoredSelection : public ::testing::Test {
protected:
    // Each test gets its own data module; SetUp opens a new project with an empty path before any
    // rows are added.
    TDM DM{OrmalixVariant()};

    void SetUp() override { OpenNewProject(DM, "", OrmalixVariant()); }

    // A time history whose samples all read Level.
    void AddTimeHist(std::uint16_t Level)
    {
        // A default setup is written with the samples, because WriteTimeHistData stores both in
        // the one DATA blob.
        TRecorderSetup setup;
        TTimeHistData data;
        data.Samples.fill(Level);
        // Append, then Edit before the write: the data module refuses blob writes outside edit
        // state.
        DM.nxTTimeHist.Append();
        DM.nxTTimeHist.Edit();
        DM.WriteTimeHistData(DM.nxTTimeHist, setup, data);
        DM.nxTTimeHist.Post();
    }

    void AddMatrixRow(const std::string& Desc)
    {
        // The new row takes the current recorder as its DEVICEID, so rows belong to the device
        // added last.
        DM.nxTMatrices.Append();
        DM.nxTMatrices.Edit();
        DM.nxTMatrices.SetValue("DESC", Desc);
        DM.nxTMatrices.Post();
    }

    // One matrix, vibration and wind/temperature row, each with every date field at Date.
    void AddMeasurementsDatedAt(double Date)
    {
        for (TDataSet* table : {&DM.nxTMatrices, &DM.nxTTimeHist, &DM.nxTSlowTimeHist}) {
            table->Append();
            table->Edit();
            // The three tables carry different date fields, so only the names a table actually has
            // are set.
            const std::vector<std::string> names = table->FieldNames();
            for (const char* field : {"BEGIN", "END", "DATE", "FIRST", "LAST"})
                if (std::find(names.begin(), names.end(), field) != names.end())
                    table->SetValue(field, Date);
            table->Post();
        }
    }
};

}  // namespace

TEST_F(StoredSelection, TheMeasurementGridFollowsTheRecorderInFocus)
{
    // Recorders are listed by serial number, so 1001 is row 0 and 1002 is row 1.
    AddDevice(DM, "1001");
    AddMatrixRow("first A");
    AddMatrixRow("second A");
    AddDevice(DM, "1002");
    AddMatrixRow("only B");
    TfrmSelectMatrix dlg(DM);
    dlg.show();
    QAbstractItemModel* devices = dlg.RecorderGrid->model();
    QAbstractItemModel* matrices = dlg.DetailGrid->model();
    ASSERT_EQ(devices->rowCount(), 2);
    EXPECT_EQ(matrices->headerData(0, Qt::Horizontal).toString(), "Meas. no.");
    EXPECT_EQ(matrices->headerData(3, Qt::Horizontal).toString(), "Description");
    // Focusing the first recorder filters the detail grid down to its two matrices.
    dlg.RecorderGrid->setCurrentIndex(devices->index(0, 0));
    EXPECT_EQ(matrices->rowCount(), 2);
    // Moving the detail grid's current row moves the matrix data set too, which the read below
    // shows.
    dlg.DetailGrid->setCurrentIndex(matrices->index(1, 0));
    EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "second A");  // the choice is the current row
    dlg.RecorderGrid->setCurrentIndex(devices->index(1, 0));
    ASSERT_EQ(matrices->rowCount(), 1);
    EXPECT_EQ(matrices->index(0, 3).data().toString(), "only B");
    // A double-click on a detail row accepts the dialog with that row current.
    emit dlg.DetailGrid->doubleClicked(matrices->index(0, 0));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "only B");
}

TEST_F(StoredSelection, OkWithoutRowsStillAnswersOk)
{
    AddDevice(DM, "1001");
    TfrmSelectSlowTimeHist dlg(DM);
    dlg.show();
    EXPECT_EQ(dlg.DetailGrid->model()->headerData(1, Qt::Horizontal).toString(), "First meas.");
    // OK with an empty detail grid still accepts, and the dialog creates no row to fill it.
    dlg.OKButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(DM.nxTSlowTimeHist.IsEmpty());
}

TEST_F(StoredSelection, TypedDescriptionsAreUnsavedEdits)
{
    AddDevice(DM, "1001");
    AddMatrixRow("old");
    DM.TakeEditsAsSaved();
    TfrmSelectMatrix dlg(DM);
    dlg.show();
    QAbstractItemModel* matrices = dlg.DetailGrid->model();
    // Column 0 (the measurement number) is read-only, while the description in column 3 can be set
    // through the model.
    EXPECT_FALSE(matrices->flags(matrices->index(0, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(matrices->setData(matrices->index(0, 3), "typed", Qt::EditRole));
    EXPECT_TRUE(DM.HasUnsavedChanges());
    dlg.CancelButton->click();  // the dialog does not undo it
    // CheckBrowseMode ends any pending edit before the stored value is read.
    DM.nxTMatrices.CheckBrowseMode();
    EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "typed");
    DM.DiscardEdits();  // only a discard does
    DM.nxTMatrices.First();
    EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "old");
}

TEST_F(StoredSelection, VibrationPreviewShowsTheStoredSamplesOrNothing)
{
    AddDevice(DM, "1001");
    AddTimeHist(100);
    AddTimeHist(700);
    AddDevice(DM, "1002");  // no time histories
    TfrmSelectTimeHist dlg(DM);
    QAbstractItemModel* devices = dlg.RecorderGrid->model();
    dlg.show();
    // Graph 0 is the preview curve. It is re-filled whenever the detail row changes.
    QCPGraph* graph = dlg.PreviewChart->graph(0);
    dlg.RecorderGrid->setCurrentIndex(devices->index(0, 0));
    dlg.DetailGrid->setCurrentIndex(dlg.DetailGrid->model()->index(1, 0));
    // One point per sample, with the key equal to the sample index: 1024 samples give keys 0 to
    // 1023. Row 1 is the second history added, whose samples all read 700.
    ASSERT_EQ(graph->dataCount(), 1024);
    EXPECT_EQ(graph->data()->at(0)->value, 700);
    EXPECT_EQ(graph->data()->at(1023)->key, 1023);
    // The second recorder has no histories, so the grid empties and the preview is cleared rather
    // than left showing the last curve.
    dlg.RecorderGrid->setCurrentIndex(devices->index(1, 0));
    EXPECT_EQ(dlg.DetailGrid->model()->rowCount(), 0);
    EXPECT_EQ(graph->dataCount(), 0);
}

TEST_F(StoredSelection, DamagedVibrationPreviewsNothingAndSaysWhy)
{
    AddDevice(DM, "1001");
    AddTimeHist(700);
    DM.nxTTimeHist.Append();
    DM.nxTTimeHist.Edit();
    // 3000 bytes cannot match the 4083-byte layout of a time history blob, so reading this row
    // reports damage.
    DM.nxTTimeHist.SetValue("DATA", TBytes(3000, 1));
    DM.nxTTimeHist.Post();
    TfrmSelectTimeHist dlg(DM);
    dlg.show();
    dlg.RecorderGrid->setCurrentIndex(dlg.RecorderGrid->model()->index(0, 0));
    QCPGraph* graph = dlg.PreviewChart->graph(0);
    // Row 1 is the damaged history: nothing is plotted and the label gives the lengths found and
    // expected.
    dlg.DetailGrid->setCurrentIndex(dlg.DetailGrid->model()->index(1, 0));
    EXPECT_EQ(graph->dataCount(), 0);
    EXPECT_TRUE(dlg.DamageLabel->isVisible());
    EXPECT_EQ(dlg.DamageLabel->text(),
              "The measurement is damaged.\nIts data are 3000 bytes long instead of 4083.");
    // Going back to the whole row restores all 1024 points and hides the label again.
    dlg.DetailGrid->setCurrentIndex(dlg.DetailGrid->model()->index(0, 0));
    EXPECT_EQ(graph->dataCount(), 1024);
    EXPECT_FALSE(dlg.DamageLabel->isVisible());
}

TEST_F(StoredSelection, DescriptionDialogsEditTheCurrentRows)
{
    AddDevice(DM, "1001");
    AddMatrixRow("");
    DM.TakeEditsAsSaved();
    InfoPrompts prompts;
    TfrmEditRecDesc rec(DM, prompts);
    EXPECT_EQ(rec.SerialNo->text(), "1001");
    // It describes the recorder just added: there is no list to select one from, nor a caption of one.
    for (const QLabel* label : rec.findChildren<QLabel*>())
        EXPECT_NE(label->text(), "Select a recorder:");
    rec.Description->setText("Span 12, phase L1");
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand as typing
    // would; that edit puts the recorder row into edit state.
    emit rec.Description->textEdited(rec.Description->text());
    EXPECT_TRUE(DM.nxTDevices.Editing());
    EXPECT_TRUE(DM.HasUnsavedChanges());
    // Help has no content; its message goes through the prompts passed to the dialog, which record
    // it.
    rec.HelpButton->click();
    EXPECT_EQ(prompts.Shown, std::vector<QString>{"Sorry, currently no Help available."});
    DM.nxTDevices.Post();
    EXPECT_EQ(DM.nxTDevices.AsString("DESC"), "Span 12, phase L1");

    // The measurement dialog edits the current matrix row, the one added above.
    TfrmEditMeasDesc meas(DM);
    meas.Description->setText("after damper");
    emit meas.Description->textEdited(meas.Description->text());
    DM.nxTMatrices.Post();
    EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "after damper");
}

TEST_F(StoredSelection, DatesShowOnOneLineInFullInEveryGrid)
{
    AddDevice(DM, "1001");
    const double date = 45288 + (23 * 60 + 58) / 1440.0;  // 2023-12-28 23:58
    AddMeasurementsDatedAt(date);
    struct Case {
        const char* Name;
        std::unique_ptr<TStoredSelectionDialog> Dialog;
        std::vector<int> DateColumns;
    };
    Case cases[] = {
        {"matrices", std::make_unique<TfrmSelectMatrix>(DM), {1, 2}},
        {"vibrations", std::make_unique<TfrmSelectTimeHist>(DM), {1}},
        {"wind/temperature", std::make_unique<TfrmSelectSlowTimeHist>(DM), {1, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Dialog->show();
        QTableView* grid = c.Dialog->DetailGrid;
        // With word wrap off, a date and time that did not fit would be elided, not broken onto
        // two lines.
        EXPECT_FALSE(grid->wordWrap());
        ASSERT_EQ(grid->model()->rowCount(), 1);
        for (int column : c.DateColumns) {
            const QString text = grid->model()->index(0, column).data().toString();
            EXPECT_TRUE(text.contains(':')) << text.toStdString();  // a date and time
            // The column must be wider than the text by more than 6 pixels, so the cell shows the
            // whole date and time without cutting it.
            EXPECT_GT(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(text) + 6) << text.toStdString();
        }
    }
}

// German dates: the selection grids and the description dialogs write a measurement's date and
// time as the list of measurements does, with the year's century and the seconds.
TEST_F(StoredSelection, GermanDatesReadTheSameInGridsDialogsAndLists)
{
    // The guard sets the C locale for the test and gives it back afterwards; QLocale's default is
    // switched separately just below.
    TLocaleGuard german("de_DE.UTF-8");
    if (!german.Active())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh installs it)";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AddDevice(DM, "1001");
    const double date = DateTimeOf(QDate(2026, 11, 30), QTime(23, 0, 3));
    const QString expected = "30.11.2026 23:00:03";
    // The vibration's entry list is the reference text that every grid and dialog must match.
    ASSERT_EQ(DateTimeTextOmittingMidnight(date), expected);  // the list of a vibration's entries
    AddMeasurementsDatedAt(date);
    struct Case {
        const char* Name;
        std::unique_ptr<TStoredSelectionDialog> Selection;
        std::vector<int> DateColumns;
        std::unique_ptr<QDialog> Description;
    };
    Case cases[] = {
        {"matrices", std::make_unique<TfrmSelectMatrix>(DM), {1, 2}, std::make_unique<TfrmEditMeasDesc>(DM)},
        {"vibrations", std::make_unique<TfrmSelectTimeHist>(DM), {1}, std::make_unique<TfrmEditTimeHistDesc>(DM)},
        {"wind/temperature", std::make_unique<TfrmSelectSlowTimeHist>(DM), {1, 2},
         std::make_unique<TfrmEditSlowTimeHistDesc>(DM)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int column : c.DateColumns)
            EXPECT_EQ(c.Selection->DetailGrid->model()->index(0, column).data().toString(), expected);
        // Counts the labels that show the date; each one must be the full text, and there must be
        // one per date column of the grid.
        int dates = 0;
        for (const QLabel* label : c.Description->findChildren<QLabel*>())
            if (label->text().startsWith("30.11.")) {
                EXPECT_EQ(label->text(), expected);
                ++dates;
            }
        EXPECT_EQ(dates, static_cast<int>(c.DateColumns.size()));
    }
    // Restores Qt's default locale so later tests format dates as usual.
    QLocale::setDefault(QLocale::system());
}

// A description typed into a grid cell that the file's code page cannot hold stays in the open
// editor with the reason; mended there, it is stored.
TEST_F(StoredSelection, DescriptionCellKeepsARefusedTextInItsEditor)
{
    AddDevice(DM, "1001");
    DM.TakeEditsAsSaved();
    TfrmSelectMatrix dialog(DM);
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    QTableView& grid = *dialog.RecorderGrid;
    // Column 1 of the recorder grid is its description cell.
    const QModelIndex desc = grid.model()->index(0, 1);
    grid.setCurrentIndex(desc);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(desc));
    ASSERT_NE(editor, nullptr);
    // Each character arrives as a key press carrying only its text, with no Qt key code, the way a
    // keyboard layout sends letters it has no key constant for.
    for (const QChar c : QString::fromUtf8("\u0141\u00f3d\u017a")) {  // keys of a Polish keyboard
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Return with text the code page cannot hold leaves the same editor open with the text kept,
    // shows the refusal, and writes nothing to DESC.
    ASSERT_EQ(grid.indexWidget(desc), editor);
    EXPECT_EQ(editor->text(), QString::fromUtf8("\u0141\u00f3d\u017a"));
    EXPECT_EQ(ShownRefusal(), NotInCodePageMessage(editor->text()));
    EXPECT_EQ(DM.nxTDevices.AsString("DESC"), "");

    // Once the text is one the code page can hold, Return closes the editor and the text is stored
    // in code page bytes, which FromCodePage turns back into the same string.
    editor->setText(QString::fromUtf8("\u00f3d"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid.indexWidget(desc), nullptr);
    DM.nxTDevices.Post();
    EXPECT_EQ(FromCodePage(DM.nxTDevices.AsString("DESC")), QString::fromUtf8("\u00f3d"));
}

namespace {

// Names one way of ending the selection dialog, paired with the action that performs it.
struct TDialogEnding {
    const char* Name;
    std::function<void(TfrmSelectMatrix&)> End;
};

// The ways a user ends the dialog without Enter in the open cell.
const TDialogEnding DialogEndings[] = {
    {"OK clicked", [](TfrmSelectMatrix& d) { QTest::mouseClick(d.OKButton, Qt::LeftButton); }},
    {"Cancel clicked", [](TfrmSelectMatrix& d) { QTest::mouseClick(d.CancelButton, Qt::LeftButton); }},
    {"window closed", [](TfrmSelectMatrix& d) { d.close(); }},
};

// Shows the dialog active and opens the editor of Cell with F2, as the user does.
QPointer<QLineEdit> OpenCellEditor(TfrmSelectMatrix& Dialog, QTableView& Grid, int Column)
{
    Dialog.show();
    Dialog.activateWindow();
    // F2 reaches the grid only once the window is active, so the test waits for that before
    // pressing it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    const QModelIndex cell = Grid.model()->index(0, Column);
    Grid.setCurrentIndex(cell);
    QTest::keyClick(&Grid, Qt::Key_F2);
    // A QPointer is returned so callers can see whether the editor has since been deleted; the
    // result is null if F2 opened no line edit.
    return qobject_cast<QLineEdit*>(Grid.indexWidget(cell));
}

}  // namespace

// A description typed into a cell and not entered is an edit of the project like an entered one,
// however the dialog ends: the program asks about it when the project is left.
TEST_F(StoredSelection, TypedDescriptionIsHandedInHoweverTheDialogEnds)
{
    AddDevice(DM, "1001");
    AddMatrixRow("old");
    for (const TDialogEnding& ending : DialogEndings) {
        SCOPED_TRACE(ending.Name);
        // Taking the edits as saved at the start of each pass means HasUnsavedChanges reports only
        // what this ending did.
        DM.TakeEditsAsSaved();
        TfrmSelectMatrix dialog(DM);
        const QPointer<QLineEdit> editor = OpenCellEditor(dialog, *dialog.DetailGrid, 3);
        ASSERT_TRUE(editor);
        // Selecting all first makes the typed text replace "old" rather than add to it.
        editor->selectAll();
        QTest::keyClicks(editor, "typed");

        ending.End(dialog);
        QApplication::processEvents();

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(DM.HasUnsavedChanges());
        DM.nxTMatrices.CheckBrowseMode();
        EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "typed");
        // Discarding brings back "old", and the assert makes sure each ending starts from the same
        // row.
        DM.DiscardEdits();
        DM.nxTMatrices.First();
        ASSERT_EQ(DM.nxTMatrices.AsString("DESC"), "old");
    }
}

// A description the file's code page cannot hold is not dropped by closing the dialog: it stays in
// its editor with the reason until Escape gives it up.
TEST_F(StoredSelection, RefusedDescriptionKeepsTheDialogOpen)
{
    AddDevice(DM, "1001");
    DM.TakeEditsAsSaved();
    const QString typed = QString::fromUtf8("\u0141\u00f3d\u017a");
    for (const TDialogEnding& ending : DialogEndings) {
        SCOPED_TRACE(ending.Name);
        TfrmSelectMatrix dialog(DM);
        const QPointer<QLineEdit> editor = OpenCellEditor(dialog, *dialog.RecorderGrid, 1);
        ASSERT_TRUE(editor);
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        ShownRefusal();

        ending.End(dialog);
        QApplication::processEvents();

        // None of the three endings closes the dialog while the refused text is in the editor; the
        // editor survives with its text and the refusal is shown again.
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), typed);
        EXPECT_EQ(ShownRefusal(), NotInCodePageMessage(typed));
        // Escape gives up the text, after which Cancel closes the dialog. Nothing reached the data
        // set, so no unsaved change remains.
        QTest::keyClick(editor, Qt::Key_Escape);
        dialog.CancelButton->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(DM.HasUnsavedChanges());
    }
}
