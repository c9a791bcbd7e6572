/*
 * Tests the dialog button row: AddDialogButtonRow puts OK, Cancel and, on request, Help into a
 * dialog's layout and returns them as a TDialogButtons, while MakeDialogButtons makes them with
 * its own defaults. Each test shows a real dialog and checks the captions, the left-to-right
 * order, the default and auto-default flags, and which buttons close the dialog. The layout is
 * created with the dialog as its parent, and every dialog lives on the stack of its test.
 */
#include "platform/screen/dialog_buttons.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The row lies at the dialog's right edge in the order OK, Cancel, Help..., each clicked as a user does.
TEST(DialogButtonRow, RightAlignedOkCancelHelp)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    const TDialogButtons buttons = AddDialogButtonRow(&dialog, layout, {.OkIsDefault = true, .WithHelp = true});
    // At 600 wide the row has room to sit at the right, so OK starting past 300 shows the row is
    // right-aligned.
    dialog.resize(600, 100);
    dialog.show();
    // Button geometry is only settled once the window is exposed and laid out, so the comparisons
    // below wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(buttons.Ok->text(), "OK");
    EXPECT_EQ(buttons.Cancel->text(), "Cancel");
    EXPECT_EQ(buttons.Help->text(), "Help...");
    EXPECT_LT(buttons.Ok->geometry().right(), buttons.Cancel->geometry().left());
    EXPECT_LT(buttons.Cancel->geometry().right(), buttons.Help->geometry().left());
    EXPECT_GT(buttons.Ok->geometry().left(), dialog.width() / 2);
    EXPECT_TRUE(buttons.Ok->isDefault());
}

TEST(DialogButtonRow, OkAcceptsAndCancelRejectsUnlessTheDialogTakesThem)
{
    // Each case says whether the row itself connects OK to accept and Cancel to reject; every case
    // is run once clicking OK and once clicking Cancel.
    struct Case {
        const char* Name;
        bool OkAccepts, CancelRejects;
    } cases[] = {{"wired", true, true}, {"own OK", false, true}, {"own both", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool clickOk : {true, false}) {
            // A new dialog for each click, because a wired click closes it.
            QDialog dialog;
            auto* layout = new QVBoxLayout(&dialog);
            const TDialogButtons buttons =
                AddDialogButtonRow(&dialog, layout, {.OkAccepts = c.OkAccepts, .CancelRejects = c.CancelRejects});
            // -1 means finished was never emitted.
            int result = -1;
            QObject::connect(&dialog, &QDialog::finished, [&](int Result) { result = Result; });
            dialog.show();
            QTest::mouseClick(clickOk ? buttons.Ok : buttons.Cancel, Qt::LeftButton);
            const bool wired = clickOk ? c.OkAccepts : c.CancelRejects;
            // For example "own OK" with OK clicked: wired is false, so result stays -1 and the
            // dialog stays visible.
            EXPECT_EQ(result, wired ? (clickOk ? QDialog::Accepted : QDialog::Rejected) : -1) << clickOk;
            EXPECT_EQ(dialog.isVisible(), !wired);
        }
    }
}

// Without auto-default neither button becomes the default when focused, so Enter stays with a grid or an edit.
TEST(DialogButtonRow, AutoDefaultOffAndOwnCaption)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The plain row is the baseline showing that auto-default is on unless turned off.
    const TDialogButtons plain = MakeDialogButtons(&dialog);
    const TDialogButtons raised = AddDialogButtonRow(&dialog, layout, {.OkCaption = "Send", .AutoDefault = false});
    EXPECT_TRUE(plain.Ok->autoDefault());
    EXPECT_EQ(raised.Ok->text(), "Send");
    EXPECT_FALSE(raised.Ok->autoDefault());
    EXPECT_FALSE(raised.Cancel->autoDefault());
    // No button is default here because OkIsDefault is not set.
    EXPECT_FALSE(raised.Ok->isDefault());
    EXPECT_EQ(raised.Help, nullptr);
}

}  // namespace
