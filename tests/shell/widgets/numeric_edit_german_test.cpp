// German numbers: a '.' typed into a number edit is refused visibly, naming the key and the
// separator to use, instead of vanishing and making "3.5" into 35.
#include "shell/widgets/float_edit.h"
#include "shell/widgets/int_edit.h"
#include "tests/support/tool_tips.h"
#include "tests/records/locale_guard.h"

#include <QApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Picks the edit a case builds; both kinds are driven through the TNumberEdit base.
enum class TEditKind { Float, Int };

// One table row: the characters typed, the text left afterwards and the refusal texts expected; an
// empty Refusals list means every key was taken.
struct TGermanKeyCase {
    const char* Name;
    TEditKind Kind;
    const char* Typed;     // key by key into an empty edit
    const char* Shown;     // the edit's text after it
    QStringList Refusals;  // each refusal shown, in order
};

class GermanNumberEdits : public ::testing::TestWithParam<TGermanKeyCase> {
protected:
    // The German default locale makes ',' the decimal separator; TearDown puts the system locale
    // back so later suites are not affected.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Called once before typing with its result dropped, then after each key, where only non-empty
    // results are collected.
    static QString Refusal() { return ShownRefusal(); }

    // Held for the fixture's whole lifetime, next to the Qt default locale set in SetUp.
    TLocaleGuard Locale{"de_DE.UTF-8"};
};

TEST_P(GermanNumberEdits, RefuseVisiblyAndNameTheSeparator)
{
    const TGermanKeyCase& c = GetParam();
    // A base-class pointer lets one test body drive both kinds of edit.
    std::unique_ptr<TNumberEdit> edit;
    if (c.Kind == TEditKind::Float)
        edit = std::make_unique<TFloatEdit>();
    else
        edit = std::make_unique<TIntEdit>();
    // A new edit shows zero, so it is cleared for Typed to start from empty text.
    edit->clear();
    edit->show();
    Refusal();
    // Made after the leading Refusal call, so the count covers only the typed keys.
    QSignalSpy refused(edit.get(), &TNumberEdit::KeyRefused);
    QStringList refusals;
    // Each character up to the terminator becomes one key click; for "3." the '.' is refused and
    // the text stays "3".
    for (const char* key = c.Typed; *key; ++key) {
        QTest::keyClick(edit.get(), *key);
        if (const QString r = Refusal(); !r.isEmpty())
            refusals << r;
    }
    EXPECT_EQ(edit->text().toStdString(), c.Shown);
    EXPECT_EQ(refusals, c.Refusals);
    EXPECT_EQ(refused.count(), c.Refusals.size());
    // Of the table rows, only FloatComma reaches this check: "3,5" read with the German separator
    // gives 3.5.
    if (c.Kind == TEditKind::Float && c.Refusals.isEmpty()) {
        EXPECT_DOUBLE_EQ(static_cast<TFloatEdit&>(*edit).GetValue(), 3.5);
    }
}

const QString FloatTakes = "Numbers take digits, a sign in front and one ',' as the decimal separator.";
const QString IntTakes = "Whole numbers take digits and a sign in front only.";

INSTANTIATE_TEST_SUITE_P(
    Table, GermanNumberEdits,
    ::testing::Values(TGermanKeyCase{"FloatPoint", TEditKind::Float, "3.", "3", {"'.' is not accepted here. " + FloatTakes}},
                      TGermanKeyCase{"FloatComma", TEditKind::Float, "3,5", "3,5", {}},
                      TGermanKeyCase{"FloatSecondComma", TEditKind::Float, "3,5,", "3,5",
                                     {"',' is not accepted here. " + FloatTakes}},
                      TGermanKeyCase{"IntPoint", TEditKind::Int, "3.", "3", {"'.' is not accepted here. " + IntTakes}},
                      TGermanKeyCase{"IntComma", TEditKind::Int, "3,", "3", {"',' is not accepted here. " + IntTakes}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
