// The calendar of the records' date/time: day numbers to dates and back agree with Qt's own calendar
// over the whole range the recorders and project files use, both ways and through both date types.
#include "records/date_time.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(DateTimeCalendar, DayNumbersAndDatesAgreeWithQtFromYear1To9999)
{
    const QDate origin(1899, 12, 30);
    for (std::int64_t day = -693593; day <= 2958465; day += 97) {
        const QDate expected = origin.addDays(day);
        const year_month_day date = CalendarDate(day);
        ASSERT_EQ(int(date.year()), expected.year()) << day;
        ASSERT_EQ(unsigned(date.month()), unsigned(expected.month())) << day;
        ASSERT_EQ(unsigned(date.day()), unsigned(expected.day())) << day;
        ASSERT_EQ(DayNumber(date), day);
        ASSERT_EQ(QDateOfDay(day), expected);
        ASSERT_EQ(DayNumber(expected), day);
    }
}

TEST(DateTimeCalendar, DayPastTheMonthsEndCountsIntoTheNextMonth)
{
    EXPECT_EQ(DayNumber(year{2023} / February / day{31}), DayNumber(year{2023} / March / 3));
    EXPECT_EQ(DayNumber(year{2024} / February / day{31}), DayNumber(year{2024} / March / 2));
}

TEST(DateTimeCalendar, DateAndTimeOfDayMakeOneValue)
{
    EXPECT_DOUBLE_EQ(DateTimeOf(QDate(1970, 1, 1), QTime(0, 0)), UnixEpochDays);
    EXPECT_DOUBLE_EQ(DateTimeOf(QDate(2026, 12, 10), QTime(18, 0)), 46366.75);
    EXPECT_DOUBLE_EQ(DateTimeOf(QDate(1899, 12, 29), QTime(6, 0)), -1 + 0.25);
}

TEST(DateTimeCalendar, RecorderSecondsCountFromNineteenSeventy)
{
    EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(0), 25569.0);
    EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(86400), 25570.0);
    // 2001-09-09 01:46:40
    EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(1000000000), 37143.0 + (1 * 3600 + 46 * 60 + 40) / 86400.0);
    // Unsigned: past 2038 the date goes on (2065-01-24 05:20:00).
    EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(3000000000u), 25569.0 + 3000000000.0 / 86400.0);
    EXPECT_GT(UnixSecondsToDateTime(0xFFFFFFFFu), UnixSecondsToDateTime(0x7FFFFFFFu));
}

}  // namespace

namespace {

constexpr double Day = 45000;  // any day; 0 h of it

TDateTime At(int h, int m, double s)
{
    return Day + (h * 3600 + m * 60 + s) / 86400.0;
}

}  // namespace

TEST(RoundToMinute, RoundsOrTruncatesOnWholeMinutes)
{
    struct Case {
        bool Truncate;
        TDateTime Value;
        TDateTime Result;
    } cases[] = {
        {false, At(23, 59, 30), Day + 1},                      // into the next day
        {false, At(23, 59, 29.999), At(23, 59, 0)},
        {true, At(10, 15, 59.9), At(10, 15, 0)},
        {false, At(10, 15, 59.9), At(10, 16, 0)},
        {false, At(10, 59, 45), At(11, 0, 0)},                 // minute 60 becomes the next hour
        {false, At(10, 15, 29.9996), At(10, 16, 0)},           // whole milliseconds first: 30.000 s
        {false, At(10, 15, 29.9994), At(10, 15, 0)},           // 29.999 s
        {true, At(23, 59, 59.9996), Day + 1},                  // 24:00:00.000 is the next day
        {false, Day, Day},
        {true, At(0, 0, 0.4), Day},
        // Before 1899-12-30 the time of day counts away from zero: -1.25 is 1899-12-29 06:00.
        {false, -(1 + (6 * 3600 + 40) / 86400.0), -(1 + 361 / 1440.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "truncate " << c.Truncate << " value " << (c.Value - Day) * 86400);
        EXPECT_NEAR(RoundToMinute(c.Truncate, c.Value), c.Result, 1e-9);
    }
}
