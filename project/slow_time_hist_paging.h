#pragma once
// Wind/temperature history laid out in chart pages of one day (from 00:00) or one week (from Sunday
// 00:00). Every page holds the slots of its day or week; missing entries become null points (NaN),
// days without any entry produce no page. Slot arithmetic is done in whole seconds so that entries on
// the recorder's interval grid give exact counts. No widgets here.
#include "records/kddata.h"

#include <QString>

#include <cstdint>
#include <vector>

enum class TPageRange { Day, Week };

// Why a history cannot be laid out in pages.
enum class TSlowHistProblem { None, NoEntries, NoInterval, IntervalTooLong };

struct TSlowHistLayout {
    TSlowHistProblem Problem = TSlowHistProblem::None;
    std::int64_t Interval = 0;       // seconds between entries
    std::int64_t PointsPerPage = 0;  // P
    std::int64_t PointsPerDay = 0;   // Q: P for a day page, P div 7 for a week page
    double SlotSeconds = 0;          // spacing of the null points
};

TSlowHistLayout SlowHistLayout(const TRecorderSetup& Setup, TPageRange Range);

// Delphi's numbering: 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime Value);

// Page start S(t), slots before t on its page B(t), slots from t's own to the page end A(t).
TDateTime PageStart(TDateTime Value, TPageRange Range);
std::int64_t SlotsBefore(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range);
std::int64_t SlotsToPageEnd(TDateTime Value, const TSlowHistLayout& Layout, TPageRange Range);

// One chart's points; Y is NaN for a null point (a gap in the line).
struct TSlowHistSeries {
    std::vector<TDateTime> X;
    std::vector<double> Y;

    std::size_t size() const { return X.size(); }
    void Add(TDateTime x, double y) { X.push_back(x); Y.push_back(y); }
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

// Builds the three series. With a layout problem the series stay empty.
TSlowHistCharts FillSlowHistCharts(const TRecorderSetup& Setup, const TSlowTimeHists& Entries,
                                   TPageRange Range);

// Pages of PointsPerPage points each; a partly filled last page counts.
int PageCount(std::size_t Points, std::int64_t PointsPerPage);
// Index range [First, Last) of the points of a 1-based page, clamped to the series.
struct TPageSpan {
    std::size_t First = 0;
    std::size_t Last = 0;
};
TPageSpan PageSpan(std::size_t Points, std::int64_t PointsPerPage, int Page);

QString PageLabelText(int Page, int Pages);
// Text shown instead of a chart when the history cannot be paged; empty for TSlowHistProblem::None.
QString SlowHistProblemText(const TSlowHistLayout& Layout);
