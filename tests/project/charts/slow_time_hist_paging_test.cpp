/*
 * Checks the paging of a slow time history: the calendar helpers that find a day's or week's
 * start, the layout derived from the recorder setup, the series that FillSlowHistCharts builds
 * with null slots wherever entries are missing, and the page cuts that SlowHistPage takes from it.
 * FillSlowHistCharts must run first, because its Layout carries both the slot grid and any problem
 * that SlowHistPage and PageCount depend on. Pages are 1-based. Null points carry a NaN Y, so the
 * helpers here count gaps with std::isnan. The last tests feed damaged or extreme histories and
 * expect either a refusal naming the bad entry or pages of bounded size.
 */
#include "project/charts/slow_time_hist_paging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A Wednesday on the TDateTime day scale, since DayOfWeek returns 4 for it; Saturday lies three
// days later.
constexpr double Wednesday = 45000;  // 2023-03-15
constexpr double Saturday = Wednesday + 3;

// Adds the time of day as a fraction of a day, so At(D, 10, 0) is D + 36000 / 86400 = D + 0.41667.
TDateTime At(double Day, int Hour, int Minute)
{
    return Day + (Hour * 3600 + Minute * 60) / 86400.0;
}

// The pair (9, 100) yields 900 s slots in the layout tests below; WindSensor 1 and SlowChannel 5
// give the wind and third channel something to draw.
TRecorderSetup HistSetup(int CycleTimeBase, int CycleCount)
{
    TRecorderSetup s;
    s.CycleTimeBase = std::uint8_t(CycleTimeBase);
    s.CycleCount = std::uint16_t(CycleCount);
    s.WindSensor = 1;
    s.SlowChannel = 5;
    return s;
}

// Entries Step seconds apart, each with a temperature that tells them apart from null points.
void Append(TSlowTimeHists& Entries, TDateTime First, int Count, int Step)
{
    // Each Temperature cycles through 10 .. 29, so no entry ever reads as a gap.
    for (int i = 0; i < Count; ++i) {
        TSlowTimeHist e;
        e.DateTime = First + double(i) * Step / 86400.0;
        e.Temperature = std::int8_t(10 + Entries.size() % 20);
        Entries.push_back(e);
    }
}

// Counts NaN points in the half-open index range [First, Last).
int Nulls(const TSlowHistSeries& Series, std::int64_t First, std::int64_t Last)
{
    int n = 0;
    for (std::int64_t i = First; i < Last; ++i)
        n += std::isnan(Series.At(i).Y) ? 1 : 0;
    return n;
}

void ExpectNear(TDateTime Actual, TDateTime Expected, const char* What)
{
    // Compares in seconds with a tolerance of 1 ms, because day fractions such as k / 96 pick up
    // rounding error that an exact comparison in days would reject.
    EXPECT_NEAR(Actual * 86400, Expected * 86400, 1e-3) << What;
}

}  // namespace

TEST(SlowTimeHistPaging, DayAndWeekGrid)
{
    // DayOfWeek numbers Sunday 1 through Saturday 7; 1.5 is noon on the Sunday after day 0.
    EXPECT_EQ(DayOfWeek(0.0), 7);  // 1899-12-30, a Saturday
    EXPECT_EQ(DayOfWeek(1.5), 1);
    EXPECT_EQ(DayOfWeek(At(Wednesday, 23, 59)), 4);
    EXPECT_EQ(DayOfWeek(Saturday), 7);
    EXPECT_EQ(PageStart(At(Wednesday, 10, 0), TPageRange::Day), Wednesday);
    // Week pages begin on Sunday 00:00, three days before a Wednesday.
    EXPECT_EQ(PageStart(At(Wednesday, 10, 0), TPageRange::Week), Wednesday - 3);
    EXPECT_EQ(PageStart(At(Saturday, 23, 45), TPageRange::Week), Wednesday - 3);
    // Sunday midnight opens a new week rather than ending the previous one.
    EXPECT_EQ(PageStart(Saturday + 1, TPageRange::Week), Saturday + 1);

    const TSlowHistLayout day = SlowHistLayout(HistSetup(9, 100), TPageRange::Day);
    const TSlowHistLayout week = SlowHistLayout(HistSetup(9, 100), TPageRange::Week);
    // 86400 / 900 = 96 slots per day and 7 * 96 = 672 per week, while the slot length stays 900 s
    // for both ranges.
    EXPECT_EQ(day.PointsPerPage, 96);
    EXPECT_EQ(week.PointsPerPage, 672);
    EXPECT_EQ(week.PointsPerDay, 96);
    EXPECT_DOUBLE_EQ(day.SlotSeconds, 900);
    EXPECT_DOUBLE_EQ(week.SlotSeconds, 900);
    struct Case {
        TDateTime T;
        TPageRange Range;
        std::int64_t Before, ToEnd;
    };
    // Before counts the slots from the page start up to T; ToEnd counts the slots from T's own
    // slot to the page end, so the two always sum to a page: 10:00 is 36000 / 900 = 40 slots in,
    // leaving 96 - 40 = 56.
    const Case cases[] = {
        {At(Wednesday, 10, 0), TPageRange::Day, 40, 56},
        {At(Wednesday, 0, 0), TPageRange::Day, 0, 96},
        {At(Wednesday, 23, 45), TPageRange::Day, 95, 1},
        {At(Wednesday, 10, 0), TPageRange::Week, 3 * 96 + 40, 56 + 3 * 96},
        {At(Saturday, 23, 45), TPageRange::Week, 671, 1},
        {Saturday + 1, TPageRange::Week, 0, 672},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.T);
        const TSlowHistLayout& layout = c.Range == TPageRange::Day ? day : week;
        EXPECT_EQ(SlotsBefore(c.T, layout, c.Range), c.Before);
        EXPECT_EQ(SlotsToPageEnd(c.T, layout, c.Range), c.ToEnd);
    }
}

TEST(SlowTimeHistPaging, LeadingAndTrailingGapsFillOnePage)
{
    // Nine entries 10:00 .. 12:00 on a Wednesday, every 15 minutes.
    TSlowTimeHists entries;
    Append(entries, At(Wednesday, 10, 0), 9, 900);
    struct Case {
        TPageRange Range;
        int Leading, Trailing, PageSize;
        TDateTime FirstX;
    };
    // Day: 40 leading nulls cover 00:00 .. 09:45, then come the 9 entries, then 96 - 49 = 47
    // trailing nulls cover 12:15 .. 23:45. Week adds the three days Sunday .. Tuesday before and
    // Thursday .. Saturday after.
    const Case cases[] = {
        {TPageRange::Day, 40, 47, 96, Wednesday},
        {TPageRange::Week, 3 * 96 + 40, 3 * 96 + 47, 672, Wednesday - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PageSize);
        const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(9, 100), entries, c.Range);
        ASSERT_EQ(charts.Layout.Problem, TSlowHistProblem::None);
        const TSlowHistSeries& t = charts.Temperature;
        ASSERT_EQ(t.size(), c.PageSize);
        EXPECT_EQ(Nulls(t, 0, c.Leading), c.Leading);
        EXPECT_EQ(Nulls(t, c.Leading, c.Leading + 9), 0);
        EXPECT_EQ(Nulls(t, c.Leading + 9, t.size()), c.Trailing);
        ExpectNear(t.At(0).X, c.FirstX, "page start");
        ExpectNear(t.At(c.Leading - 1).X, At(Wednesday, 9, 45), "last leading null");
        ExpectNear(t.At(c.Leading + 9).X, At(Wednesday, 12, 15), "first trailing null");
        // The final slot is the page start plus PageSize - 1 slots: 23:45 on that day, or on the
        // Saturday for a week.
        ExpectNear(t.At(t.size() - 1).X, c.FirstX + (c.PageSize - 1) / 96.0, "last slot of the page");
        EXPECT_EQ(PageCount(t.size(), charts.Layout.PointsPerPage), 1);
        // Wind and third channel get exactly as many points as temperature, so all three charts
        // page in step.
        EXPECT_EQ(charts.Wind.size(), t.size());
        EXPECT_EQ(charts.Third.size(), t.size());
    }
}

TEST(SlowTimeHistPaging, GapsInsideAPage)
{
    TSlowTimeHists entries;
    // The expected counts below match Trunc(gap / 900) - 1 null slots for each gap: 1300 s gives
    // 0, 2000 s gives 1, and 4500 s gives 4.
    Append(entries, At(Wednesday, 10, 0), 1, 900);
    Append(entries, At(Wednesday, 10, 0) + 1300 / 86400.0, 1, 900);  // below 1.5 intervals
    Append(entries, At(Wednesday, 10, 0) + 3300 / 86400.0, 1, 900);  // 2000 s later: one slot
    Append(entries, At(Wednesday, 10, 0) + 7800 / 86400.0, 1, 900);  // 4500 s later: four slots
    const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(9, 100), entries, TPageRange::Day);
    const TSlowHistSeries& t = charts.Temperature;
    // Off the slot grid the last entry (12:10) leaves Trunc(42600 / 900) - 1 = 46 trailing slots.
    ASSERT_EQ(t.size(), 40 + 2 + 1 + 1 + 4 + 1 + 46);
    EXPECT_FALSE(std::isnan(t.At(40).Y));
    EXPECT_FALSE(std::isnan(t.At(41).Y));
    EXPECT_TRUE(std::isnan(t.At(42).Y));
    // Null points are spaced from the entry before them rather than from the midnight grid: 10:00
    // + 1300 s + 900 s = 2200 s past 10:00.
    ExpectNear(t.At(42).X, At(Wednesday, 10, 0) + 2200 / 86400.0, "900 s after the second entry");
    EXPECT_FALSE(std::isnan(t.At(43).Y));
    EXPECT_EQ(Nulls(t, 44, 48), 4);
    // The fourth null lies 4 * 900 s after the third entry, at 11:55; the next entry comes at
    // 12:10.
    ExpectNear(t.At(47).X, At(Wednesday, 10, 0) + (3300 + 4 * 900) / 86400.0, "fourth slot");
    EXPECT_FALSE(std::isnan(t.At(48).Y));
}

TEST(SlowTimeHistPaging, GapAcrossPagesStartsTheNextPageAtItsStart)
{
    struct Case {
        const char* Name;
        TPageRange Range;
        TDateTime FirstBlock;
        int FirstCount;
        TDateTime SecondBlock;
        int SecondCount;
        int PageSize;
        TDateTime SecondPageStart;
        int LeadingOnSecondPage;
    };
    // Case 1: 8 entries from 22:00 reach 23:45; the day between has no entries and therefore no
    // page, and the next page has 4 nulls for 00:00 .. 00:45. Case 2: entries end at 23:00, and
    // 03:00 is 12 slots into the next day. Case 3: the next week starts on the Sunday, and Tuesday
    // 06:00 lies 2 * 96 + 24 slots in.
    const Case cases[] = {
        // The first page ends on its last slot (23:45): nothing may spill onto the second page.
        {"day, page full to its end", TPageRange::Day, At(Wednesday, 22, 0), 8, At(Wednesday + 2, 1, 0), 5,
         96, Wednesday + 2, 4},
        {"day, page ends with nulls", TPageRange::Day, At(Wednesday, 22, 0), 5, At(Wednesday + 1, 3, 0), 2, 96,
         Wednesday + 1, 12},
        {"week, Saturday to the next Tuesday", TPageRange::Week, At(Saturday, 20, 0), 1,
         At(Saturday + 3, 6, 0), 3, 672, Saturday + 1, 2 * 96 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSlowTimeHists entries;
        Append(entries, c.FirstBlock, c.FirstCount, 900);
        Append(entries, c.SecondBlock, c.SecondCount, 900);
        const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(9, 100), entries, c.Range);
        const TSlowHistSeries& t = charts.Temperature;
        // Both pages are full: every later page stays on its day or week.
        ASSERT_EQ(t.size(), 2 * c.PageSize);
        EXPECT_EQ(PageCount(t.size(), charts.Layout.PointsPerPage), 2);
        // Each page holds its own entries and nulls everywhere else; no null run from the first
        // block's page is carried over.
        EXPECT_EQ(Nulls(t, 0, c.PageSize), c.PageSize - c.FirstCount);
        EXPECT_EQ(Nulls(t, c.PageSize, t.size()), c.PageSize - c.SecondCount);
        ExpectNear(t.At(c.PageSize - 1).X, PageStart(c.FirstBlock, c.Range) + (c.PageSize - 1) / 96.0,
                   "last slot of the first page");
        ExpectNear(t.At(c.PageSize).X, c.SecondPageStart, "second page start");
        ExpectNear(t.At(c.PageSize + c.LeadingOnSecondPage).X, c.SecondBlock, "first entry of page 2");
        EXPECT_FALSE(std::isnan(t.At(c.PageSize + c.LeadingOnSecondPage).Y));
    }
}

TEST(SlowTimeHistPaging, PageCountAndPages)
{
    // PageCount rounds up, returns 0 for 0 points or 0 points per page, and clamps to int max:
    // 35040 / 672 = 52.1 gives 53.
    EXPECT_EQ(PageCount(0, 96), 0);
    EXPECT_EQ(PageCount(1, 96), 1);
    EXPECT_EQ(PageCount(96, 96), 1);
    EXPECT_EQ(PageCount(97, 96), 2);
    EXPECT_EQ(PageCount(35040, 672), 53);
    EXPECT_EQ(PageCount(100, 0), 0);
    EXPECT_EQ(PageCount(std::int64_t(1) << 60, 1), std::numeric_limits<int>::max());

    // 150 points: 10 nulls, 20 entries, 120 nulls.
    TSlowHistSeries series(900 / 86400.0);
    // Reaching 150 points needs both index bounds counted: 0 .. 9 gives 10 nulls and 1 .. 120
    // gives 120, each placed at its base plus index slots, as the X of Points[21] at slot 30
    // confirms.
    series.AddNulls(Wednesday, 0, 9);
    for (int i = 10; i < 30; ++i)
        series.Add(Wednesday + i * 900 / 86400.0, i);
    series.AddNulls(Wednesday + 29 * 900 / 86400.0, 1, 120);
    ASSERT_EQ(series.size(), 150);
    const TSlowHistLayout day = SlowHistLayout(HistSetup(9, 100), TPageRange::Day);
    struct Case {
        int Page;
        std::size_t Drawn;  // null runs drawn as one point each
        double From, To;    // slots from Wednesday 00:00
    };
    // Page 1 spans slots 0 .. 95: one point for the leading null run, 20 entries, one for the run
    // from slot 30, giving 22. Page 2 is all nulls and ends at slot 149, the last point of the
    // series, not at the page's end.
    const Case cases[] = {{1, 1 + 20 + 1, 0, 95}, {2, 1, 96, 149}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        const TSlowHistPage page = SlowHistPage(series, day, TPageRange::Day, c.Page);
        EXPECT_EQ(page.Points.size(), c.Drawn);
        ExpectNear(page.From, Wednesday + c.From / 96, "first point");
        ExpectNear(page.To, Wednesday + c.To / 96, "last point");
        ExpectNear(page.Points.front().X, page.From, "drawn from the first point");
    }
    const TSlowHistPage first = SlowHistPage(series, day, TPageRange::Day, 1);
    EXPECT_TRUE(std::isnan(first.Points[0].Y));
    EXPECT_EQ(first.Points[1].Y, 10);
    EXPECT_TRUE(std::isnan(first.Points[21].Y));
    ExpectNear(first.Points[21].X, Wednesday + 30 / 96.0, "the break after the last entry");
    // Page numbers outside 1 .. PageCount give an empty page.
    for (int page : {0, 3, -5})
        EXPECT_TRUE(SlowHistPage(series, day, TPageRange::Day, page).Points.empty()) << page;
    EXPECT_EQ(PageLabelText(3, 5), "Page 3 of 5");
}

TEST(SlowTimeHistPaging, PagesOffTheSlotGridStartAtTheirMidnight)
{
    // A recorder started at 04:26:40 writes every 900 s at 40 s past 11, 26, 41 and 56 minutes.
    const TDateTime start = At(Saturday, 4, 26) + 40 / 86400.0;
    TSlowTimeHists entries;
    Append(entries, start, 3 * 7 * 96, 900);
    struct Case {
        TPageRange Range;
        int Page;
        TDateTime From, To;
    };
    const Case cases[] = {
        {TPageRange::Day, 1, Saturday, Saturday + 1 - 200 / 86400.0},  // from the leading null at 00:00
        {TPageRange::Day, 2, Saturday + 1, Saturday + 2 - 200 / 86400.0},
        {TPageRange::Day, 5, Saturday + 4, Saturday + 5 - 200 / 86400.0},
        {TPageRange::Week, 2, Saturday + 1, Saturday + 8 - 200 / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(9, 100), entries, c.Range);
        const TSlowHistPage page = SlowHistPage(charts.Temperature, charts.Layout, c.Range, c.Page);
        ExpectNear(page.From, c.From, "the page's midnight");
        ExpectNear(page.To, c.To, "its last entry, 23:56:40");
    }
}

TEST(SlowTimeHistPaging, AYearOfEntriesPagesByDayAndWeek)
{
    // 365 days of 15-minute entries from a Sunday 00:00; one missing day in the middle.
    const TDateTime sunday = Saturday + 1;
    TSlowTimeHists entries;
    Append(entries, sunday, 100 * 96, 900);
    Append(entries, sunday + 101, 264 * 96, 900);
    const TSlowHistCharts byDay = FillSlowHistCharts(HistSetup(9, 100), entries, TPageRange::Day);
    // 365 calendar days minus the empty one give 364 day pages of 96 slots.
    EXPECT_EQ(byDay.Temperature.size(), 364 * 96);  // the empty day has no page
    EXPECT_EQ(PageCount(byDay.Temperature.size(), 96), 364);
    const TSlowHistCharts byWeek = FillSlowHistCharts(HistSetup(9, 100), entries, TPageRange::Week);
    // 365 = 52 * 7 + 1, so the final day opens a 53rd week.
    EXPECT_EQ(byWeek.Temperature.size(), 53 * 672);  // 365 days touch 53 weeks
    ExpectNear(byWeek.Temperature.At(14 * 672).X, sunday + 14 * 7, "week 15 starts on its Sunday");
    // Day 100 falls in the week starting on day 98, the 15th week, whose 96 slots for that day are
    // all nulls.
    EXPECT_EQ(Nulls(byWeek.Temperature, 14 * 672, 15 * 672), 96);
    const TSlowHistPage week15 = SlowHistPage(byWeek.Temperature, byWeek.Layout, TPageRange::Week, 15);
    ExpectNear(week15.From, sunday + 14 * 7, "week 15 drawn from its Sunday");
    ExpectNear(week15.To, sunday + 15 * 7 - 1 / 96.0, "to its Saturday 23:45");
    EXPECT_EQ(week15.Points.size(), 672u - 96 + 1);  // the missing day is one break in the line
}

TEST(SlowTimeHistPaging, HistoriesThatCannotBePaged)
{
    TSlowTimeHists entries;
    Append(entries, At(Wednesday, 10, 0), 3, 900);
    struct Case {
        const char* Name;
        TRecorderSetup Setup;
        TPageRange Range;
        bool Empty;
        TSlowHistProblem Problem;
    };
    // A zero cycle time base or cycle count gives NoInterval, an interval of more than a day gives
    // IntervalTooLong for either range, and an empty history gives NoEntries. Every problem leaves
    // all three series empty and yields a message.
    const Case cases[] = {
        {"no cycle time base", HistSetup(0, 100), TPageRange::Day, false, TSlowHistProblem::NoInterval},
        {"no cycle count", HistSetup(9, 0), TPageRange::Week, false, TSlowHistProblem::NoInterval},
        {"interval above a day", HistSetup(255, 400), TPageRange::Day, false, TSlowHistProblem::IntervalTooLong},
        {"one entry per 25 h, week", HistSetup(250, 360), TPageRange::Week, false, TSlowHistProblem::IntervalTooLong},
        {"no entries", HistSetup(9, 100), TPageRange::Day, true, TSlowHistProblem::NoEntries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSlowHistCharts charts = FillSlowHistCharts(c.Setup, c.Empty ? TSlowTimeHists{} : entries, c.Range);
        EXPECT_EQ(charts.Layout.Problem, c.Problem);
        EXPECT_EQ(charts.Temperature.size(), 0);
        EXPECT_EQ(charts.Wind.size(), 0);
        EXPECT_EQ(charts.Third.size(), 0);
        EXPECT_FALSE(SlowHistProblemText(charts.Layout).isEmpty());
    }
    // One entry a day still pages by day, one point per page.
    EXPECT_EQ(SlowHistLayout(HistSetup(240, 360), TPageRange::Day).PointsPerPage, 1);
}

TEST(SlowTimeHistPaging, ChannelConversions)
{
    TSlowTimeHist e;
    // The top four bits of ThirdAndWind carry the wind count's high bits, WindLow holds its low
    // byte, and the remaining 12 bits hold the third channel.
    e.ThirdAndWind = 0x3ABC;  // wind bits 8-11 = 3, third channel 0xABC = 2748
    e.WindLow = 0x12;         // wind raw 3 * 256 + 18 = 786
    EXPECT_EQ(SlowHistWindRaw(e), 786u);
    EXPECT_EQ(SlowHistThirdRaw(e), 2748u);

    struct Case {
        int SlowChannel;
        std::uint16_t Raw;
        double Value;
    };
    // Channels 5 and 0 map raw 0 .. 1023 linearly onto -50 .. 150. Channel 4 applies C2 * r^2 + C1
    // * r + C0, so raw 100 gives 10 + 50 - 3 = 57.
    const Case cases[] = {
        {5, 1023, 150.0}, {5, 0, -50.0}, {0, 0x3FF, 150.0},
        {4, 100, 0.001 * 100 * 100 + 0.5 * 100 - 3},  // calibrated bridge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SlowChannel);
        TRecorderSetup setup = HistSetup(9, 100);
        setup.SlowChannel = std::uint8_t(c.SlowChannel);
        setup.CalibC0 = -3;
        setup.CalibC1 = 0.5;
        setup.CalibC2 = 0.001;
        TSlowTimeHist entry;
        // The top nibble is set to wind bits so that the third value is shown to ignore them.
        entry.ThirdAndWind = std::uint16_t(0xF000 | c.Raw);
        EXPECT_NEAR(SlowHistThirdValue(setup, entry), c.Value, 1e-12);
    }

    TSlowTimeHists entries{e};
    entries[0].DateTime = Wednesday;
    // A calibration that is not a number draws a gap, not a point off every scale.
    for (double c2 : {double(NAN), std::numeric_limits<double>::infinity()}) {
        TRecorderSetup setup = HistSetup(9, 100);
        setup.SlowChannel = 4;
        setup.CalibC2 = c2;
        EXPECT_TRUE(std::isnan(FillSlowHistCharts(setup, entries, TPageRange::Day).Third.At(0).Y)) << c2;
    }
    struct WindCase {
        int Sensor;
        double Speed;  // NaN: no wind point
    };
    // Sensor 1 gives 786 * 20 / 900 = 17.47 and sensor 2 twice that. With sensor 0 the entry gives
    // no wind point, so only its 95 trailing null slots remain.
    const WindCase winds[] = {{1, 786 * 20.0 / 900}, {2, 786 * 40.0 / 900}, {0, NAN}};
    for (const WindCase& w : winds) {
        SCOPED_TRACE(w.Sensor);
        TRecorderSetup setup = HistSetup(9, 100);
        setup.WindSensor = std::uint8_t(w.Sensor);
        const TSlowHistCharts charts = FillSlowHistCharts(setup, entries, TPageRange::Day);
        ASSERT_EQ(charts.Temperature.size(), 96);
        if (std::isnan(w.Speed)) {
            EXPECT_EQ(charts.Wind.size(), 95);
            EXPECT_EQ(Nulls(charts.Wind, 0, charts.Wind.size()), 95);
        } else {
            ASSERT_EQ(charts.Wind.size(), 96);
            EXPECT_NEAR(charts.Wind.At(0).Y, w.Speed, 1e-12);
        }
    }
}

namespace {

// Entries carrying nothing but a date, for the refusal cases.
TSlowTimeHists Dated(std::initializer_list<double> Dates)
{
    TSlowTimeHists entries;
    for (double d : Dates) {
        TSlowTimeHist e;
        e.DateTime = d;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

TEST(SlowTimeHistPaging, HostileHistoriesAreRefusedOrPagedWithinBoundedMemory)
{
    const TDateTime sunday = Saturday + 1;
    TSlowTimeHists quarterHours;  // a year of 15-minute entries
    // MaxSlowTimeHists entries of 15 minutes span 365 days, as the expected 365 day pages show.
    Append(quarterHours, sunday, MaxSlowTimeHists, 900);
    TSlowTimeHists days;  // 96 years of one entry a day
    Append(days, sunday, MaxSlowTimeHists, 86400);
    TSlowTimeHists backwards;
    // Dates zig-zag around the Sunday, moving alternately forward and backward by growing tenths
    // of a day, so the history is never in order.
    for (int i = 0; i < 2000; ++i)
        Append(backwards, sunday + (i % 2 ? -1 : 1) * (i / 10.0), 1, 1);
    TSlowTimeHists tooMany;
    Append(tooMany, sunday, MaxSlowTimeHists + 1, 900);
    const double inf = std::numeric_limits<double>::infinity();

    struct Case {
        const char* Name;
        int CycleTimeBase, CycleCount;
        TSlowTimeHists Entries;
        TSlowHistProblem Problem;
        int DayPages, WeekPages;  // -1: not known in advance, only bounded
        std::size_t BadEntry;
    };
    // With a 1 s interval a day page holds 86400 slots, so long gaps must become single null runs
    // to keep memory bounded. BadEntry is 1-based, and 0 when no single entry is at fault.
    // Accepted dates run from day 0 to just below day 2958466.
    const Case cases[] = {
        {"1 s interval, a year of quarter hours", 1, 1, quarterHours, TSlowHistProblem::None, 365, 53, 0},
        {"1 s interval, one entry a day for 96 years", 1, 1, days, TSlowHistProblem::None, MaxSlowTimeHists,
         (MaxSlowTimeHists + 6) / 7, 0},
        {"dates eight thousand years apart", 9, 100, Dated({1.0, 2958465.5}), TSlowHistProblem::None, 2, 2, 0},
        {"first and last calendar day, 1 s", 1, 1, Dated({0.0, 2958465.99998}), TSlowHistProblem::None, 2, 2, 0},
        {"dates running backwards, 1 s", 1, 1, backwards, TSlowHistProblem::None, -1, -1, 0},
        {"NaN date", 9, 100, Dated({sunday, sunday + 0.01, NAN}), TSlowHistProblem::BadDate, 0, 0, 3},
        {"infinite date", 9, 100, Dated({inf, sunday}), TSlowHistProblem::BadDate, 0, 0, 1},
        {"minus infinite date", 1, 1, Dated({sunday, -inf}), TSlowHistProblem::BadDate, 0, 0, 2},
        {"date of 1e300 days", 1, 1, Dated({sunday, 1e300}), TSlowHistProblem::BadDate, 0, 0, 2},
        {"date before 1899-12-30", 1, 1, Dated({-1e-6, sunday}), TSlowHistProblem::BadDate, 0, 0, 1},
        {"date after 9999-12-31", 1, 1, Dated({sunday, 2958466.0}), TSlowHistProblem::BadDate, 0, 0, 2},
        {"more entries than a recorder keeps", 9, 100, tooMany, TSlowHistProblem::TooManyEntries, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (TPageRange range : {TPageRange::Day, TPageRange::Week}) {
            SCOPED_TRACE(std::string(c.Name) + (range == TPageRange::Day ? ", day" : ", week"));
            const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(c.CycleTimeBase, c.CycleCount), c.Entries, range);
            ASSERT_EQ(charts.Layout.Problem, c.Problem);
            const std::int64_t perPage = charts.Layout.PointsPerPage;
            const int pages = PageCount(charts.Temperature.size(), perPage);
            if (c.Problem != TSlowHistProblem::None) {
                EXPECT_EQ(pages, 0);
                EXPECT_EQ(charts.Layout.BadEntry, c.BadEntry);
                EXPECT_TRUE(SlowHistProblemText(charts.Layout).startsWith("The measurement is damaged: "))
                    << SlowHistProblemText(charts.Layout).toStdString();
                continue;
            }
            const int expected = range == TPageRange::Day ? c.DayPages : c.WeekPages;
            if (expected >= 0) {
                EXPECT_EQ(pages, expected);
            }
            // What is drawn follows the entries: each entry once, each run of null slots once per page.
            std::size_t drawn = 0;
            for (int page = 1; page <= pages; ++page) {
                const TSlowHistPage p = SlowHistPage(charts.Temperature, charts.Layout, range, page);
                ASSERT_FALSE(p.Points.empty()) << page;
                ASSERT_LE(std::int64_t(p.Points.size()), perPage) << page;
                drawn += p.Points.size();
            }
            // Each entry may bring itself and a null run on each side, plus one leading run per
            // page, so the drawn points stay linear in the number of entries whatever the
            // interval.
            EXPECT_LE(drawn, 3 * c.Entries.size() + 1 + std::size_t(pages));
        }
    }
    // The message numbers the bad entry from 1 and gives the total count.
    EXPECT_EQ(SlowHistProblemText(FillSlowHistCharts(HistSetup(9, 100), Dated({1.0, NAN}), TPageRange::Day).Layout),
              "The measurement is damaged: entry 2 of 2 has no valid date; the history cannot be drawn.");
}
