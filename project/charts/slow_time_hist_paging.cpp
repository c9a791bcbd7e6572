/*
 * Lays a slow time history out in day or week pages. FillSlowHistCharts first checks the layout
 * and the entries, then walks the entries in order: each entry adds one point to each series, and
 * null runs fill the slots of a gap, the slots before the first entry on its page and those after
 * the last. SlowHistLayout fixes the slot count from the recorder's interval, and PageStart,
 * SlotsBefore and SlotsToPageEnd place a moment on its page. TSlowHistSeries stores runs in
 * ascending order of their first index, so SlowHistPage cuts a page out by index with a binary
 * search.
 */
#include "project/charts/slow_time_hist_paging.h"

#include "project/charts/time_hist_calc.h"
#include "records/date_time.h"
#include "records/upper_vector_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t SecondsPerWeek = 7 * SecondsPerDay;
// NaN is the null value; DrawnPoints tests for it to tell null runs from entry points.
constexpr double NullValue = std::numeric_limits<double>::quiet_NaN();

// The day a moment lies in and its whole second of that day (milliseconds cut). The entries' dates
// are checked to be calendar dates before any of them is placed.
struct TDaySecond {
    std::int64_t Day = 0;
    std::int64_t Second = 0;
};

TDaySecond DaySecond(TDateTime Value)
{
    const auto split = SplitDateTime(Value);
    // When SplitDateTime yields nothing, the moment counts as day 0, second 0.
    return split ? TDaySecond{split->Day, split->MSecOfDay / 1000} : TDaySecond{};
}

std::int64_t SecondsBetween(TDaySecond From, TDaySecond To)
{
    // Example: from day 10, second 86000, to day 11, second 400 gives 86400 + 400 - 86000 = 800 s.
    return (To.Day - From.Day) * SecondsPerDay + To.Second - From.Second;
}

// Null points at From + k slots for k = FirstK .. LastK, in all three series.
void AddNulls(TSlowHistCharts& Charts, TDateTime From, std::int64_t FirstK, std::int64_t LastK)
{
    for (TSlowHistSeries* series : {&Charts.Wind, &Charts.Temperature, &Charts.Third})
        series->AddNulls(From, FirstK, LastK);
}

}  // namespace

TSlowHistPoint TSlowHistSeries::At(std::int64_t Index) const
{
    // Every point of a run shares the run's Y; only X moves by one slot per index.
    const TRun& run = FRuns[RunOf(Index)];
    return {X(run, Index), run.Y};
}

void TSlowHistSeries::Add(TDateTime X, double Y)
{
    // An entry is a run of one point with FirstK 0, numbered at the current end of the series.
    FRuns.push_back({X, 0, FSize, Y});
    ++FSize;
}

void TSlowHistSeries::AddNulls(TDateTime From, std::int64_t FirstK, std::int64_t LastK)
{
    // An empty range adds no run; SlotsBefore of 0 gives LastK = -1.
    if (LastK < FirstK)
        return;
    FRuns.push_back({From, FirstK, FSize, NullValue});
    // Example: FirstK 1, LastK 3 adds three counted points at From + 1, 2 and 3 slots, stored as a
    // single run.
    FSize += LastK - FirstK + 1;
}

std::vector<TSlowHistPoint> TSlowHistSeries::DrawnPoints(std::int64_t First, std::int64_t Last) const
{
    std::vector<TSlowHistPoint> points;
    First = std::max<std::int64_t>(First, 0);
    // The range is clamped to [0, FSize).
    Last = std::min(Last, FSize);
    if (First >= Last)
        return points;
    // Starts at the run holding First and stops at the first run that begins at or after Last.
    for (std::size_t r = RunOf(First); r < FRuns.size() && FRuns[r].Index < Last; ++r) {
        const TRun& run = FRuns[r];
        const std::int64_t from = std::max(First, run.Index);
        // A run ends where the next run begins, or at the series' end for the last run.
        const std::int64_t to = std::min(Last, r + 1 < FRuns.size() ? FRuns[r + 1].Index : FSize);
        if (std::isnan(run.Y)) {
            // A null run gives one point at its first index inside the range, so a page starting
            // mid-gap still begins with a break.
            points.push_back({X(run, from), run.Y});
            continue;
        }
        for (std::int64_t i = from; i < to; ++i)
            points.push_back({X(run, i), run.Y});
    }
    return points;
}

std::size_t TSlowHistSeries::RunOf(std::int64_t Index) const
{
    const auto after = std::upper_bound(FRuns.begin(), FRuns.end(), Index,
                                        [](std::int64_t i, const TRun& run) { return i < run.Index; });
    // upper_bound finds the first run starting after Index, so the run before it holds Index; this
    // needs Index in [0, size) of a non-empty series.
    return std::size_t(after - FRuns.begin()) - 1;
}

TDateTime TSlowHistSeries::X(const TRun& Run, std::int64_t Index) const
{
    // Example: a run with FirstK 1 whose first point has index 5 places point 7 at Base + 3 slots.
    return Run.Base + double(Run.FirstK + Index - Run.Index) * FSlotDays;
}

TSlowHistLayout SlowHistLayout(const TRecorderSetup& Setup, TPageRange Range)
{
    TSlowHistLayout layout;
    // The interval in seconds is the cycle time base times the cycle count.
    layout.Interval = std::int64_t(Setup.CycleTimeBase) * Setup.CycleCount;
    if (layout.Interval <= 0) {
        layout.Problem = TSlowHistProblem::NoInterval;
        return layout;
    }
    if (Range == TPageRange::Day) {
        // Integer division: a 600 s interval gives 144 slots per day page.
        layout.PointsPerPage = SecondsPerDay / layout.Interval;
        layout.PointsPerDay = layout.PointsPerPage;
    } else {
        layout.PointsPerPage = SecondsPerWeek / layout.Interval;
        // A week with a 7000 s interval gives 604800 / 7000 = 86 slots and 86 / 7 = 12 per day.
        layout.PointsPerDay = layout.PointsPerPage / 7;
    }
    // The slots of one day are the unit of every page; an interval longer than that has none.
    if (layout.PointsPerDay <= 0) {
        layout.Problem = TSlowHistProblem::IntervalTooLong;
        return layout;
    }
    // The slot spacing can differ from the interval: with 12 slots a day it is 7200 s, not 7000 s.
    layout.SlotSeconds = double(SecondsPerDay) / layout.PointsPerDay;
    return layout;
}

int DayOfWeek(TDateTime Value)
{
    // Day 0, 1899-12-30, was a Saturday.
    const std::int64_t day = DaySecond(Value).Day;
    // The extra 7 keeps days before day 0 non-negative, and the 6 maps day 0 to 7; day 1 gives (1
    // + 13) % 7 + 1 = 1, Sunday.
    return int(((day % 7) + 7 + 6) % 7) + 1;
}

TDateTime PageStart(TDateTime Value, TPageRange Range)
{
    const std::int64_t day = DaySecond(Value).Day;
    if (Range == TPageRange::Day)
        return TDateTime(day);
    // A week page starts at 00:00 on the Sunday of the moment's week.
    return TDateTime(day - (DayOfWeek(Value) - 1));
}

std::int64_t SlotsBefore(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range)
{
    const std::int64_t sec = DaySecond(Value).Second;
    if (Range == TPageRange::Day)
        return sec * Layout.PointsPerPage / SecondsPerDay;
    // Slots before the moment within its own day, plus a whole day's slots for each earlier day of
    // the week.
    return sec * Layout.PointsPerPage / SecondsPerWeek + Layout.PointsPerDay * (DayOfWeek(Value) - 1);
}

std::int64_t SlotsToPageEnd(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range)
{
    // Seconds from the moment to midnight; the count includes the moment's own slot, so callers
    // add nulls only up to one less.
    const std::int64_t rest = SecondsPerDay - DaySecond(Value).Second;
    if (Range == TPageRange::Day)
        return rest * Layout.PointsPerPage / SecondsPerDay;
    return rest * Layout.PointsPerPage / SecondsPerWeek + (7 - DayOfWeek(Value)) * Layout.PointsPerDay;
}

unsigned SlowHistWindRaw(const TSlowTimeHist& Entry)
{
    // The bits of ThirdAndWind from bit 12 up are the high part of the wind value, above the 8
    // bits of WindLow.
    return (Entry.ThirdAndWind >> 12) * 256u + Entry.WindLow;
}

unsigned SlowHistThirdRaw(const TSlowTimeHist& Entry)
{
    // The third channel is the low 12 bits.
    return Entry.ThirdAndWind & 0x0FFFu;
}

double SlowHistThirdValue(const TRecorderSetup& Setup, const TSlowTimeHist& Entry)
{
    const double c = SlowHistThirdRaw(Entry);
    // Slow channel 4 applies the quadratic calibration; any other channel maps raw 0 to -50 and
    // raw 1023 to 150.
    if (Setup.SlowChannel == 4)
        return Setup.CalibC2 * c * c + Setup.CalibC1 * c + Setup.CalibC0;
    return c * 200.0 / 1023.0 - 50.0;
}

TSlowHistCharts FillSlowHistCharts(const TRecorderSetup& Setup, const TSlowTimeHists& Entries,
                                   TPageRange Range)
{
    ClearUpperVectorState();
    TSlowHistCharts charts;
    charts.Layout = SlowHistLayout(Setup, Range);
    TSlowHistLayout& layout = charts.Layout;
    layout.EntryCount = Entries.size();
    // The checks run in order, and only the first problem found is reported.
    if (layout.Problem == TSlowHistProblem::None && Entries.empty())
        layout.Problem = TSlowHistProblem::NoEntries;
    if (layout.Problem == TSlowHistProblem::None && Entries.size() > std::size_t(MaxSlowTimeHists))
        layout.Problem = TSlowHistProblem::TooManyEntries;
    if (layout.Problem == TSlowHistProblem::None) {
        const auto bad = std::find_if(Entries.begin(), Entries.end(),
                                      [](const TSlowTimeHist& e) { return !IsCalendarDate(e.DateTime); });
        if (bad != Entries.end()) {
            layout.Problem = TSlowHistProblem::BadDate;
            layout.BadEntry = std::size_t(bad - Entries.begin()) + 1;
        }
    }
    // With a problem, all three series stay default-constructed and empty.
    if (layout.Problem != TSlowHistProblem::None)
        return charts;

    const std::int64_t iv = layout.Interval;
    const double slotDays = layout.SlotSeconds / SecondsPerDay;
    for (TSlowHistSeries* series : {&charts.Wind, &charts.Temperature, &charts.Third}) {
        *series = TSlowHistSeries(slotDays);
        // One run per entry, and the null runs before the first and after the last.
        series->Reserve(Entries.size() + 2);
    }

    const TDateTime first = Entries.front().DateTime;
    // Nulls fill the first page up to the first entry, so a point's index divided by PointsPerPage
    // gives its page.
    AddNulls(charts, PageStart(first, Range), 0, SlotsBefore(first, layout, Range) - 1);

    TDaySecond previousAt;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const TSlowTimeHist& entry = Entries[i];
        const TDaySecond at = DaySecond(entry.DateTime);
        if (i > 0) {
            const TDateTime previous = Entries[i - 1].DateTime;
            const std::int64_t diff = SecondsBetween(previousAt, at);
            // A gap counts only above 1.5 intervals: with a 600 s interval, 1800 s gives 3600 >
            // 1800 and missing = 1800 / 600 - 1 = 2.
            if (2 * diff > 3 * iv) {
                const std::int64_t missing = diff / iv - 1;
                const std::int64_t toEnd = SlotsToPageEnd(previous, layout, Range);
                if (toEnd < missing) {
                    // The previous page is filled to its last slot and no further: a null point on
                    // the next page start would push every later page out of step by one.
                    AddNulls(charts, previous, 1, toEnd - 1);
                    // The new page is then filled from its start up to the entry's own slot.
                    AddNulls(charts, PageStart(entry.DateTime, Range), 0,
                             SlotsBefore(entry.DateTime, layout, Range) - 1);
                } else {
                    // The gap ends within the previous entry's page, so its missing slots follow
                    // that entry directly.
                    AddNulls(charts, previous, 1, missing);
                }
            }
        }
        double wind = 0;
        // Without a wind sensor, the wind series gets no entry points and holds only the null
        // runs.
        if (WindSpeed(Setup, SlowHistWindRaw(entry), wind))
            charts.Wind.Add(entry.DateTime, wind);
        charts.Temperature.Add(entry.DateTime, entry.Temperature);
        // A damaged calibration gives no point rather than one off every scale.
        const double third = SlowHistThirdValue(Setup, entry);
        charts.Third.Add(entry.DateTime, std::isfinite(third) ? third : NullValue);
        previousAt = at;
    }

    const TDateTime last = Entries.back().DateTime;
    // Nulls fill the last page to its end, so every page holds whole slots.
    AddNulls(charts, last, 1, SlotsToPageEnd(last, layout, Range) - 1);
    return charts;
}

int PageCount(std::int64_t Points, std::int64_t PointsPerPage)
{
    if (PointsPerPage <= 0 || Points <= 0)
        return 0;
    // Rounds up: 300 points at 144 per page give 299 / 144 + 1 = 3 pages; the result is capped at
    // the largest int.
    return int(std::min<std::int64_t>((Points - 1) / PointsPerPage + 1, std::numeric_limits<int>::max()));
}

TSlowHistPage SlowHistPage(const TSlowHistSeries& Series, const TSlowHistLayout& Layout, TPageRange Range,
                           int Page)
{
    ClearUpperVectorState();
    TSlowHistPage page;
    const std::int64_t perPage = Layout.PointsPerPage;
    if (perPage <= 0 || Page < 1)
        return page;
    // Page n holds the indices from (n - 1) * perPage up to the smaller of n * perPage and the
    // series' size.
    const std::int64_t first = std::int64_t(Page - 1) * perPage;
    if (first >= Series.size())
        return page;
    const std::int64_t last = std::min(Series.size(), first + perPage);
    page.From = Series.At(first).X;
    // The span starts at the page's 00:00 only when the first point lies in slot 0 of its page.
    if (SlotsBefore(page.From, Layout, Range) == 0)
        page.From = PageStart(page.From, Range);
    page.To = Series.At(last - 1).X;
    page.Points = Series.DrawnPoints(first, last);
    return page;
}

QString PageLabelText(int Page, int Pages)
{
    return "Page " + QString::number(Page) + " of " + QString::number(Pages);
}

QString SlowHistProblemText(const TSlowHistLayout& Layout)
{
    switch (Layout.Problem) {
    case TSlowHistProblem::None: return {};
    case TSlowHistProblem::NoEntries: return QStringLiteral("The history holds no entries.");
    case TSlowHistProblem::NoInterval:
        return QStringLiteral("The measuring interval is 0 s; the history cannot be drawn.");
    case TSlowHistProblem::IntervalTooLong:
        return QStringLiteral("The measuring interval of %1 s is longer than a day; "
                              "the history cannot be drawn in pages.")
            .arg(Layout.Interval);
    case TSlowHistProblem::TooManyEntries:
        return QStringLiteral("The measurement is damaged: it holds %1 entries, more than a recorder keeps (%2).")
            .arg(Layout.EntryCount)
            .arg(MaxSlowTimeHists);
    case TSlowHistProblem::BadDate:
        return QStringLiteral("The measurement is damaged: entry %1 of %2 has no valid date; "
                              "the history cannot be drawn.")
            .arg(Layout.BadEntry)
            .arg(Layout.EntryCount);
    }
    // Reached only for a Problem value outside the enumerators listed.
    return {};
}
