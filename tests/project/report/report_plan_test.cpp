/*
 * Checks the report plans as ordered steps. Each plan is flattened to one line of tokens by Text
 * and compared with the expected line. The matrix report plan depends on the flags, the recorder
 * setup, the matrix data, the layer count and the program variant. The chart report plan depends
 * on the state of one chart window and the variant. A last test pins the order in which the flags
 * map to the settings array.
 */
#include "project/report/report_events.h"

#include <gtest/gtest.h>

namespace {

// Gives each chart the token Text prints. The three slow-channel charts become Slow1, Slow2 and
// Slow3 in the order WindChart, TemperatureChart, SlowChannelChart, which matches the chart-window
// cases for tabs 0, 1 and 2.
std::string ChartName(TReportChart Chart)
{
    switch (Chart) {
    case TReportChart::AmpliClassChart: return "Ampli";
    case TReportChart::FreqClassChart: return "Freq";
    case TReportChart::WindClassChart: return "Wind";
    case TReportChart::AccuAmplChart: return "Accu";
    case TReportChart::MaxAmpliChart: return "MaxAmpli";
    case TReportChart::TimeHistChart: return "TimeHist";
    case TReportChart::SpectrumChart: return "Spectrum";
    case TReportChart::WindChart: return "Slow1";
    case TReportChart::TemperatureChart: return "Slow2";
    case TReportChart::SlowChannelChart: return "Slow3";
    }
    // Reached only for a value outside the listed enumerators, so a stray chart shows up as "?" in
    // a failing plan.
    return "?";
}

// The plan in one line: bands by name (#row for a layer row), "NewPage", "Size/2" and "Size" for the
// picture sizing, charts by name (":page" for a page of a paged chart, ":1-n" for its pages 1 to n),
// "+50" for a move, "Restore:page".
std::string Text(const TReportPlan& Plan)
{
    // Steps are joined by single spaces with none before the first, so an empty plan gives the
    // empty string that the "all off" case expects.
    std::string text;
    for (const auto& s : Plan) {
        if (!text.empty())
            text += ' ';
        switch (s.Kind) {
        case TReportStepKind::ShowBand:
            // Row is negative for a band that is not a layer row; a layer band for row 1 prints as
            // LayerDataBand#1.
            text += s.Band.toStdString() + (s.Row >= 0 ? "#" + std::to_string(s.Row) : "");
            break;
        case TReportStepKind::NewPage: text += "NewPage"; break;
        case TReportStepKind::SizeHalfPagePicture: text += "Size/2"; break;
        case TReportStepKind::SizeFullPagePicture: text += "Size"; break;
        case TReportStepKind::Chart:
            // Page 0 means the whole chart and gets no suffix; page 3 of the temperature chart
            // would print as Slow2:3.
            text += ChartName(s.Chart) + (s.Page > 0 ? ":" + std::to_string(s.Page) : "");
            break;
        // A paged chart printed in one step always carries its range, so five pages print as
        // Slow2:1-5.
        case TReportStepKind::ChartPages: text += ChartName(s.Chart) + ":1-" + std::to_string(s.Page); break;
        // Amount is cast to int, so a fractional move prints truncated.
        case TReportStepKind::MoveDown: text += "+" + std::to_string(int(s.Amount)); break;
        case TReportStepKind::RestoreChartPage: text += "Restore:" + std::to_string(s.Page); break;
        }
    }
    return text;
}

// Built from an empty braced array, so every settings key is false. A default-constructed
// TReportFlags is the other starting point and stands for all options on.
TReportFlags None()
{
    TReportFlags f;
    f = TReportFlags::FromArray({});
    return f;
}

TEST(ReportPlan, MatrixReportBandsForTheChoices)
{
    // The "all on" case expects every band and chart from this default-constructed value.
    const TReportFlags all;
    TReportFlags windAndProject = None();
    windAndProject.ShowWindChart = windAndProject.ShowProjectData = true;
    TReportFlags conductorLifetimeAmpli = None();
    conductorLifetimeAmpli.ShowConductorData = conductorLifetimeAmpli.ShowLifetime = conductorLifetimeAmpli.ShowAmpliChart = true;
    TReportFlags conductor = None();
    conductor.ShowConductorData = true;
    TReportFlags setup = None();
    setup.ShowSetup = true;
    TReportFlags lifetimeAccu = None();
    lifetimeAccu.ShowLifetime = lifetimeAccu.ShowAccuChart = true;
    TReportFlags chartsOnly = None();
    chartsOnly.ShowFreqChart = chartsOnly.ShowMaxAmpliChart = true;

    // Each case names the program (ql2 picks the bundle variant), the options, the wind sensor
    // number with 0 for none, the factor, the layer count and the expected plan. Entries defaults
    // to 0, so only the imported-matrix rows set it.
    const struct {
        const char* what;
        bool ql2;
        TReportFlags flags;
        int windSensor;
        double factor;  // FACTOR, and F0 for the bundle program
        int layers;
        const char* plan;
        std::uint32_t entries = 0;  // NoOfEntries: counted only by the older program's files
    } cases[] = {
        {"all off", false, None(), 1, 0.5, 2, ""},
        {"all on", false, all, 1, 0.5, 2,
         "SummaryBand StatisticsBand ConductorDataHeader LayerDataHeader LayerDataBand#0 LayerDataBand#1 "
         "ConductorDataBand LifetimeBand NewPage AmpliBand FreqBand WindBand NewPage MatrixBand NewPage Size/2 "
         "Ampli +50 Freq +50 Wind +50 Accu +50 MaxAmpli"},
        {"all on, no wind sensor, no factor", false, all, 0, -1, 2,
         "SummaryBand StatisticsBand NewPage AmpliBand FreqBand NewPage MatrixBand NewPage Size/2 "
         "Ampli +50 Freq +50 Accu +50 MaxAmpli"},
        {"wind chart follows project data", false, windAndProject, 1, 0.5, 0, "SummaryBand Size/2 Wind +50"},
        {"wind chart without sensor", false, windAndProject, 0, 0.5, 0, "SummaryBand Size/2"},
        {"no factor: no conductor, no lifetime", false, conductorLifetimeAmpli, 1, -1, 3, "NewPage Size/2 Ampli +50"},
        {"conductor without layers", false, conductor, 1, 0.5, 0, "ConductorDataHeader ConductorDataBand"},
        {"setup without wind sensor", false, setup, 0, 0.5, 0, "NewPage AmpliBand FreqBand"},
        {"charts only", false, chartsOnly, 1, 0.5, 0, "Size/2 Freq +50 MaxAmpli"},
        {"bundle: all on", true, all, 1, 1.15, 2,
         "SummaryBand StatisticsBand ConductorDataBand NewPage AmpliBand FreqBand NewPage MatrixBand NewPage "
         "Size/2 Ampli +50 Freq +50 Wind +50 MaxAmpli"},
        {"bundle: no bundle data", true, conductor, 1, -1, 0, ""},
        {"bundle: wind chart starts the page", true, windAndProject, 0, 1.15, 0, "SummaryBand NewPage Size/2 Wind +50"},
        {"bundle: lifetime and accumulated cycles ignored", true, lifetimeAccu, 1, 1.15, 0, ""},
        {"imported matrix: its entries after the statistics", false, all, 0, -1, 0,
         "SummaryBand StatisticsBand MatrixEntriesBand NewPage AmpliBand FreqBand NewPage MatrixBand NewPage Size/2 "
         "Ampli +50 Freq +50 Accu +50 MaxAmpli",
         28811},
        {"bundle: imported matrix", true, conductor, 1, 1.15, 0, "ConductorDataBand", 28811},
    };
    for (const auto& c : cases) {
        TRecorderSetup s;
        // Only 0 and 1 are used; 0 drops every wind band and chart from the expected plans.
        s.WindSensor = std::uint8_t(c.windSensor);
        TMatrixData x;
        // FACTOR and F0 both get the case's factor, so one column serves both variants. The value
        // -1 is the "no factor" case and removes the conductor data, layer and lifetime bands from
        // the expected plans.
        x.FACTOR = c.factor;
        x.F0 = c.factor;
        // A nonzero count puts MatrixEntriesBand right after StatisticsBand in the older program's
        // plan.
        x.NoOfEntries = c.entries;
        const TVariant& variant = c.ql2 ? OrmalixQL2Variant() : OrmalixVariant();
        // The case name goes into the failure message, so a mismatch says which row of the table
        // failed.
        EXPECT_EQ(Text(MatrixReportPlan(variant, c.flags, s, x, c.layers)), c.plan) << c.what;
    }
}

TEST(ReportPlan, ChartReportForEachWindow)
{
    // The defaults describe a window on its first tab, without wind, unzoomed, with one page that
    // is also the current one.
    auto window = [](TChartWindowKind kind, bool wind = false, int tab = 0, int pages = 1, int current = 1,
                     bool zoomed = false) {
        TChartWindowState w;
        w.Kind = kind;
        w.WindSensor = wind;
        w.ActivePageIndex = tab;
        w.PageCount = pages;
        w.CurrentPage = current;
        w.Zoomed = zoomed;
        return w;
    };
    // Slow time history windows print the chart of their active tab. Tab 1 gives Slow2 over all
    // five pages and then Restore:3 to return to the page on screen. Zoomed on tab 2 it gives
    // Slow3 as one chart. The zoomed bundle window on tab 0 still expects all three pages. An
    // empty plan means the window kind gives no report.
    const struct {
        const char* what;
        bool ql2;
        TChartWindowState window;
        const char* plan;
    } cases[] = {
        {"time history", false, window(TChartWindowKind::TimeHist), "Size TimeHist Spectrum"},
        {"bundle time history", true, window(TChartWindowKind::TimeHist), "Size TimeHist"},
        {"matrix with wind", false, window(TChartWindowKind::Matrix, true), "Size Ampli Freq Wind Accu MaxAmpli"},
        {"matrix without wind", false, window(TChartWindowKind::Matrix, false), "Size Ampli Freq Accu MaxAmpli"},
        {"bundle matrix", true, window(TChartWindowKind::Matrix, true), "Size Ampli Freq MaxAmpli"},
        {"wind/temperature page 3 of 5", false, window(TChartWindowKind::SlowTimeHist, false, 1, 5, 3),
         "Size Slow2:1-5 Restore:3"},
        {"wind/temperature zoomed", false, window(TChartWindowKind::SlowTimeHist, false, 2, 5, 3, true),
         "Size Slow3 Restore:3"},
        {"bundle wind/temperature zoomed", true, window(TChartWindowKind::SlowTimeHist, false, 0, 3, 2, true),
         "Size Slow1:1-3 Restore:2"},
        {"other window", false, window(TChartWindowKind::Other), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(ChartReportPlan(c.ql2 ? OrmalixQL2Variant() : OrmalixVariant(), c.window)), c.plan) << c.what;
}

TEST(ReportPlan, FlagsKeepTheOrderOfTheSettingsKeys)
{
    // The array index is the position of the settings key; the round trip through ToArray checks
    // all eleven positions.
    std::array<bool, 11> keys{};
    keys[2] = true;   // ShowWindChart
    keys[10] = true;  // ShowLifetime
    const TReportFlags f = TReportFlags::FromArray(keys);
    EXPECT_TRUE(f.ShowWindChart);
    EXPECT_TRUE(f.ShowLifetime);
    // The nine other flags must stay false, so neither set key lands on a second flag.
    EXPECT_FALSE(f.ShowAmpliChart || f.ShowFreqChart || f.ShowAccuChart || f.ShowMaxAmpliChart || f.ShowProjectData ||
                 f.ShowStatistics || f.ShowConductorData || f.ShowSetup || f.ShowMatrix);
    EXPECT_EQ(f.ToArray(), keys);
}

}  // namespace
