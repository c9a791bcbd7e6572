/*
 * Tests the recorder clock dialog and the date and time helpers it uses. The test sets the
 * dialog's DateTime before FormShow, which fills DatumEdit and ZeitEdit with the seconds cut off,
 * and SendToRecorder writes the edited minute back and accepts. LocaleUses24Hours and
 * SetHourDisplay choose a 12- or 24-hour time format, and ShowDateTime either cuts or rounds the
 * seconds.
 */
#include "shell/recorder/frm_clock_dlg.h"
#include "shell/widgets/date_time_edits.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// Builds a TDateTime from calendar parts with DaysFromDateTime, so expected values can be written
// as readable dates.
TDateTime At(int Y, int M, int D, int h, int m, int s)
{
    return DaysFromDateTime(QDate(Y, M, D), QTime(h, m, s));
}

TEST(ClockDialog, ShowsRecorderClockCutToTheMinuteAndHandsBackTheEditedValue)
{
    TSetClockDlg dlg;
    // The 59 seconds show as 10:15, not 10:16, because FormShow cuts the seconds rather than
    // rounding them.
    dlg.DateTime = At(2024, 3, 9, 10, 15, 59);
    dlg.FormShow();
    EXPECT_EQ(dlg.DatumEdit->date(), QDate(2024, 3, 9));
    EXPECT_EQ(dlg.ZeitEdit->time(), QTime(10, 15));

    dlg.DatumEdit->setDate(QDate(2025, 1, 31));
    dlg.ZeitEdit->setTime(QTime(23, 59));
    dlg.SendToRecorder();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The sent value has zero seconds: 23:59 comes from the edits, and the original clock's 59
    // seconds are gone.
    EXPECT_DOUBLE_EQ(dlg.DateTime, At(2025, 1, 31, 23, 59, 0));
}

TEST(ClockDialog, CancelWithoutSendKeepsTheCallersValue)
{
    TSetClockDlg dlg;
    const TDateTime clock = At(2024, 3, 9, 10, 15, 59);
    dlg.DateTime = clock;
    dlg.FormShow();
    dlg.ZeitEdit->setTime(QTime(1, 2));
    dlg.btnCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // FormShow cut the seconds; the caller sends nothing after Cancel anyway.
    EXPECT_DOUBLE_EQ(dlg.DateTime, At(2024, 3, 9, 10, 15, 0));
}

TEST(ClockDialog, HourDisplayFollowsTheLocale)
{
    struct TCase {
        QLocale Locale;
        bool TwentyFour;
    };
    const TCase cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), false},
        {QLocale(QLocale::German, QLocale::Germany), true},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), true},
        {QLocale::c(), true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LocaleUses24Hours(c.Locale), c.TwentyFour) << c.Locale.name().toStdString();

    QTimeEdit edit;
    // After the switch to the AP format the edit still holds 18:05, so changing the display format
    // leaves the time unchanged.
    edit.setTime(QTime(18, 5));
    SetHourDisplay(edit, false);
    EXPECT_TRUE(edit.displayFormat().contains(QStringLiteral("AP")));
    EXPECT_EQ(edit.time(), QTime(18, 5));
    SetHourDisplay(edit, true);
    EXPECT_EQ(edit.displayFormat(), QStringLiteral("HH:mm"));
}

TEST(ClockDialog, RoundingOrCuttingTheSeconds)
{
    struct TCase {
        int Seconds;
        bool Truncate;
        QTime Shown;
    };
    // With Truncate the 59 seconds are dropped, giving 8:14. Without it the seconds round to the
    // nearest minute: 30 goes up and 29 goes down.
    const TCase cases[] = {{59, true, QTime(8, 14)}, {45, false, QTime(8, 15)}, {29, false, QTime(8, 14)},
                           {30, false, QTime(8, 15)}};
    for (const TCase& c : cases) {
        QDateEdit date;
        QTimeEdit time;
        ShowDateTime(date, time, At(2024, 6, 1, 8, 14, c.Seconds), c.Truncate);
        EXPECT_EQ(time.time(), c.Shown) << c.Seconds << " " << c.Truncate;
        EXPECT_EQ(date.date(), QDate(2024, 6, 1));
    }
}

}  // namespace
