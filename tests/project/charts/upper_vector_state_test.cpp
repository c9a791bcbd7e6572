// The chart windows' own calculations start with the upper halves of the vector registers unused,
// whatever Qt left in them (see records/upper_vector_state.h). The spectrum is not among them: FFTW's
// transform clears the state on its way out, so the state after it cannot tell whether the planning
// and the window weighting before it ran clear.
#include "project/charts/slow_time_hist_paging.h"
#include "project/charts/time_hist_calc.h"
#include "tests/support/upper_vector_state_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct TInputs {
    TRecorderSetup Setup;
    TTimeHistData Recording;
    TTimeHistCurve Curve;
    TSlowTimeHists Entries;
    TSlowHistCharts Charts;
};

TInputs ChartInputs()
{
    TInputs in;
    in.Setup.TimeHistoryDuration = 4;
    in.Setup.CycleTimeBase = 1;
    in.Setup.CycleCount = 900;
    in.Setup.WindSensor = 1;
    in.Setup.SlowChannel = 5;
    for (int i = 0; i < TimeHistSampleCount; ++i)
        in.Recording.Samples[i] = std::uint16_t(416 + std::lround(200 * std::sin(0.3 * i)));
    in.Curve = CalcTimeHistCurve(in.Setup, in.Recording);
    for (int i = 0; i < 2000; ++i) {
        TSlowTimeHist e;
        e.DateTime = 45000 + i / 96.0;
        e.Temperature = std::int8_t(i % 30);
        in.Entries.push_back(e);
    }
    in.Charts = FillSlowHistCharts(in.Setup, in.Entries, TPageRange::Week);
    return in;
}

using TCalculation = TCalculationCase<TInputs>;

class UpperVectorStateAtChartCalculation : public testing::TestWithParam<TCalculation> {};

}  // namespace

TEST_P(UpperVectorStateAtChartCalculation, RunsWithTheUpperHalvesUnused)
{
    if (!UpperVectorStateObservable())
        GTEST_SKIP() << "this processor does not show the upper halves' state";
    TInputs inputs = ChartInputs();
    EXPECT_EQ(UpperVectorStateAfter(GetParam(), inputs), false);
}

INSTANTIATE_TEST_SUITE_P(
    Charts, UpperVectorStateAtChartCalculation,
    testing::Values(
        TCalculation{"TimeHistoryCurve", [](TInputs& in) { in.Curve = CalcTimeHistCurve(in.Setup, in.Recording); }},
        TCalculation{"SlowHistoryCharts",
                     [](TInputs& in) { in.Charts = FillSlowHistCharts(in.Setup, in.Entries, TPageRange::Week); }},
        TCalculation{"SlowHistoryPage",
                     [](TInputs& in) { (void)SlowHistPage(in.Charts.Wind, in.Charts.Layout, TPageRange::Week, 2); }}),
    [](const testing::TestParamInfo<TCalculation>& info) { return info.param.Name; });
