#include "project/slow_time_hist_paging.h"

#include "project/time_hist_calc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int64_t SecondsPerWeek = 7 * SecondsPerDay;
constexpr double NullValue = std::numeric_limits<double>::quiet_NaN();

std::int64_t Seconds(TDateTime Value)
{
    return std::llround(Value * SecondsPerDay);
}

std::int64_t DayNumber(std::int64_t Seconds)
{
    return Seconds >= 0 ? Seconds / SecondsPerDay : -((-Seconds + SecondsPerDay - 1) / SecondsPerDay);
}

std::int64_t SecondOfDay(std::int64_t Seconds)
{
    return Seconds - DayNumber(Seconds) * SecondsPerDay;
}

void AddNull(TSlowHistCharts& Charts, TDateTime X)
{
    Charts.Wind.Add(X, NullValue);
    Charts.Temperature.Add(X, NullValue);
    Charts.Third.Add(X, NullValue);
}

// Null points at From + k slots for k = FirstK .. LastK.
void AddNulls(TSlowHistCharts& Charts, TDateTime From, std::int64_t FirstK, std::int64_t LastK)
{
    const double slotDays = Charts.Layout.SlotSeconds / SecondsPerDay;
    for (std::int64_t k = FirstK; k <= LastK; ++k)
        AddNull(Charts, From + k * slotDays);
}

}  // namespace

TSlowHistLayout SlowHistLayout(const TRecorderSetup& Setup, TPageRange Range)
{
    TSlowHistLayout layout;
    layout.Interval = std::int64_t(Setup.CycleTimeBase) * Setup.CycleCount;
    if (layout.Interval <= 0) {
        layout.Problem = TSlowHistProblem::NoInterval;
        return layout;
    }
    if (Range == TPageRange::Day) {
        layout.PointsPerPage = SecondsPerDay / layout.Interval;
        layout.PointsPerDay = layout.PointsPerPage;
    } else {
        layout.PointsPerPage = SecondsPerWeek / layout.Interval;
        layout.PointsPerDay = layout.PointsPerPage / 7;
    }
    // The slots of one day are the unit of every page; an interval longer than that has none.
    if (layout.PointsPerDay <= 0) {
        layout.Problem = TSlowHistProblem::IntervalTooLong;
        return layout;
    }
    layout.SlotSeconds = double(SecondsPerDay) / layout.PointsPerDay;
    return layout;
}

int DayOfWeek(TDateTime Value)
{
    // Day 0, 1899-12-30, was a Saturday.
    const std::int64_t day = DayNumber(Seconds(Value));
    return int(((day % 7) + 7 + 6) % 7) + 1;
}

TDateTime PageStart(TDateTime Value, TPageRange Range)
{
    const std::int64_t day = DayNumber(Seconds(Value));
    if (Range == TPageRange::Day)
        return TDateTime(day);
    return TDateTime(day - (DayOfWeek(Value) - 1));
}

std::int64_t SlotsBefore(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range)
{
    const std::int64_t sec = SecondOfDay(Seconds(Value));
    if (Range == TPageRange::Day)
        return sec * Layout.PointsPerPage / SecondsPerDay;
    return sec * Layout.PointsPerPage / SecondsPerWeek + Layout.PointsPerDay * (DayOfWeek(Value) - 1);
}

std::int64_t SlotsToPageEnd(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range)
{
    const std::int64_t rest = SecondsPerDay - SecondOfDay(Seconds(Value));
    if (Range == TPageRange::Day)
        return rest * Layout.PointsPerPage / SecondsPerDay;
    return rest * Layout.PointsPerPage / SecondsPerWeek + (7 - DayOfWeek(Value)) * Layout.PointsPerDay;
}

unsigned SlowHistWindRaw(const TSlowTimeHist& Entry)
{
    return (Entry.ThirdAndWind >> 12) * 256u + Entry.WindLow;
}

unsigned SlowHistThirdRaw(const TSlowTimeHist& Entry)
{
    return Entry.ThirdAndWind & 0x0FFFu;
}

double SlowHistThirdValue(const TRecorderSetup& Setup, const TSlowTimeHist& Entry)
{
    const double c = SlowHistThirdRaw(Entry);
    if (Setup.SlowChannel == 4)
        return Setup.CalibC2 * c * c + Setup.CalibC1 * c + Setup.CalibC0;
    return c * 200.0 / 1023.0 - 50.0;
}

TSlowHistCharts FillSlowHistCharts(const TRecorderSetup& Setup, const TSlowTimeHists& Entries,
                                   TPageRange Range)
{
    TSlowHistCharts charts;
    charts.Layout = SlowHistLayout(Setup, Range);
    if (charts.Layout.Problem == TSlowHistProblem::None && Entries.empty())
        charts.Layout.Problem = TSlowHistProblem::NoEntries;
    if (charts.Layout.Problem != TSlowHistProblem::None)
        return charts;

    const TSlowHistLayout& layout = charts.Layout;
    const std::int64_t iv = layout.Interval;
    const std::size_t reserve = Entries.size() + std::size_t(2 * layout.PointsPerPage);
    for (TSlowHistSeries* series : {&charts.Wind, &charts.Temperature, &charts.Third}) {
        series->X.reserve(reserve);
        series->Y.reserve(reserve);
    }

    const TDateTime first = Entries.front().DateTime;
    AddNulls(charts, PageStart(first, Range), 0, SlotsBefore(first, layout, Range) - 1);

    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const TSlowTimeHist& entry = Entries[i];
        if (i > 0) {
            const TDateTime previous = Entries[i - 1].DateTime;
            const std::int64_t diff = Seconds(entry.DateTime) - Seconds(previous);
            if (2 * diff > 3 * iv) {
                const std::int64_t missing = diff / iv - 1;
                const std::int64_t toEnd = SlotsToPageEnd(previous, layout, Range);
                if (toEnd < missing) {
                    // The previous page is filled to its last slot and no further: a null point on
                    // the next page start would push every later page out of step by one.
                    AddNulls(charts, previous, 1, toEnd - 1);
                    AddNulls(charts, PageStart(entry.DateTime, Range), 0,
                             SlotsBefore(entry.DateTime, layout, Range) - 1);
                } else {
                    AddNulls(charts, previous, 1, missing);
                }
            }
        }
        double wind = 0;
        if (WindSpeed(Setup, SlowHistWindRaw(entry), wind))
            charts.Wind.Add(entry.DateTime, wind);
        charts.Temperature.Add(entry.DateTime, entry.Temperature);
        charts.Third.Add(entry.DateTime, SlowHistThirdValue(Setup, entry));
    }

    const TDateTime last = Entries.back().DateTime;
    AddNulls(charts, last, 1, SlotsToPageEnd(last, layout, Range) - 1);
    return charts;
}

int PageCount(std::size_t Points, std::int64_t PointsPerPage)
{
    if (PointsPerPage <= 0)
        return 0;
    return int((std::int64_t(Points) + PointsPerPage - 1) / PointsPerPage);
}

TPageSpan PageSpan(std::size_t Points, std::int64_t PointsPerPage, int Page)
{
    TPageSpan span;
    if (PointsPerPage <= 0 || Page < 1)
        return span;
    span.First = std::min(Points, std::size_t(std::int64_t(Page - 1) * PointsPerPage));
    span.Last = std::min(Points, span.First + std::size_t(PointsPerPage));
    return span;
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
    }
    return {};
}
