// Paging and drawing a year of wind/temperature entries, printing a history of 35,040 pages, and the
// spectrum of one time history. Goals: one page drawn well below 50 ms; opening and paging a year, at
// the recorder's shortest interval (1 s) as at 900 s, in a few megabytes (counter peak_MB, the growth
// of the resident set); the print of 35,040 pages, its preview and a printed range in a few megabytes
// too, as for a history of a few pages (each page is made when it is shown or printed).
#include "peak_memory.h"
#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"
#include "project/charts/frm_child_slow_time_hist.h"
#include "project/charts/frm_child_time_hist.h"
#include "project/charts/slow_time_hist_paging.h"
#include "project/charts/time_hist_calc.h"
#include "project/report/report_events.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Setup with an interval of 900 s (35,040 entries are one year) or any other whole number of seconds.
TRecorderSetup SlowSetup(int IntervalSeconds = 900)
{
    TRecorderSetup s;
    s.SerialNumber = "40117";
    s.CycleTimeBase = 1;
    s.CycleCount = std::uint16_t(IntervalSeconds);
    s.WindSensor = 1;
    s.SlowChannel = 5;
    s.SlowName = "Conductor";
    return s;
}

TSlowTimeHists YearOfEntries()
{
    TSlowTimeHists entries;
    entries.reserve(MaxSlowTimeHists);
    const double start = 45000 + 10 / 24.0;
    for (int i = 0; i < MaxSlowTimeHists; ++i) {
        if (i % 5000 > 4900)
            continue;  // a few outages
        TSlowTimeHist e;
        e.DateTime = start + i / 96.0;
        const double cycle = std::sin(2 * std::numbers::pi * i / 96.0);
        const unsigned wind = unsigned(std::lround(300 + 200 * cycle));
        e.ThirdAndWind = std::uint16_t(((wind >> 8) << 12) | unsigned(400 + 100 * cycle));
        e.WindLow = std::uint8_t(wind & 0xFF);
        e.Temperature = std::int8_t(std::lround(10 + 8 * cycle));
        entries.push_back(e);
    }
    return entries;
}

TTimeHistData Recording()
{
    TTimeHistData data;
    for (int i = 0; i < TimeHistSampleCount; ++i)
        data.Samples[i] = std::uint16_t(std::lround(416 + 200 * std::sin(2 * std::numbers::pi * 24.3 * i / 512)));
    data.DateTime = 45000.5;
    return data;
}

void BM_FillChartsYearByWeek(benchmark::State& State)
{
    const TRecorderSetup setup = SlowSetup();
    const TSlowTimeHists entries = YearOfEntries();
    for (auto _ : State)
        benchmark::DoNotOptimize(FillSlowHistCharts(setup, entries, TPageRange::Week));
}
BENCHMARK(BM_FillChartsYearByWeek)->Unit(benchmark::kMillisecond);

// Opening the window on a year of quarter-hour entries and turning every day page and then every week
// page, at a setup interval of 900 s and of 1 s (86,400 and 604,800 slots a page).
void BM_OpenAndPageYear(benchmark::State& State)
{
    const TRecorderSetup setup = SlowSetup(int(State.range(0)));
    const TSlowTimeHists entries = YearOfEntries();
    double peak = 0;
    int pages = 0;
    for (auto _ : State) {
        const TPeakMemory memory;
        {
            TfrmChildSlowTimeHist window(setup, entries, 1);
            window.resize(1000, 620);
            QCustomPlot* plot = window.Chart(1);
            window.PageControl()->setCurrentIndex(1);
            for (TPageRange range : {TPageRange::Day, TPageRange::Week}) {
                window.SetRange(range);
                pages = window.PageCount(1);
                for (int page = 1; page <= pages; ++page)
                    window.SetPage(1, page);
                plot->replot(QCustomPlot::rpImmediateRefresh);
            }
        }
        peak = std::max(peak, memory.Megabytes());
    }
    State.counters["peak_MB"] = peak;
    State.counters["week_pages"] = pages;
}
BENCHMARK(BM_OpenAndPageYear)->Arg(900)->Arg(1)->Unit(benchmark::kMillisecond);

// Turning to the next week page of the year and drawing it on screen.
void BM_DrawWeekPage(benchmark::State& State)
{
    TfrmChildSlowTimeHist window(SlowSetup(int(State.range(0))), YearOfEntries(), 1);
    window.resize(1000, 620);
    window.show();
    window.SetRange(TPageRange::Week);
    QCustomPlot* plot = window.Chart(1);
    window.PageControl()->setCurrentIndex(1);
    const int pages = window.PageCount(1);
    int page = 1;
    for (auto _ : State) {
        page = page % pages + 1;
        window.SetPage(1, page);
        plot->replot(QCustomPlot::rpImmediateRefresh);
    }
    State.counters["pages"] = pages;
}
BENCHMARK(BM_DrawWeekPage)->Arg(900)->Arg(1)->Unit(benchmark::kMillisecond);

// A week page as a report picture on an A4 page at 300 dpi.
void BM_PrintWeekPage(benchmark::State& State)
{
    TfrmChildSlowTimeHist window(SlowSetup(), YearOfEntries(), 1);
    window.SetRange(TPageRange::Week);
    window.PageControl()->setCurrentIndex(1);
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    int index = 0;
    for (auto _ : State) {
        page.fill(Qt::white);
        QPainter painter(&page);
        window.DrawReportPicture(index++ % window.ReportPictureCount(), painter, QRectF(100, 100, 2280, 1600));
    }
}
BENCHMARK(BM_PrintWeekPage)->Unit(benchmark::kMillisecond);

// 35,040 entries a day apart at the 1 s interval: one entry a day page, 35,040 pages (dates from
// 1927 to 2022).
TSlowTimeHists DailyEntries()
{
    TSlowTimeHists entries;
    for (int i = 0; i < MaxSlowTimeHists; ++i) {
        TSlowTimeHist e;
        e.DateTime = 10000.5 + i;
        e.Temperature = std::int8_t(i % 30);
        entries.push_back(e);
    }
    return entries;
}

// "Print" of the wind/temperature window: the chart report of all its pages, its preview on the first
// and the last page, and ten pages printed to a PDF file.
void BM_PrintEveryPageOfAHistory(benchmark::State& State)
{
    const TSlowTimeHists entries = State.range(0) == 1 ? DailyEntries() : YearOfEntries();
    TfrmChildSlowTimeHist window(SlowSetup(int(State.range(0))), entries, 1);
    window.resize(1000, 620);
    window.SetRange(TPageRange::Day);
    window.PageControl()->setCurrentIndex(1);
    TReportTemplate chartTemplate;
    QString error;
    const QString templateFile = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../templates/frReport2.fr3");
    if (!LoadReportTemplate(templateFile, chartTemplate, error)) {
        State.SkipWithError(error.toStdString().c_str());
        return;
    }
    TChartWindowState state;
    state.Kind = TChartWindowKind::SlowTimeHist;
    state.ActivePageIndex = 1;
    state.PageCount = window.PageCount(1);
    state.CurrentPage = window.Page(1);
    const TChartPainter paint = [&window](TReportChart, int Page, QPaintDevice& Device, const QSizeF& Size) {
        QPainter painter(&Device);
        window.DrawReportPicture(Page - 1, painter, QRectF(QPointF(0, 0), Size));
    };
    QTemporaryDir folder;
    double peak = 0;
    int pages = 0;
    for (auto _ : State) {
        const TPeakMemory memory;
        {
            TPreparedReport report;
            if (!PrepareChartReport(chartTemplate, OrmalixVariant(), state, TMatrixReportData(), paint, nullptr,
                                    report, error)) {
                State.SkipWithError(error.toStdString().c_str());
                return;
            }
            pages = report.PageCount();
            QPrinter printer;
            std::unique_ptr<TReportPreview> preview(CreateReportPreview(report, printer, QString(), nullptr));
            preview->show();
            preview->grab();
            preview->SetCurrentPage(pages);
            preview->grab();
            QPrinter pdf;
            SetUpReportPrinter(report, pdf);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(folder.filePath("range.pdf"));
            pdf.setPrintRange(QPrinter::PageRange);
            pdf.setFromTo(pages / 2, pages / 2 + 9);
            if (!PrintReport(report, pdf)) {
                State.SkipWithError("the page range could not be printed");
                return;
            }
        }
        peak = std::max(peak, memory.Megabytes());
    }
    State.counters["pages"] = pages;
    State.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PrintEveryPageOfAHistory)->Arg(1)->Arg(900)->Unit(benchmark::kMillisecond);

void BM_Spectrum(benchmark::State& State)
{
    TRecorderSetup setup;
    setup.TimeHistoryDuration = 4;
    const TTimeHistCurve curve = CalcTimeHistCurve(setup, Recording());
    for (auto _ : State)
        benchmark::DoNotOptimize(CalcSpectrum(curve.Amplitude, TimeHistSampleInterval(setup)));
}
BENCHMARK(BM_Spectrum)->Unit(benchmark::kMicrosecond);

// Opening a time-history window: curve, spectrum and both charts drawn.
void BM_OpenTimeHistWindow(benchmark::State& State)
{
    TRecorderSetup setup;
    setup.TimeHistoryDuration = 4;
    setup.SerialNumber = "40117";
    const TTimeHistData data = Recording();
    for (auto _ : State) {
        TfrmChildTimeHist window(setup, data, 1);
        window.resize(900, 600);
        window.VibrationChart()->replot(QCustomPlot::rpImmediateRefresh);
        window.SpectrumChart()->replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_OpenTimeHistWindow)->Unit(benchmark::kMillisecond);

}  // namespace
