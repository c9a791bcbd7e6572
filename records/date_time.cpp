#include "records/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

// Qt counts Julian days; day 0 is Julian day 2415019.
constexpr qint64 JulianDayOfDayZero = 2415019;

// Whole days and the rest of a millisecond count, the rest never negative.
std::int64_t FloorDays(std::int64_t MSecs)
{
    return MSecs >= 0 ? MSecs / MSecsPerDay : -((-MSecs + MSecsPerDay - 1) / MSecsPerDay);
}

}  // namespace

std::optional<TDayAndTime> SplitDateTime(TDateTime Value)
{
    if (!std::isfinite(Value) || Value <= FirstCalendarDay - 1 || Value >= LastCalendarDay + 1)
        return std::nullopt;
    // Plain conversions instead of trunc and llround, which are library calls: the charts split every
    // point they draw.
    TDayAndTime split{static_cast<std::int64_t>(Value), 0};  // cut toward zero
    const double msecs = std::fabs(Value - static_cast<double>(split.Day)) * MSecsPerDay;
    split.MSecOfDay = static_cast<std::int64_t>(msecs);
    if (msecs - static_cast<double>(split.MSecOfDay) >= 0.5)  // halves up, as llround
        ++split.MSecOfDay;
    if (split.MSecOfDay >= MSecsPerDay) {
        split.MSecOfDay -= MSecsPerDay;
        ++split.Day;
    }
    if (split.Day > LastCalendarDay)
        return std::nullopt;
    return split;
}

std::optional<std::int64_t> UnixMSecsOf(TDateTime Value)
{
    const auto split = SplitDateTime(Value);
    if (!split)
        return std::nullopt;
    return (split->Day - static_cast<std::int64_t>(UnixEpochDays)) * MSecsPerDay + split->MSecOfDay;
}

TDateTime DateTimeOfUnixMSecs(std::int64_t MSecs)
{
    const std::int64_t days = FloorDays(MSecs);
    return JoinDateTime(static_cast<std::int64_t>(UnixEpochDays) + days, MSecs - days * MSecsPerDay);
}

QDate QDateOfDay(std::int64_t DayNumber) { return QDate::fromJulianDay(DayNumber + JulianDayOfDayZero); }

std::int64_t DayNumber(const QDate& Date) { return Date.toJulianDay() - JulianDayOfDayZero; }

TDateTime DateTimeOf(const QDate& Date, const QTime& Time)
{
    return JoinDateTime(DayNumber(Date), Time.msecsSinceStartOfDay());
}

QDateTime DateTimeFromDays(TDateTime Value)
{
    const auto split = SplitDateTime(Value);
    if (!split)
        return {};
    return QDateTime(QDateOfDay(split->Day), QTime::fromMSecsSinceStartOfDay(int(split->MSecOfDay)), Qt::UTC);
}

TDateTime RoundToMinute(bool Truncate, TDateTime Value)
{
    const auto split = SplitDateTime(Value);
    if (!split)
        return Value;
    constexpr std::int64_t MSecsPerMinute = 60'000;
    std::int64_t minutes = split->MSecOfDay / MSecsPerMinute;  // minute of the day, may reach a whole day
    const std::int64_t seconds = split->MSecOfDay % MSecsPerMinute / 1000;
    if (!Truncate && seconds >= 30)
        ++minutes;
    const std::int64_t day = split->Day + minutes * MSecsPerMinute / MSecsPerDay;
    return JoinDateTime(day, minutes * MSecsPerMinute % MSecsPerDay);
}

bool IsCalendarDate(TDateTime Value)
{
    return std::isfinite(Value) && Value >= 0 && Value < LastCalendarDay + 1;
}
