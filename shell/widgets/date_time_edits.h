#pragma once
// Date and time edits of the recorder dialogs: recorder times (days since 1899-12-30, no time zone)
// split into a date edit and an hour:minute edit, and the hour display the user's locale uses.
#include "records/kddata.h"

#include <QLocale>

#include <optional>

class QDateEdit;
class QTimeEdit;

// The locale shows the afternoon hours as 13..23: formatting 18:00:36 with its short time format
// gives a text that holds "18".
bool LocaleUses24Hours(const QLocale& Locale = QLocale::system());
// Hours and minutes, in 24- or 12-hour display.
void SetHourDisplay(QTimeEdit& Edit, bool TwentyFourHours);
// The user's short date with a four-digit year, as the lists write dates.
void SetDateDisplay(QDateEdit& Edit);

TDateTime DaysFromDateTime(const QDate& Date, const QTime& Time);
// The computer's local clock as a recorder time.
TDateTime NowDays();
// Value to the minute (Truncate: seconds cut, else 30 s and more round up) into the two edits.
void ShowDateTime(QDateEdit& DateEdit, QTimeEdit& TimeEdit, TDateTime Value, bool Truncate);
// The date of one edit plus the time of day of the other; nullopt when either holds no valid value.
std::optional<TDateTime> EditedDateTime(const QDateEdit& DateEdit, const QTimeEdit& TimeEdit);
