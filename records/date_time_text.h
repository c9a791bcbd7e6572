#pragma once
// A date and time as the user's locale writes them: its short date and its long time, without the
// time-zone name that Qt's long time format carries (recorder and PC times here have no zone).
#include <QDateTime>
#include <QLocale>
#include <QString>

// The locale's long time format without its zone: the zone letters go with the brackets around
// them and the blanks or comma before them ("H:mm:ss (t)", "Bh:mm:ss [t]", "h:mm:ss AP, t"); a day
// period "B", which Qt would print as the letter, goes too.
QString LongTimeFormatWithoutZone(const QLocale& Locale);

QString ShortDateLongTimeText(const QDateTime& Value);
