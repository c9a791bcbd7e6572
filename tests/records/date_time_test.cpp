// The calendar of the records' date/time: day numbers to dates and back agree with Qt's own calendar
// over the whole range the recorders and project files use, both ways and through both date types.
#include "records/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

#include <limits>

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
    // Before day 0 the whole part counts back and the fraction is still the time of day.
    EXPECT_DOUBLE_EQ(DateTimeOf(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
}

constexpr std::int64_t Hour = 3'600'000;  // milliseconds

// Every conversion to a calendar day and a clock time splits here; these are its edges.
TEST(DateTimeSplit, DayAndTimeOfDayOnOneRoundingRule)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* What;
        TDateTime Value;
        std::optional<TDayAndTime> Split;
    } cases[] = {
        {"day 0", 0, TDayAndTime{0, 0}},
        {"an evening", 45000.75, TDayAndTime{45000, 18 * Hour}},
        {"before day 0 the fraction is the time of day", -1.25, TDayAndTime{-1, 6 * Hour}},
        {"between day -1 and day 0", -0.25, TDayAndTime{0, 6 * Hour}},
        {"0.864 ms before midnight is 23:59:59.999", 45000.99999999, TDayAndTime{45000, 24 * Hour - 1}},
        {"0.086 ms before midnight is the next day", 45000.999999999, TDayAndTime{45001, 0}},
        {"the same before day 0", -1.999999999, TDayAndTime{0, 0}},
        {"29.9996 s rounds to whole milliseconds", 45000 + (10 * 3600 + 15 * 60 + 29.9996) / 86400.0,
         TDayAndTime{45000, 10 * Hour + 15 * 60'000 + 30'000}},
        {"9999-12-31 23:59:59.999", 2958465 + (24 * Hour - 1) / double(24 * Hour), TDayAndTime{2958465, 24 * Hour - 1}},
        {"rounds past 9999-12-31", 2958466 - 1e-9, std::nullopt},
        {"10000-01-01", 2958466, std::nullopt},
        {"0001-01-01 12:00", -693593.5, TDayAndTime{-693593, 12 * Hour}},
        {"before 0001-01-01", -693594, std::nullopt},
        {"not a number", NaN, std::nullopt},
        {"infinite", -Inf, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto split = SplitDateTime(c.Value);
        ASSERT_EQ(split.has_value(), c.Split.has_value());
        if (!split)
            continue;
        EXPECT_EQ(split->Day, c.Split->Day);
        EXPECT_EQ(split->MSecOfDay, c.Split->MSecOfDay);
        EXPECT_EQ(SplitDateTime(JoinDateTime(split->Day, split->MSecOfDay)), split);
        // Qt's date and time of the value are the split's.
        const QDateTime qt = DateTimeFromDays(c.Value);
        EXPECT_EQ(qt.date(), QDateOfDay(split->Day));
        EXPECT_EQ(qt.time().msecsSinceStartOfDay(), split->MSecOfDay);
        EXPECT_EQ(qt.timeSpec(), Qt::UTC);
    }
    EXPECT_FALSE(DateTimeFromDays(NaN).isValid());
    EXPECT_EQ(DateTimeFromDays(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
}

// Unix time runs on without a jump across day 0, where the day count changes direction.
TEST(DateTimeSplit, UnixTimeOfTheSameCalendar)
{
    constexpr std::int64_t Day = 24 * Hour;
    const std::int64_t DaysBeforeDayZero = 25569;
    struct Case {
        TDateTime Value;
        std::int64_t MSecs;
    } cases[] = {
        {UnixEpochDays, 0},
        {UnixEpochDays - 0.25, -6 * Hour},                                    // 1969-12-31 18:00
        {46366.75, 20797 * Day + 18 * Hour},                                  // 2026-12-10 18:00
        {0.25, -DaysBeforeDayZero * Day + 6 * Hour},                          // 1899-12-30 06:00
        {-1.25, -(DaysBeforeDayZero + 1) * Day + 6 * Hour},                   // 1899-12-29 06:00
        {-1.75, -(DaysBeforeDayZero + 1) * Day + 18 * Hour},                  // 1899-12-29 18:00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(UnixMSecsOf(c.Value), c.MSecs);
        EXPECT_DOUBLE_EQ(DateTimeOfUnixMSecs(c.MSecs), c.Value);
    }
    EXPECT_EQ(UnixMSecsOf(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(UnixMSecsOf(1e300), std::nullopt);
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
