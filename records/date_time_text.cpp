/*
 * Derives display formats from the locale's Qt format strings and prints dates and times with
 * them. Both format edits go through OutsideQuotes, which passes only the unquoted stretches of a
 * format to a change, so quoted literal text survives untouched. The text functions build on the
 * four-digit-year date format and the zone-free long time format.
 */
#include "records/date_time_text.h"

#include <QRegularExpression>

namespace {

QString WithoutZone(const QString& Unquoted)
{
    // Matches one run of t letters, bare or inside round or square brackets, together with any
    // blanks or commas before it, so that no separator dangles.
    static const QRegularExpression zone(QStringLiteral(R"([\s,]*(?:\(\s*t+\s*\)|\[\s*t+\s*\]|t+))"));
    // "B", the day period of some locales (zh_TW), is no letter of Qt's formats: it would print as "B".
    static const QRegularExpression dayPeriod(QStringLiteral("B+"));
    return QString(Unquoted).remove(zone).remove(dayPeriod);
}

// Format with Change applied to what is not in single quotes: quoted text is printed as it stands.
template <typename TChange>
QString OutsideQuotes(const QString& Format, TChange Change)
{
    QString result;
    qsizetype pos = 0;
    while (pos < Format.size()) {
        const qsizetype open = Format.indexOf(u'\'', pos);
        if (open < 0) {
            result += Change(Format.mid(pos));
            break;
        }
        result += Change(Format.mid(pos, open - pos));
        qsizetype close = Format.indexOf(u'\'', open + 1);
        // An unclosed quote runs to the end of the format, so the whole rest is copied as literal
        // text.
        if (close < 0)
            close = Format.size() - 1;
        result += Format.mid(open, close - open + 1);
        pos = close + 1;
    }
    return result;
}

}  // namespace

QString LongTimeFormatWithoutZone(const QLocale& Locale)
{
    // trimmed drops blanks that the removed zone or day period leave at either end.
    return OutsideQuotes(Locale.timeFormat(QLocale::LongFormat), WithoutZone).trimmed();
}

QString FourDigitYearDateFormat(const QLocale& Locale)
{
    // Only runs of one to three y's are widened; the lookarounds keep an existing yyyy as it is.
    // Example: "d.M.yy" becomes "d.M.yyyy".
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    return OutsideQuotes(Locale.dateFormat(QLocale::ShortFormat),
                         [](const QString& Unquoted) { return QString(Unquoted).replace(shortYear, "yyyy"); });
}

QString ShortDateFormat(const QLocale& Locale, int FirstYear, int LastYear)
{
    // Years inside 2000-2099 cannot be misread from two digits, so the locale's own short format
    // is kept there.
    if (FirstYear >= 2000 && LastYear <= 2099)
        return Locale.dateFormat(QLocale::ShortFormat);
    return FourDigitYearDateFormat(Locale);
}

QString ShortDateText(const QDate& Date, const QLocale& Locale)
{
    return Locale.toString(Date, FourDigitYearDateFormat(Locale));
}

QString ShortDateLongTimeText(const QDateTime& Value)
{
    const QLocale Locale;
    return ShortDateText(Value.date(), Locale) + QLatin1Char(' ') +
           Locale.toString(Value.time(), LongTimeFormatWithoutZone(Locale));
}

QString DateTimeTextOmittingMidnight(TDateTime Value, const QLocale& Locale)
{
    const auto split = SplitDateTime(Value);
    if (!split)
        return QString();
    const QString dateText = ShortDateText(QDateOfDay(split->Day), Locale);
    // The milliseconds are cut before the midnight test, so 00:00:00.400 prints as the date alone.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(split->MSecOfDay / 1000 * 1000));
    if (time == QTime(0, 0))
        return dateText;
    return dateText + u' ' + Locale.toString(time, LongTimeFormatWithoutZone(Locale));
}
