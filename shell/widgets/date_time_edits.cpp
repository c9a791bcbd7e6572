/*
 * Converts between recorder times and Qt's date and time edits, always to whole minutes, and sets
 * the edits' display formats from the locale. Values pass through DateTimeOf and DateTimeFromDays;
 * seconds are dropped on the way in, and rounded or cut on the way out.
 */
#include "shell/widgets/date_time_edits.h"

#include "records/date_time.h"
#include "records/date_time_text.h"

#include <QDateEdit>
#include <QDateTime>
#include <QTimeEdit>

bool LocaleUses24Hours(const QLocale& Locale)
{
    // 18:00:36 keeps the test unambiguous: a 12-hour format writes the hour as 6, and neither the
    // minutes 00 nor the seconds 36 can hold "18".
    return Locale.toString(QTime(18, 0, 36), QLocale::ShortFormat).contains(QStringLiteral("18"));
}

void SetHourDisplay(QTimeEdit& Edit, bool TwentyFourHours)
{
    Edit.setDisplayFormat(TwentyFourHours ? QStringLiteral("HH:mm") : QStringLiteral("hh:mm AP"));
}

void SetDateDisplay(QDateEdit& Edit)
{
    Edit.setDisplayFormat(FourDigitYearDateFormat());
}

TDateTime DaysFromDateTime(const QDate& Date, const QTime& Time)
{
    return DateTimeOf(Date, Time);
}

TDateTime NowDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    return DaysFromDateTime(now.date(), now.time());
}

void ShowDateTime(QDateEdit& DateEdit, QTimeEdit& TimeEdit, TDateTime Value, bool Truncate)
{
    const QDateTime dt = DateTimeFromDays(RoundToMinute(Truncate, Value));
    DateEdit.setDate(dt.date());
    // Seconds are zeroed again after the conversion, so the time edit never holds any.
    TimeEdit.setTime(QTime(dt.time().hour(), dt.time().minute()));
}

std::optional<TDateTime> EditedDateTime(const QDateEdit& DateEdit, const QTimeEdit& TimeEdit)
{
    const QDate date = DateEdit.date();
    const QTime time = TimeEdit.time();
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Seconds of the edited time are dropped, so 14:05:59 reads as 14:05.
    return DaysFromDateTime(date, QTime(time.hour(), time.minute()));
}
