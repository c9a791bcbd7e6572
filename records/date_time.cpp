#include "records/date_time.h"

#include <QDate>
#include <QTime>

#include <cmath>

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

TDateTime RoundToMinute(bool Truncate, TDateTime Value)
{
    constexpr std::int64_t MSecsPerDay = 86'400'000;
    double days = std::trunc(Value);
    // Milliseconds first, so that 10:15:29.9999999 (a day fraction that is not exact) is 10:15:30.
    std::int64_t ms = std::llround(std::fabs(Value - days) * MSecsPerDay);
    std::int64_t minutes = ms / 60'000;  // minute of the day, may reach 1440
    const std::int64_t seconds = (ms / 1000) % 60;
    if (!Truncate && seconds >= 30)
        ++minutes;
    if (minutes >= 1440) {
        minutes -= 1440;
        days += 1;
    }
    const double time = static_cast<double>(minutes * 60'000) / MSecsPerDay;
    // Before 1899-12-30 the day count is negative and the time of day counts away from zero.
    return days < 0 ? days - time : days + time;
}

bool IsCalendarDate(TDateTime Value)
{
    return std::isfinite(Value) && Value >= 0 && Value < 2958466.0;
}
