/*
 * Checks the paging of slow time histories. Dates are day numbers with the time of day as the
 * fraction, and pages are whole days or Sunday-to-Saturday weeks. FillSlowHistCharts lays the
 * entries onto a slot grid and fills gaps with NaN nulls. The layout from SlowHistLayout sets the
 * slots per page, and PageCount and PageSpan cut the series into pages. Setups or entry lists that
 * cannot be paged report a problem and leave empty series.
 */
#include "project/slow_time_hist_paging.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Wednesday = 45000;  // 2023-03-15
// Three days after the Wednesday, the last day of its Sunday-based week.
constexpr double Saturday = Wednesday + 3;

// For example, At(Wednesday, 10, 0) is 45000 + 36000 / 86400, about 45000.4167.
TDateTime At(double Day, int Hour, int Minute)
{
    return Day + (Hour * 3600 + Minute * 60) / 86400.0;
}

// Every test uses (9, 100), whose 900 s interval gives 96 slots a day. The problem cases pair the
// interval with the product of the two, for example 250 × 360 = 90000 s, 25 h. Wind sensor 1 and
// slow channel 5 give the wind and third series real values.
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
    for (int i = 0; i < Count; ++i) {
        TSlowTimeHist e;
        // Step is given in seconds and turned into a day fraction.
        e.DateTime = First + double(i) * Step / 86400.0;
        e.Temperature = std::int8_t(10 + Entries.size() % 20);
        Entries.push_back(e);
    }
}

int Nulls(const TSlowHistSeries& Series, std::size_t First, std::size_t Last)
{
    int n = 0;
    // Counts the NaN points over the half-open range First to Last.
    for (std::size_t i = First; i < Last; ++i)
        n += std::isnan(Series.Y[i]) ? 1 : 0;
    return n;
}

void ExpectNear(TDateTime Actual, TDateTime Expected, const char* What)
{
    // Comparing in seconds makes the tolerance 1 ms for day numbers near 45000.
    EXPECT_NEAR(Actual * 86400, Expected * 86400, 1e-3) << What;
}

}  // namespace

TEST(SlowTimeHistPaging, DayAndWeekGrid)
{
    // Sunday is 1 and Saturday 7: 1.5 is Sunday noon, and the Wednesday gives 4 even one minute
    // before midnight.
    EXPECT_EQ(DayOfWeek(0.0), 7);  // 1899-12-30, a Saturday
    EXPECT_EQ(DayOfWeek(1.5), 1);
    EXPECT_EQ(DayOfWeek(At(Wednesday, 23, 59)), 4);
    EXPECT_EQ(DayOfWeek(Saturday), 7);
    EXPECT_EQ(PageStart(At(Wednesday, 10, 0), TPageRange::Day), Wednesday);
    // A week page starts on the Sunday before, Wednesday - 3. Saturday 23:45 still belongs to that
    // week, and the following midnight starts the next.
    EXPECT_EQ(PageStart(At(Wednesday, 10, 0), TPageRange::Week), Wednesday - 3);
    EXPECT_EQ(PageStart(At(Saturday, 23, 45), TPageRange::Week), Wednesday - 3);
    EXPECT_EQ(PageStart(Saturday + 1, TPageRange::Week), Saturday + 1);

    // With a 900 s interval a day page has 96 slots and a week page 7 × 96 = 672.
    const TSlowHistLayout day = SlowHistLayout(HistSetup(9, 100), TPageRange::Day);
    const TSlowHistLayout week = SlowHistLayout(HistSetup(9, 100), TPageRange::Week);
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
    // At 10:00, 36000 / 900 = 40 slots lie before the time on its day, and 56 remain counting its
    // own slot. On the week page the three days from Sunday add 3 × 96 slots before.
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
    // The nine entries fill slots 40 to 48, and 96 − 40 − 9 = 47 trailing nulls follow. The week
    // page adds three days of nulls in front and the Thursday to Saturday after.
    const Case cases[] = {
        {TPageRange::Day, 40, 47, 96, Wednesday},
        {TPageRange::Week, 3 * 96 + 40, 3 * 96 + 47, 672, Wednesday - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PageSize);
        const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(9, 100), entries, c.Range);
        ASSERT_EQ(charts.Layout.Problem, TSlowHistProblem::None);
        const TSlowHistSeries& t = charts.Temperature;
        ASSERT_EQ(t.size(), std::size_t(c.PageSize));
        EXPECT_EQ(Nulls(t, 0, c.Leading), c.Leading);
        EXPECT_EQ(Nulls(t, c.Leading, c.Leading + 9), 0);
        EXPECT_EQ(Nulls(t, c.Leading + 9, t.size()), c.Trailing);
        ExpectNear(t.X.front(), c.FirstX, "page start");
        // Null points sit on the slot grid too: the last leading one at 09:45 and the first
        // trailing one at 12:15.
        ExpectNear(t.X[c.Leading - 1], At(Wednesday, 9, 45), "last leading null");
        ExpectNear(t.X[c.Leading + 9], At(Wednesday, 12, 15), "first trailing null");
        ExpectNear(t.X.back(), c.FirstX + (c.PageSize - 1) / 96.0, "last slot of the page");
        // The series is exactly one page, and the wind and third series have the temperature's
        // length.
        EXPECT_EQ(PageCount(t.size(), charts.Layout.PointsPerPage), 1);
        EXPECT_EQ(charts.Wind.size(), t.size());
        EXPECT_EQ(charts.Third.size(), t.size());
    }
}

TEST(SlowTimeHistPaging, GapsInsideAPage)
{
    TSlowTimeHists entries;
    Append(entries, At(Wednesday, 10, 0), 1, 900);
    Append(entries, At(Wednesday, 10, 0) + 1300 / 86400.0, 1, 900);  // below 1.5 intervals
    Append(entries, At(Wednesday, 10, 0) + 3300 / 86400.0, 1, 900);  // 2000 s later: one slot
    Append(entries, At(Wednesday, 10, 0) + 7800 / 86400.0, 1, 900);  // 4500 s later: four slots
    const TSlowHistCharts charts = FillSlowHistCharts(HistSetup(9, 100), entries, TPageRange::Day);
    const TSlowHistSeries& t = charts.Temperature;
    // Off the slot grid the last entry (12:10) leaves Trunc(42600 / 900) - 1 = 46 trailing slots.
    ASSERT_EQ(t.size(), std::size_t(40 + 2 + 1 + 1 + 4 + 1 + 46));
    // Entries at 10:00 and 10:21:40 take slots 40 and 41 with no null between. The single null at
    // 42 lies 900 s after the second entry, off the grid. Nulls 44 to 47 step 900 s on from the
    // 10:55 entry, and the 12:10 entry takes slot 48. That makes 95 points, one short of a full
    // day.
    EXPECT_FALSE(std::isnan(t.Y[40]));
    EXPECT_FALSE(std::isnan(t.Y[41]));
    EXPECT_TRUE(std::isnan(t.Y[42]));
    ExpectNear(t.X[42], At(Wednesday, 10, 0) + 2200 / 86400.0, "900 s after the second entry");
    EXPECT_FALSE(std::isnan(t.Y[43]));
    EXPECT_EQ(Nulls(t, 44, 48), 4);
    ExpectNear(t.X[47], At(Wednesday, 10, 0) + (3300 + 4 * 900) / 86400.0, "fourth slot");
    EXPECT_FALSE(std::isnan(t.Y[48]));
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
    // In the first case the day after the Wednesday has no entries and no page, so the second page
    // starts two days on with 4 nulls for 00:00 to 00:45. The second case resumes next day at
    // 03:00 after 12 nulls. The week case jumps from Saturday to the following Sunday's page, with
    // 2 × 96 + 24 nulls for two days and 6 h.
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
        ASSERT_EQ(t.size(), std::size_t(2 * c.PageSize));
        EXPECT_EQ(PageCount(t.size(), charts.Layout.PointsPerPage), 2);
        EXPECT_EQ(Nulls(t, 0, c.PageSize), c.PageSize - c.FirstCount);
        EXPECT_EQ(Nulls(t, c.PageSize, t.size()), c.PageSize - c.SecondCount);
        // The first page runs exactly PageSize slots from its own page start, however long the gap
        // after it is.
        ExpectNear(t.X[c.PageSize - 1], PageStart(c.FirstBlock, c.Range) + (c.PageSize - 1) / 96.0,
                   "last slot of the first page");
        ExpectNear(t.X[c.PageSize], c.SecondPageStart, "second page start");
        ExpectNear(t.X[c.PageSize + c.LeadingOnSecondPage], c.SecondBlock, "first entry of page 2");
        EXPECT_FALSE(std::isnan(t.Y[c.PageSize + c.LeadingOnSecondPage]));
    }
}

TEST(SlowTimeHistPaging, PageCountAndSpans)
{
    // PageCount rounds up, so 97 points over 96 give 2 pages and 35040 / 672 = 52.14 gives 53.
    // Zero points or a zero page size give 0.
    EXPECT_EQ(PageCount(0, 96), 0);
    EXPECT_EQ(PageCount(1, 96), 1);
    EXPECT_EQ(PageCount(96, 96), 1);
    EXPECT_EQ(PageCount(97, 96), 2);
    EXPECT_EQ(PageCount(35040, 672), 53);
    EXPECT_EQ(PageCount(100, 0), 0);
    struct Case {
        std::size_t Points;
        int Page;
        std::size_t First, Last;
    };
    // Pages count from 1 and a span is half-open and clipped to the points: page 2 of 150 points
    // covers 96 to 150, while page 3 and page 0 are empty.
    const Case cases[] = {{150, 1, 0, 96}, {150, 2, 96, 150}, {150, 3, 150, 150}, {150, 0, 0, 0}};
    for (const Case& c : cases) {
        const TPageSpan span = PageSpan(c.Points, 96, c.Page);
        EXPECT_EQ(span.First, c.First) << c.Page;
        EXPECT_EQ(span.Last, c.Last) << c.Page;
    }
    EXPECT_EQ(PageLabelText(3, 5), "Page 3 of 5");
}

TEST(SlowTimeHistPaging, AYearOfEntriesPagesByDayAndWeek)
{
    // 365 days of 15-minute entries from a Sunday 00:00; one missing day in the middle.
    const TDateTime sunday = Saturday + 1;
    TSlowTimeHists entries;
    Append(entries, sunday, 100 * 96, 900);
    // Day 100 is left out: the first block covers days 0 to 99 and the second covers 264 days from
    // day 101, 365 days in all.
    Append(entries, sunday + 101, 264 * 96, 900);
    const TSlowHistCharts byDay = FillSlowHistCharts(HistSetup(9, 100), entries, TPageRange::Day);
    EXPECT_EQ(byDay.Temperature.size(), std::size_t(364 * 96));  // the empty day has no page
    EXPECT_EQ(PageCount(byDay.Temperature.size(), 96), 364);
    const TSlowHistCharts byWeek = FillSlowHistCharts(HistSetup(9, 100), entries, TPageRange::Week);
    EXPECT_EQ(byWeek.Temperature.size(), std::size_t(53 * 672));  // 365 days touch 53 weeks
    // Week 15 covers days 98 to 104, which include the missing day 100, hence exactly 96 nulls.
    const TPageSpan week15 = PageSpan(byWeek.Temperature.size(), 672, 15);
    ExpectNear(byWeek.Temperature.X[week15.First], sunday + 14 * 7, "week 15 starts on its Sunday");
    EXPECT_EQ(Nulls(byWeek.Temperature, week15.First, week15.Last), 96);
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
    // A zero cycle time base or cycle count gives no interval. 255 × 400 = 102000 s is over a day,
    // and 250 × 360 = 90000 s is rejected even for week pages, so the limit is one day for either
    // range.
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
        EXPECT_TRUE(charts.Temperature.X.empty());
        EXPECT_TRUE(charts.Wind.X.empty());
        EXPECT_TRUE(charts.Third.X.empty());
        // Each problem has a non-empty text.
        EXPECT_FALSE(SlowHistProblemText(charts.Layout).isEmpty());
    }
    // One entry a day still pages by day, one point per page.
    EXPECT_EQ(SlowHistLayout(HistSetup(240, 360), TPageRange::Day).PointsPerPage, 1);
}

TEST(SlowTimeHistPaging, ChannelConversions)
{
    TSlowTimeHist e;
    e.ThirdAndWind = 0x3ABC;  // wind bits 8-11 = 3, third channel 0xABC = 2748
    e.WindLow = 0x12;         // wind raw 3 * 256 + 18 = 786
    EXPECT_EQ(SlowHistWindRaw(e), 786u);
    EXPECT_EQ(SlowHistThirdRaw(e), 2748u);

    struct Case {
        int SlowChannel;
        std::uint16_t Raw;
        double Value;
    };
    // Slow channels 5 and 0 map raw 0 to −50 and 1023 to 150. Channel 4 uses the calibration
    // polynomial C0 + C1·raw + C2·raw², here −3 + 50 + 10 = 57.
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
        // 0xF000 sets bits 12 to 15 above the raw value, and the expected values ignore them.
        entry.ThirdAndWind = std::uint16_t(0xF000 | c.Raw);
        EXPECT_NEAR(SlowHistThirdValue(setup, entry), c.Value, 1e-12);
    }

    TSlowTimeHists entries{e};
    entries[0].DateTime = Wednesday;
    struct WindCase {
        int Sensor;
        double Speed;  // NaN: no wind point
    };
    // Sensor 1 gives 786 × 20 / 900 ≈ 17.47 and sensor 2 uses 40 instead of 20. Sensor 0 gives no
    // wind point.
    const WindCase winds[] = {{1, 786 * 20.0 / 900}, {2, 786 * 40.0 / 900}, {0, NAN}};
    for (const WindCase& w : winds) {
        SCOPED_TRACE(w.Sensor);
        TRecorderSetup setup = HistSetup(9, 100);
        setup.WindSensor = std::uint8_t(w.Sensor);
        const TSlowHistCharts charts = FillSlowHistCharts(setup, entries, TPageRange::Day);
        ASSERT_EQ(charts.Temperature.size(), 96u);
        if (std::isnan(w.Speed)) {
            // Without a sensor the wind series holds 95 nulls, one fewer than the 96 temperature
            // slots.
            EXPECT_EQ(charts.Wind.size(), 95u);
            EXPECT_EQ(Nulls(charts.Wind, 0, charts.Wind.size()), 95);
        } else {
            ASSERT_EQ(charts.Wind.size(), 96u);
            EXPECT_NEAR(charts.Wind.Y[0], w.Speed, 1e-12);
        }
    }
}
