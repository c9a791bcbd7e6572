#pragma once
// A date and time as the user's locale writes them: its short date and its long time, without the
// time-zone name that Qt's long time format carries (recorder and PC times here have no zone).
#include "records/date_time.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The locale's long time format without its zone: the zone letters go with the brackets around
// them and the blanks or comma before them ("H:mm:ss (t)", "Bh:mm:ss [t]", "h:mm:ss AP, t"); a day
// period "B", which Qt would print as the letter, goes too.
QString LongTimeFormatWithoutZone(const QLocale& Locale);

// The locale's short date format, its two-digit year made four digits when the years First to Last
// reach outside 2000-2099: a reader takes "00" for 2000, never for 1900.
QString ShortDateFormat(const QLocale& Locale, int FirstYear, int LastYear);
// The locale's short date format with a four-digit year.
QString FourDigitYearDateFormat(const QLocale& Locale = QLocale());
// A date as every list, dialog, report and log of the program writes it: the locale's short date
// with a four-digit year, so that a date reads the same wherever it is shown.
QString ShortDateText(const QDate& Date, const QLocale& Locale = QLocale());

QString ShortDateLongTimeText(const QDateTime& Value);

// A date/time as its short date and long time; at 00:00:00 the date alone. The time shows the whole
// second it lies in, its milliseconds cut as a clock shows them. Empty for a value without a
// calendar day.
QString DateTimeTextOmittingMidnight(TDateTime Value, const QLocale& Locale = QLocale());
