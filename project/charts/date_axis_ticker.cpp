#include "project/charts/date_axis_ticker.h"

#include "records/date_time_text.h"

TDateAxisTicker::TDateAxisTicker(const QLocale& Locale) : DateLocale(Locale)
{
    setDateTimeSpec(Qt::UTC);
}

void TDateAxisTicker::generate(const QCPRange& Range, const QLocale& Locale, QChar FormatChar, int Precision,
                               QVector<double>& Ticks, QVector<double>* SubTicks, QVector<QString>* TickLabels)
{
    // The format follows the range, so paging or zooming into another century changes it too.
    const int firstYear = keyToDateTime(Range.lower).toUTC().date().year();
    const int lastYear = keyToDateTime(Range.upper).toUTC().date().year();
    setDateTimeFormat(ShortDateFormat(DateLocale, firstYear, lastYear) + u'\n' +
                      DateLocale.timeFormat(QLocale::ShortFormat));
    QCPAxisTickerDateTime::generate(Range, Locale, FormatChar, Precision, Ticks, SubTicks, TickLabels);
}
