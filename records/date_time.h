#pragma once
// The records' date/time and its calendar: days since 1899-12-30 00:00 (day 0), the fraction the
// time of day, no time zone. Every conversion between day numbers and calendar dates goes through
// here (proleptic Gregorian calendar).
#include <chrono>
#include <cstdint>

class QDate;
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

// 1970-01-01 00:00, where Unix time counts from.
inline constexpr TDateTime UnixEpochDays = 25569.0;
static_assert(DayNumber(std::chrono::year{1970} / std::chrono::January / 1) == UnixEpochDays);

// Seconds since 1970-01-01 00:00 as the recorder counts them.
constexpr TDateTime UnixSecondsToDateTime(std::uint32_t Seconds)
{
    return UnixEpochDays + static_cast<double>(Seconds) / 86400.0;
}

// The same calendar for Qt's dates.
QDate QDateOfDay(std::int64_t DayNumber);
std::int64_t DayNumber(const QDate& Date);
// A date and a time of day as a date/time.
TDateTime DateTimeOf(const QDate& Date, const QTime& Time);

// The date/time rounded (or, with Truncate, cut) to its whole minute.
TDateTime RoundToMinute(bool Truncate, TDateTime Value);
// A date from 1899-12-30 (the records' empty date) to 9999-12-31: its second count fits any integer
// arithmetic, and it has a calendar day. Anything else in a stored record is damage.
bool IsCalendarDate(TDateTime Value);
