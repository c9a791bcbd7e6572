#pragma once
// The date/time axis of the history charts: the locale's short date over its short time, with
// four-digit years whenever the shown range reaches outside 2000-2099, where "1/1/00" could be 1900
// as well as 2000. Keys are seconds since 1970 in UTC.
#include <QLocale>
#include <qcustomplot.h>

class TDateAxisTicker : public QCPAxisTickerDateTime {
public:
    explicit TDateAxisTicker(const QLocale& Locale = QLocale::system());

    void generate(const QCPRange& Range, const QLocale& Locale, QChar FormatChar, int Precision,
                  QVector<double>& Ticks, QVector<double>* SubTicks, QVector<QString>* TickLabels) override;

private:
    QLocale DateLocale;
};
