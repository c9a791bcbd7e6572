#include "records/date_time_text.h"

#include <QLocale>

QString ShortDateLongTimeText(const QDateTime& Value)
{
    const QLocale Locale;
    QString TimeFormat = Locale.timeFormat(QLocale::LongFormat);
    TimeFormat.remove(QLatin1Char('t')).replace(QLatin1String("  "), QLatin1String(" "));
    return Locale.toString(Value.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           Locale.toString(Value.time(), TimeFormat.trimmed());
}
