#include "records/date_time_text.h"

#include <QRegularExpression>

namespace {

QString WithoutZone(const QString& Unquoted)
{
    static const QRegularExpression zone(QStringLiteral(R"([\s,]*(?:\(\s*t+\s*\)|\[\s*t+\s*\]|t+))"));
    // "B", the day period of some locales (zh_TW), is no letter of Qt's formats: it would print as "B".
    static const QRegularExpression dayPeriod(QStringLiteral("B+"));
    return QString(Unquoted).remove(zone).remove(dayPeriod);
}

}  // namespace

QString LongTimeFormatWithoutZone(const QLocale& Locale)
{
    // Text in single quotes is printed as it stands: a 't' in it is no zone.
    const QString format = Locale.timeFormat(QLocale::LongFormat);
    QString result;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const qsizetype open = format.indexOf(u'\'', pos);
        if (open < 0) {
            result += WithoutZone(format.mid(pos));
            break;
        }
        result += WithoutZone(format.mid(pos, open - pos));
        qsizetype close = format.indexOf(u'\'', open + 1);
        if (close < 0)
            close = format.size() - 1;
        result += format.mid(open, close - open + 1);
        pos = close + 1;
    }
    return result.trimmed();
}

QString ShortDateLongTimeText(const QDateTime& Value)
{
    const QLocale Locale;
    return Locale.toString(Value.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           Locale.toString(Value.time(), LongTimeFormatWithoutZone(Locale));
}
