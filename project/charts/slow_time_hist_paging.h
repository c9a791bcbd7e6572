#pragma once
// Wind/temperature history laid out in chart pages of one day (from 00:00) or one week (from Sunday
// 00:00). Every page holds the slots of its day or week; missing entries become null points (NaN),
// days without any entry produce no page. Slot arithmetic is done in whole seconds so that entries on
// the recorder's interval grid give exact counts. Memory follows the number of entries, never the span
// of their dates; a page is built when it is shown. No widgets here.
#include "records/kddata.h"

#include <QString>

#include <cstdint>
#include <vector>

enum class TPageRange { Day, Week };

// Why a history cannot be laid out in pages.
enum class TSlowHistProblem { None, NoEntries, NoInterval, IntervalTooLong, TooManyEntries, BadDate };

struct TSlowHistLayout {
    TSlowHistProblem Problem = TSlowHistProblem::None;
    std::int64_t Interval = 0;       // seconds between entries
    std::int64_t PointsPerPage = 0;  // slots of one page
    std::int64_t PointsPerDay = 0;   // slots of one day: all of a day page, a seventh of a week page
    double SlotSeconds = 0;          // spacing of the null points
    std::size_t EntryCount = 0;
    std::size_t BadEntry = 0;  // with a bad date: 1-based number of the first entry without a valid date
};

TSlowHistLayout SlowHistLayout(const TRecorderSetup& Setup, TPageRange Range);

// The day of the week, weeks starting on Sunday: 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime Value);

// For a moment: the start of its page, the slots of its page before it, and the slots from its own
// to the end of its page.
TDateTime PageStart(TDateTime Value, TPageRange Range);
std::int64_t SlotsBefore(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range);
std::int64_t SlotsToPageEnd(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range);

// One point of a chart; Y is NaN for a null point (a gap in the line).
struct TSlowHistPoint {
    TDateTime X = 0;
    double Y = 0;
};

// One chart's points in order. Null points are kept as runs one slot apart, counted but never stored
// one by one, so memory follows the number of entries and not the span of their dates.
class TSlowHistSeries {
public:
    explicit TSlowHistSeries(double SlotDays = 0) : FSlotDays(SlotDays) {}

    std::int64_t size() const { return FSize; }
    TSlowHistPoint At(std::int64_t Index) const;
    // Room for Runs entries and null runs, when their number is known beforehand.
    void Reserve(std::size_t Runs) { FRuns.reserve(Runs); }
    void Add(TDateTime X, double Y);
    // Null points at From + k slots for k = FirstK .. LastK.
    void AddNulls(TDateTime From, std::int64_t FirstK, std::int64_t LastK);
    // Points [First, Last) as drawn: a run of null points is its first point only, which breaks the line
    // exactly where the whole run would.
    std::vector<TSlowHistPoint> DrawnPoints(std::int64_t First, std::int64_t Last) const;

private:
    struct TRun {
        TDateTime Base;       // point k of the run lies at Base + (FirstK + k) slots
        std::int64_t FirstK;  // 0 for an entry's point
        std::int64_t Index;   // index of the run's first point in the series
        double Y;
    };
    std::size_t RunOf(std::int64_t Index) const;
    TDateTime X(const TRun& Run, std::int64_t Index) const;

    double FSlotDays = 0;
    std::vector<TRun> FRuns;
    std::int64_t FSize = 0;
};

struct TSlowHistCharts {
    TSlowHistLayout Layout;
    TSlowHistSeries Wind;
    TSlowHistSeries Temperature;
    TSlowHistSeries Third;
};

// Entry values in their physical units.
unsigned SlowHistWindRaw(const TSlowTimeHist& Entry);
unsigned SlowHistThirdRaw(const TSlowTimeHist& Entry);
double SlowHistThirdValue(const TRecorderSetup& Setup, const TSlowTimeHist& Entry);

// Builds the three series. With a layout problem, more entries than a recorder keeps, or an entry
// dated outside the calendar (not finite, before 1899-12-30, after 9999-12-31), the series stay empty.
TSlowHistCharts FillSlowHistCharts(const TRecorderSetup& Setup, const TSlowTimeHists& Entries,
                                   TPageRange Range);

// Pages of PointsPerPage points each; a partly filled last page counts.
int PageCount(std::int64_t Points, std::int64_t PointsPerPage);

// One page of a series: the span it shows and its points as drawn. The span runs to the last point;
// it starts at the page's 00:00 (Sunday 00:00) when the first point lies in the first slot, as entries
// off the slot grid do on every page after the first, else at the first point.
struct TSlowHistPage {
    TDateTime From = 0;
    TDateTime To = 0;
    std::vector<TSlowHistPoint> Points;
};
// The 1-based page; empty when there is no such page.
TSlowHistPage SlowHistPage(const TSlowHistSeries& Series, const TSlowHistLayout& Layout, TPageRange Range,
                           int Page);

QString PageLabelText(int Page, int Pages);
// Text shown instead of a chart when the history cannot be paged; empty for TSlowHistProblem::None.
QString SlowHistProblemText(const TSlowHistLayout& Layout);
