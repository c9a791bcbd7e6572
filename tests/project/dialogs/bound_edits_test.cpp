// Edits bound to project fields: what the user sees in the edit is what the field stores and what
// the project file gives back; a text the field cannot store is taken back with a visible reason.
#include "tests/support/tool_tips.h"
#include "project/database/database_file_write.h"
#include "project/dialogs/data_set_edits.h"
#include "project/dialogs/data_set_model.h"
#include "project/dm.h"
#include "records/code_page_text.h"
#include "tests/project/project_fixture.h"
#include "variant/variant.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

enum class TEditKind { Line, Memo, Combo };

struct TBoundEditCase {
    const char* Name;
    TEditKind Kind;
    const char* Field;
    QString Typed;   // key by key; '\b' is Backspace
    QString Pasted;  // at once, after the typing
    // The edit's text after all input, which the reopened file must also give back through
    // FieldText.
    QString Shown;
    // The field's value in the data set right after the input, before any save; a default TValue
    // where no value was taken.
    TValue Stored;
    QStringList Refusals;  // each refusal shown, in order
};

// Builds a byte string from raw code-page codes, so expected stored values do not depend on how
// this source file is encoded.
std::string Bytes(std::initializer_list<unsigned char> Codes)
{
    return std::string(Codes.begin(), Codes.end());
}

// REMARK is a BlobMemo, so its expected value is the same bytes held as TBytes.
TBytes MemoBytes(const std::string& Text)
{
    return TBytes(Text.begin(), Text.end());
}

class BoundEdits : public ::testing::TestWithParam<TBoundEditCase> {
protected:
    void SetUp() override
    {
        // German numbers, as many users have them.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // With the German default set above, '.' is the group separator that
        // SpanWithAGroupSeparator types.
        ASSERT_TRUE(Dir.isValid());
        File = TempPath(Dir, "bound.kd3");
        OpenNewProject(DM, File, OrmalixVariant());
    }

    // Restores the system locale so later tests do not inherit German number formats.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Opens the same file again, so values come from what was written to disk rather than from the
    // data set's memory.
    void Reopen()
    {
        DM.CloseProjectTables();
        DM.OpenProjectTables(std::make_shared<TDatabase>(File, false), "P");
    }

    static QString Refusal() { return ShownRefusal(); }

    QTemporaryDir Dir;
    std::string File;
    // Declared after Dir and File, so it is built after them and destroyed first, closing the
    // project before the temporary directory goes.
    TDM DM{OrmalixVariant()};
};

TEST_P(BoundEdits, ShowWhatIsStoredAndReadBack)
{
    const TBoundEditCase& c = GetParam();
    QLineEdit line;
    QPlainTextEdit memo;
    QComboBox combo;
    combo.setEditable(true);
    QWidget* edit = nullptr;
    switch (c.Kind) {
    case TEditKind::Line: BindLineEdit(&line, DM.nxTProjects, c.Field); edit = &line; break;
    case TEditKind::Memo: BindMemo(&memo, DM.nxTProjects, c.Field); edit = &memo; break;
    case TEditKind::Combo: BindComboBox(&combo, DM.nxTProjects, c.Field); edit = combo.lineEdit(); break;
    }
    edit->show();
    Refusal();

    QStringList refusals;
    auto note = [&] {
        if (const QString r = Refusal(); !r.isEmpty())
            refusals << r;
    };
    // Each character is its own key press and the refusal is read after each one, so
    // LineTypedKeyByKey records two refusals, one per refused letter.
    for (const QChar ch : c.Typed) {
        const bool back = ch == u'\b';
        // Backspace carries no text; any other key carries its character as text with
        // Qt::Key_unknown, and the widgets insert that text.
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                        back ? QString() : QString(ch));
        QApplication::sendEvent(edit, &press);
        note();
    }
    if (!c.Pasted.isEmpty()) {
        // The pasted text goes in with one insert, so it is judged whole and refused whole,
        // leaving the edit as it was before the paste.
        if (c.Kind == TEditKind::Memo)
            memo.insertPlainText(c.Pasted);
        else
            static_cast<QLineEdit*>(edit)->insert(c.Pasted);
        note();
    }

    // For a combo box, edit is its line edit, so the Line and Combo kinds both read their text
    // through QLineEdit.
    const QString shown = c.Kind == TEditKind::Memo ? memo.toPlainText() : static_cast<QLineEdit*>(edit)->text();
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(DM.nxTProjects.Value(c.Field), c.Stored);
    ASSERT_EQ(refusals.size(), c.Refusals.size()) << refusals.join(" | ").toStdString();
    for (int i = 0; i < refusals.size(); ++i)
        EXPECT_TRUE(refusals[i].contains(c.Refusals[i])) << refusals[i].toStdString();

    // OK of the editor, then the project opened again.
    DM.nxTProjects.CheckBrowseMode();
    DM.TakeEditsAsSaved();
    Reopen();
    EXPECT_EQ(FieldText(DM.nxTProjects, c.Field), c.Shown);
}

// An en dash and a euro sign lie outside Latin-1, yet the cases below expect both stored and read
// back.
const QString Dash = QString(QChar(0x2013));
const QString Euro = QString(QChar(0x20AC));

// Case names become test names. Key-by-key cases drop only the refused characters, pasted cases
// keep the edit as it was before the paste, and a SPAN emptied with Backspace stores no value and
// shows no refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, BoundEdits,
    ::testing::Values(
        TBoundEditCase{"RemarkWithDashAndEuroSign", TEditKind::Memo, "REMARK", {}, "Krak\u00f3w " + Dash + " 5 " + Euro,
                       "Krak\u00f3w " + Dash + " 5 " + Euro,
                       MemoBytes("Krak" + Bytes({0xF3}) + "w " + Bytes({0x96}) + " 5 " + Bytes({0x80})), {}},
        TBoundEditCase{"RemarkWithLettersOutsideTheCodePage", TEditKind::Memo, "REMARK", "ab",
                       "Krak\u00f3w " + Dash + " \u0141\u00f3d\u017a 5 " + Euro, "ab", MemoBytes("ab"),
                       {"\"\u0141\", \"\u017a\" cannot be stored"}},
        TBoundEditCase{"LineTypedKeyByKey", TEditKind::Line, "LINE", "\u0141\u00f3d\u017a " + Dash + " 5 " + Euro, {},
                       "\u00f3d " + Dash + " 5 " + Euro, Bytes({0xF3}) + "d " + Bytes({0x96}) + " 5 " + Bytes({0x80}),
                       {"\"\u0141\" cannot be stored", "\"\u017a\" cannot be stored"}},
        TBoundEditCase{"ComboTypedKeyByKey", TEditKind::Combo, "TERRAIN", "H\u00fcgel " + Dash + " \u0141\u0105ka", {},
                       "H\u00fcgel " + Dash + " ka", "H" + Bytes({0xFC}) + "gel " + Bytes({0x96}) + " ka",
                       {"\"\u0141\" cannot be stored", "\"\u0105\" cannot be stored"}},
        TBoundEditCase{"LinePastedTooLong", TEditKind::Line, "VOLT", "220", "123456789012345678", "220",
                       std::string("220"), {"at most 20 characters"}},
        TBoundEditCase{"SpanTypedWithALetter", TEditKind::Line, "SPAN", "35x0", {}, "350", std::int64_t{350},
                       {"'35x' is not a valid integer value"}},
        TBoundEditCase{"SpanWithAGroupSeparator", TEditKind::Line, "SPAN", "1.2", {}, "12", std::int64_t{12},
                       {"'1.' is not a valid integer value"}},
        TBoundEditCase{"SpanPastedWithALetter", TEditKind::Line, "SPAN", {}, "35x0", "", TValue{},
                       {"'35x0' is not a valid integer value"}},
        TBoundEditCase{"SpanBeyondItsRange", TEditKind::Line, "SPAN", "70000", {}, "7000", std::int64_t{7000},
                       {"'70000' is out of range: the value must be between 0 and 65535"}},
        TBoundEditCase{"SpanPastedBelowZero", TEditKind::Line, "SPAN", {}, "-5", "", TValue{},
                       {"'-5' is out of range: the value must be between 0 and 65535"}},
        TBoundEditCase{"SpanPastedBeyondEveryInteger", TEditKind::Line, "SPAN", {}, "99999999999999999999", "",
                       TValue{}, {"'99999999999999999999' is out of range: the value must be between 0 and 65535"}},
        TBoundEditCase{"SpanEmptied", TEditKind::Line, "SPAN", "35\b\b", {}, "", TValue{}, {}}),
    [](const ::testing::TestParamInfo<TBoundEditCase>& info) { return std::string(info.param.Name); });

// A character another tool wrote into the file reads as '?', and a save of other changes or a Save
// as leaves it in the file: only fields the user edited are written.
TEST(BoundEditsFile, TextOutsideTheCodePageStaysInTheFileUnlessEdited)
{
    QTemporaryDir dir;
    const std::string file = TempPath(dir, "foreign.kd3");
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, file, OrmalixVariant());
    // Writes raw bytes into LINE with plain SQL, outside the data set's code-page conversion.
    dm.ProjectDatabase()->Exec("UPDATE " + dm.nxTProjects.Def().Name + " SET LINE = '\xC5\x81\xC3\xB3" "d\xC5\xBA'");
    dm.CloseProjectTables();
    dm.OpenProjectTables(std::make_shared<TDatabase>(file, false), "P");
    EXPECT_EQ(FieldText(dm.nxTProjects, "LINE"), "?\u00f3d?");

    QLineEdit span;
    BindLineEdit(&span, dm.nxTProjects, "SPAN");
    // Only SPAN is edited, so LINE must keep its bytes through the post and the save.
    span.insert("120");
    dm.nxTProjects.CheckBrowseMode();
    dm.TakeEditsAsSaved();

    // The CAST to BLOB reads the stored bytes without any text conversion, so the comparison sees
    // exactly what the file holds.
    const std::string line = "SELECT CAST(LINE AS BLOB) FROM " + dm.nxTProjects.Def().Name;
    const TValue foreign = TBytes{0xC5, 0x81, 0xC3, 0xB3, 'd', 0xC5, 0xBA};
    EXPECT_EQ(dm.ProjectDatabase()->Scalar(line), foreign);
    EXPECT_EQ(dm.nxTProjects.Value("SPAN"), TValue(std::int64_t{120}));

    // Save as copies the pages into the new file as they are.
    std::string version;
    WriteDatabaseCopy(*dm.ProjectDatabase(), TempPath(dir, "copy.kd3"), version);
    TDatabase copy(TempPath(dir, "copy.kd3"), false);
    EXPECT_EQ(copy.Scalar(line), foreign);
    // The copy must also keep the storage class text, not only the bytes.
    EXPECT_EQ(copy.Scalar("SELECT typeof(LINE) FROM " + dm.nxTProjects.Def().Name), TValue(std::string("text")));
}

// A grid cell takes the same texts as the edits: a refused one leaves the row as it was.
TEST(BoundEditsGrid, CellTakesTheCodePageAndRefusesTheRest)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1001");
    QTableView view;
    // Cell (0, 1) is the second listed field, DESC, of the only device row.
    TDataSetModel model(dm.nxTDevices, {{"SERIALNO", {}, false}, {"DESC", {}, true}});
    model.Attach(&view);
    const QModelIndex cell = model.index(0, 1);
    EXPECT_TRUE(model.setData(cell, QString("Span " + Dash + " 5 " + Euro), Qt::EditRole));
    // A refused setData returns false and leaves DESC as the first call set it, which the checks
    // below confirm.
    EXPECT_FALSE(model.setData(cell, QString("\u0141\u00f3d\u017a"), Qt::EditRole));
    EXPECT_FALSE(model.setData(cell, QString(81, 'x'), Qt::EditRole));  // DESC holds 80
    // Value gives the stored code-page bytes, while the display role turns them back into the dash
    // and euro sign.
    EXPECT_EQ(dm.nxTDevices.Value("DESC"), TValue("Span " + Bytes({0x96}) + " 5 " + Bytes({0x80})));
    EXPECT_EQ(model.data(cell, Qt::DisplayRole).toString(), "Span " + Dash + " 5 " + Euro);
}

}  // namespace
