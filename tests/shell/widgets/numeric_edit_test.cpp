/*
 * Checks the integer and float number edits key by key and value by value. Each table row sets the
 * text, the caret or a selection, sends one key through the shared Type helper, and checks both
 * the resulting text and whether KeyRefused fired exactly once. The fixed tests after the tables
 * cover the caret keys, Escape closing a dialog, what a new edit shows, the German decimal
 * separator, and reading and writing values through GetValue and SetValue, including the static
 * conversion error handler. Both fixtures set Qt's default locale to C first, so '.' is the
 * decimal separator unless a test changes it.
 */
#include "shell/widgets/float_edit.h"
#include "shell/widgets/int_edit.h"

#include <QDialog>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Places text, caret and selection as the user left them, then types one key.
struct TKeyCase {
    // Also used as the gtest name of the row.
    const char* Name;
    const char* Text;
    int SelStart;   // caret position when SelLength is 0
    int SelLength;
    // Qt::Key_unknown marks rows that type the character given as the second member of the pair.
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* ExpectedText;
    // True expects exactly one KeyRefused signal; false expects none.
    bool Beeps;
};

// Sets the text and the caret or selection, spies on KeyRefused, sends one key and checks the text
// and the refusal count. A non-null Character is typed as that character with the row's modifiers;
// otherwise the row's Key is sent.
template <class TEdit>
void Type(TEdit& Edit, const TKeyCase& c, const char* Character)
{
    Edit.setText(QString::fromLatin1(c.Text));
    if (c.SelLength > 0)
        Edit.setSelection(c.SelStart, c.SelLength);
    else
        Edit.setCursorPosition(c.SelStart);
    // Made after setText and the selection, so only the key sent below is counted.
    QSignalSpy refused(&Edit, &TEdit::KeyRefused);
    if (Character)
        QTest::keyClick(&Edit, Character[0], c.Modifiers);
    else if (c.Key == Qt::Key_Delete)
        QTest::sendKeyEvent(QTest::Click, &Edit, c.Key, QString(QChar(0x7f)), c.Modifiers);  // as X11 sends it
    else
        QTest::keyClick(&Edit, c.Key, c.Modifiers);
    EXPECT_EQ(Edit.text().toStdString(), c.ExpectedText);
    EXPECT_EQ(refused.count(), c.Beeps ? 1 : 0);
}

class NumericEdits : public ::testing::Test {
protected:
    // With the C locale, '.' is the decimal separator and ',' is refused (the float table's Comma
    // row).
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

// Each parameter pairs a row with the character to type, or with nullptr when the row's Key is
// sent instead.
class IntEditKeys : public ::testing::TestWithParam<std::pair<TKeyCase, const char*>> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(IntEditKeys, FiltersTypedCharacter)
{
    TIntEdit edit;
    Type(edit, GetParam().first, GetParam().second);
}

const auto NoMod = Qt::KeyboardModifiers(Qt::NoModifier);

// In the integer edit a sign is taken only at the front and only once, a point or blank is
// refused, and Ctrl+X and Ctrl+Z count as refused keys that leave the text as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, IntEditKeys,
    ::testing::Values(
        std::pair{TKeyCase{"MinusAtFront", "12", 0, 0, Qt::Key_unknown, NoMod, "-12", false}, "-"},
        std::pair{TKeyCase{"MinusAtEnd", "12", 2, 0, Qt::Key_unknown, NoMod, "12", true}, "-"},
        std::pair{TKeyCase{"MinusInMiddle", "12", 1, 0, Qt::Key_unknown, NoMod, "12", true}, "-"},
        std::pair{TKeyCase{"MinusOverWholeText", "12", 0, 2, Qt::Key_unknown, NoMod, "-", false}, "-"},
        std::pair{TKeyCase{"PlusBeforeExistingSign", "-12", 0, 0, Qt::Key_unknown, NoMod, "-12", true}, "+"},
        std::pair{TKeyCase{"SignOverPartSelectionNoSign", "123", 1, 1, Qt::Key_unknown, NoMod, "1-3", false}, "-"},
        std::pair{TKeyCase{"SignOverPartSelectionWithSign", "-123", 0, 2, Qt::Key_unknown, NoMod, "-123", true}, "+"},
        std::pair{TKeyCase{"SignIntoEmpty", "", 0, 0, Qt::Key_unknown, NoMod, "+", false}, "+"},
        std::pair{TKeyCase{"DigitAnywhere", "-12", 1, 0, Qt::Key_unknown, NoMod, "-712", false}, "7"},
        std::pair{TKeyCase{"Letter", "12", 2, 0, Qt::Key_unknown, NoMod, "12", true}, "a"},
        std::pair{TKeyCase{"DecimalPoint", "12", 2, 0, Qt::Key_unknown, NoMod, "12", true}, "."},
        std::pair{TKeyCase{"Blank", "12", 2, 0, Qt::Key_unknown, NoMod, "12", true}, " "},
        std::pair{TKeyCase{"Backspace", "12", 2, 0, Qt::Key_Backspace, NoMod, "1", false}, nullptr},
        std::pair{TKeyCase{"CtrlXRefused", "12", 0, 2, Qt::Key_X, Qt::ControlModifier, "12", true}, nullptr},
        std::pair{TKeyCase{"CtrlZRefused", "12", 2, 0, Qt::Key_Z, Qt::ControlModifier, "12", true}, nullptr},
        std::pair{TKeyCase{"Delete", "12", 0, 0, Qt::Key_Delete, NoMod, "2", false}, nullptr},
        std::pair{TKeyCase{"DeleteSelection", "123", 1, 1, Qt::Key_Delete, NoMod, "13", false}, nullptr},
        std::pair{TKeyCase{"ShiftLeftSelects", "12", 2, 0, Qt::Key_Left, Qt::ShiftModifier, "12", false}, nullptr},
        std::pair{TKeyCase{"Home", "12", 2, 0, Qt::Key_Home, NoMod, "12", false}, nullptr},
        std::pair{TKeyCase{"End", "12", 0, 0, Qt::Key_End, NoMod, "12", false}, nullptr},
        std::pair{TKeyCase{"Escape", "12", 0, 0, Qt::Key_Escape, NoMod, "12", false}, nullptr}),
    [](const auto& info) { return std::string(info.param.first.Name); });

// Reuses the parameter type and the C-locale SetUp of IntEditKeys with a table of its own.
class FloatEditKeys : public IntEditKeys {};

TEST_P(FloatEditKeys, FiltersTypedCharacter)
{
    TFloatEdit edit;
    Type(edit, GetParam().first, GetParam().second);
}

// A second '.' is refused even when the existing point lies in the selection it would replace
// ("1.5" with "1." selected). Unlike the integer edit, Ctrl+X cuts the selection here without a
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatEditKeys,
    ::testing::Values(
        std::pair{TKeyCase{"SecondPoint", "1.5", 3, 0, Qt::Key_unknown, NoMod, "1.5", true}, "."},
        std::pair{TKeyCase{"PointInsideSelectionStillCounts", "1.5", 0, 2, Qt::Key_unknown, NoMod, "1.5", true}, "."},
        std::pair{TKeyCase{"FirstPoint", "15", 1, 0, Qt::Key_unknown, NoMod, "1.5", false}, "."},
        std::pair{TKeyCase{"Letter", "1.5", 3, 0, Qt::Key_unknown, NoMod, "1.5", true}, "e"},
        std::pair{TKeyCase{"Comma", "1.5", 3, 0, Qt::Key_unknown, NoMod, "1.5", true}, ","},
        std::pair{TKeyCase{"MinusAtFront", "1.5", 0, 0, Qt::Key_unknown, NoMod, "-1.5", false}, "-"},
        std::pair{TKeyCase{"MinusAfterFirst", "1.5", 1, 0, Qt::Key_unknown, NoMod, "1.5", true}, "-"},
        std::pair{TKeyCase{"CtrlXPasses", "1.5", 0, 3, Qt::Key_X, Qt::ControlModifier, "", false}, nullptr},
        std::pair{TKeyCase{"Backspace", "1.5", 3, 0, Qt::Key_Backspace, NoMod, "1.", false}, nullptr},
        std::pair{TKeyCase{"Delete", "1.5", 0, 0, Qt::Key_Delete, NoMod, ".5", false}, nullptr},
        std::pair{TKeyCase{"Right", "1.5", 0, 0, Qt::Key_Right, NoMod, "1.5", false}, nullptr},
        std::pair{TKeyCase{"Escape", "1.5", 0, 0, Qt::Key_Escape, NoMod, "1.5", false}, nullptr}),
    [](const auto& info) { return std::string(info.param.first.Name); });

// The caret keys really move the caret: a sign typed after Home lands in front.
TEST_F(NumericEdits, CaretKeysReachTheEdit)
{
    TIntEdit edit;
    edit.setText("12");
    edit.setCursorPosition(2);
    // Trace: "12" with the caret at 2; Home moves it to 0 and '-' gives "-12".
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, '-');
    EXPECT_EQ(edit.text(), "-12");
    // End puts the caret at 3 and Left at 2, so '5' gives "-152".
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, '5');
    EXPECT_EQ(edit.text(), "-152");
}

// Escape in a number field closes its dialog, as from any other control.
TEST_F(NumericEdits, EscapeReachesTheDialog)
{
    // Runs once per kind; kind is streamed into any failure message.
    for (int kind = 0; kind < 2; ++kind) {
        QDialog dialog;
        // The dialog is the parent, so it owns and deletes the edit.
        QLineEdit* edit = kind == 0 ? static_cast<QLineEdit*>(new TIntEdit(&dialog)) : new TFloatEdit(&dialog);
        dialog.show();
        edit->setFocus();
        // A value that is neither Accepted nor Rejected, so a Rejected result can only come from
        // the Escape key.
        dialog.setResult(-1);
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << kind;
        EXPECT_FALSE(dialog.isVisible()) << kind;
    }
}

TEST_F(NumericEdits, NewEditsShowZero)
{
    TIntEdit intEdit;
    EXPECT_EQ(intEdit.text(), "0");
    EXPECT_EQ(intEdit.width(), 33);
    TFloatEdit floatEdit;
    EXPECT_EQ(floatEdit.text(), "0.0");
}

TEST_F(NumericEdits, FloatEditFollowsLocaleSeparator)
{
    // Set before the edit is built, so its initial text already uses ','.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFloatEdit edit;
    EXPECT_EQ(edit.text(), "0,0");
    edit.setText("12");
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, ',');
    EXPECT_EQ(edit.text(), "1,2");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 1.2);
    // '.' is refused in the German locale and leaves "1,2" unchanged.
    QTest::keyClick(&edit, '.');
    EXPECT_EQ(edit.text(), "1,2");
    edit.SetValue(-0.25);
    EXPECT_EQ(edit.text(), "-0,25");
    // No thousands grouping is written, and small values take exponent form with the comma, as in
    // "2,5E-7".
    edit.SetValue(1234567.5);
    EXPECT_EQ(edit.text(), "1234567,5");
    edit.SetValue(2.5e-7);
    EXPECT_EQ(edit.text(), "2,5E-7");

    // Only the German separator: a point is no thousands separator, the text is no number.
    QStringList reported;
    // The handler receives the text that failed; each of the three texts below is reported once
    // and reads as 0.
    TFloatEdit::SetConversionErrorHandler([&](const QString& Text) { reported << Text; });
    for (const char* text : {"1.234,5", "1.5", "1 234,5"}) {
        reported.clear();
        edit.setText(text);
        EXPECT_EQ(edit.GetValue(), 0) << text;
        EXPECT_EQ(reported.size(), 1) << text;
    }
    edit.setText("-1234,5");
    EXPECT_DOUBLE_EQ(edit.GetValue(), -1234.5);
    // Cleared so that the handler, which captures the local list, does not outlive this test.
    TFloatEdit::SetConversionErrorHandler(nullptr);
}

TEST_F(NumericEdits, IntEditValue)
{
    // Texts outside the 32-bit range read as 0 (for example "2147483648"), while
    // SetValue(5000000000) writes all its digits, so writing accepts more than reading returns.
    struct {
        const char* Text;
        std::int64_t Value;
    } cases[] = {{"0", 0}, {"-12", -12}, {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
                 {"2147483648", 0}, {"3000000000", 0}, {"12a", 0}, {"", 0}, {"-", 0}, {"1.5", 0}};
    TIntEdit edit;
    for (const auto& c : cases) {
        edit.setText(c.Text);
        EXPECT_EQ(edit.GetValue(), c.Value) << c.Text;
    }
    edit.SetValue(-7);
    EXPECT_EQ(edit.text(), "-7");
    edit.SetValue(5000000000LL);
    EXPECT_EQ(edit.text(), "5000000000");
}

TEST_F(NumericEdits, FloatEditValueAndConversionError)
{
    QStringList reported;
    TFloatEdit::SetConversionErrorHandler([&](const QString& Text) { reported << Text; });
    TFloatEdit edit;
    // Empty text or a lone sign reads as 0 without a report; malformed text reads as 0 and is
    // reported with a message that starts "EConvertError\r".
    struct {
        const char* Text;
        double Value;
        bool Reported;
    } cases[] = {{"", 0, false}, {"-", 0, false}, {"+", 0, false}, {"1.5", 1.5, false}, {"-0.25", -0.25, false},
                 {"1..5", 0, true}, {"abc", 0, true}};
    for (const auto& c : cases) {
        reported.clear();
        edit.setText(c.Text);
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.Value) << c.Text;
        // ASSERT rather than EXPECT, so that reported[0] below is only read when exactly one
        // report exists.
        ASSERT_EQ(reported.size(), c.Reported ? 1 : 0) << c.Text;
        if (c.Reported) {
            EXPECT_TRUE(reported[0].startsWith("EConvertError\r")) << reported[0].toStdString();
        }
    }
    TFloatEdit::SetConversionErrorHandler(nullptr);

    // Up to 15 significant digits are written (1/3 gives "0.333333333333333"); exponent form
    // appears from 1E15 upward and below 0.0001 (0.00001 gives "1E-5"), while 1e14 is written out
    // in full.
    struct {
        double Value;
        const char* Text;
    } writes[] = {{0.1, "0.1"},      {-7, "-7"},         {1.0 / 3, "0.333333333333333"}, {1e20, "1E20"},
                  {2.5e-7, "2.5E-7"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},  {1e15, "1E15"}, {1e14, "100000000000000"}};
    for (const auto& w : writes) {
        edit.SetValue(w.Value);
        EXPECT_EQ(edit.text().toStdString(), w.Text);
    }
}

}  // namespace
