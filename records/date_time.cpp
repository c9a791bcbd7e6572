#include "records/date_time.h"

#include <QDate>
#include <QTime>

namespace {

// Qt counts Julian days; day 0 is Julian day 2415019.
constexpr qint64 JulianDayOfDayZero = 2415019;

}  // namespace

QDate QDateOfDay(std::int64_t DayNumber) { return QDate::fromJulianDay(DayNumber + JulianDayOfDayZero); }

std::int64_t DayNumber(const QDate& Date) { return Date.toJulianDay() - JulianDayOfDayZero; }

TDateTime DateTimeOf(const QDate& Date, const QTime& Time)
{
    return static_cast<double>(DayNumber(Date)) + Time.msecsSinceStartOfDay() / 86400000.0;
}
