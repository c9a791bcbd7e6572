#pragma once
// The records' date/time and its calendar: days since 1899-12-30 00:00 (day 0), the fraction the
// time of day, no time zone. Every conversion between day numbers and calendar dates goes through
// here (proleptic Gregorian calendar).
#include <chrono>
#include <cstdint>
#include <optional>

class QDate;
class QDateTime;
class QTime;

using TDateTime = double;  // days since 1899-12-30 00:00, fraction = time of day

inline constexpr std::chrono::sys_days DayZero{std::chrono::year{1899} / std::chrono::December / 30};

// The calendar date of a whole day number, and back. A day past its month's end counts on into the
// next month (31 February is 3 March, or 2 March in a leap year).
constexpr std::chrono::year_month_day CalendarDate(std::int64_t DayNumber)
{
    return std::chrono::year_month_day{DayZero + std::chrono::days{DayNumber}};
}
constexpr std::int64_t DayNumber(const std::chrono::year_month_day& Date)
{
    return (std::chrono::sys_days{Date} - DayZero).count();
}

inline constexpr std::int64_t SecondsPerDay = 86'400;
inline constexpr std::int64_t MSecsPerDay = SecondsPerDay * 1000;

// The days a date/time may name: 0001-01-01 to 9999-12-31.
inline constexpr std::int64_t FirstCalendarDay = DayNumber(std::chrono::year{1} / std::chrono::January / 1);
inline constexpr std::int64_t LastCalendarDay = DayNumber(std::chrono::year{9999} / std::chrono::December / 31);

// A date/time as its calendar day and its time of day.
struct TDayAndTime {
    std::int64_t Day = 0;        // day number, 0 is 1899-12-30
    std::int64_t MSecOfDay = 0;  // 0 .. MSecsPerDay - 1
    bool operator==(const TDayAndTime&) const = default;
};

// The one way from a date/time to a day and a clock time. The whole part (cut toward zero) is the
// day and the fraction's magnitude the time of day, also before day 0: -1.25 is 1899-12-29 06:00.
// The time is rounded to the nearest millisecond; a time that rounds to 24:00 is 00:00 of the next
// day. Empty for a value that is not finite or whose day lies outside FirstCalendarDay..LastCalendarDay.
std::optional<TDayAndTime> SplitDateTime(TDateTime Value);
// And back: the date/time of a day and a time of day, the nearest double to it (one division of
// whole milliseconds, exact below 2^53).
constexpr TDateTime JoinDateTime(std::int64_t Day, std::int64_t MSecOfDay)
{
    const std::int64_t msecs = (Day < 0 ? -Day : Day) * MSecsPerDay + MSecOfDay;
    const double magnitude = static_cast<double>(msecs) / MSecsPerDay;
    return Day < 0 ? -magnitude : magnitude;
}

// 1970-01-01 00:00, where Unix time counts from.
inline constexpr TDateTime UnixEpochDays = 25569.0;
static_assert(DayNumber(std::chrono::year{1970} / std::chrono::January / 1) == UnixEpochDays);

// Unix time in milliseconds of a date/time and back. The records' times carry no zone, so they count
// as UTC. Empty where SplitDateTime is.
std::optional<std::int64_t> UnixMSecsOf(TDateTime Value);
TDateTime DateTimeOfUnixMSecs(std::int64_t MSecs);

// Seconds since 1970-01-01 00:00 as the recorder counts them.
inline TDateTime UnixSecondsToDateTime(std::uint32_t Seconds)
{
    return DateTimeOfUnixMSecs(std::int64_t{Seconds} * 1000);
}

// The same calendar for Qt's dates.
QDate QDateOfDay(std::int64_t DayNumber);
std::int64_t DayNumber(const QDate& Date);
// A date and a time of day as a date/time, and a date/time as Qt's date and time (in UTC, so that no
// zone shifts it; invalid where SplitDateTime is empty).
TDateTime DateTimeOf(const QDate& Date, const QTime& Time);
QDateTime DateTimeFromDays(TDateTime Value);

// The date/time rounded (or, with Truncate, cut) to its whole minute.
TDateTime RoundToMinute(bool Truncate, TDateTime Value);
// A date from 1899-12-30 (the records' empty date) to 9999-12-31: its second count fits any integer
// arithmetic, and it has a calendar day. Anything else in a stored record is damage.
bool IsCalendarDate(TDateTime Value);
// The same span in words, for a refusal of what IsCalendarDate does not take.
inline constexpr const char* CalendarDatesText = "1899-12-30 to 9999-12-31";
