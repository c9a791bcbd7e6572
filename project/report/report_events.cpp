/*
 * Builds printable reports for a project's matrix data and for a chart window. Each report is
 * first turned into a plan, a flat list of steps chosen from the variant, the user's flags and the
 * data: bands to show, page breaks, picture sizing, charts, gaps and a final page restore. RunPlan
 * then plays the plan into a TReportBuilder over a loaded template, while callbacks supply the
 * template's data-set fields, variables and cross-table cells. BuildMatrixReport and
 * BuildChartReport load the template, refuse one that lacks an object the plan may name, and show
 * any fault to the user. SaveReportPdf exports the prepared report, and ReportPdfFileName proposes
 * its file name.
 */
#include "project/report/report_events.h"

#include "platform/report/report_output.h"
#include "platform/report/report_text.h"
#include "records/code_page_text.h"
#include "records/date_time_text.h"
#include "records/shown_bytes.h"
#include "records/shown_text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <qcustomplot.h>
#include <QPicture>

#include <algorithm>
#include <cmath>

// Index k goes to the k-th member in the aggregate's declaration order. ToArray must list the
// members in that same order, so that storing the flags and reading them back keeps every flag in
// its place.
TReportFlags TReportFlags::FromArray(const std::array<bool, 11>& F)
{
    return {F[0], F[1], F[2], F[3], F[4], F[5], F[6], F[7], F[8], F[9], F[10]};
}

std::array<bool, 11> TReportFlags::ToArray() const
{
    return {ShowAmpliChart, ShowFreqChart, ShowWindChart, ShowAccuChart, ShowMaxAmpliChart, ShowProjectData,
            ShowStatistics, ShowConductorData, ShowSetup, ShowMatrix, ShowLifetime};
}

namespace {

// Only Band and Row are set. Row stays -1 except on the layer bands, where RunPlan hands it to the
// layer data set while the band prints.
TReportStep Band(const QString& Name, int Row = -1)
{
    TReportStep step;
    step.Band = Name;
    step.Row = Row;
    return step;
}

TReportStep Step(TReportStepKind Kind)
{
    TReportStep step;
    step.Kind = Kind;
    return step;
}

TReportStep ChartStep(TReportChart Chart, int Page = 0)
{
    TReportStep step;
    step.Kind = TReportStepKind::Chart;
    step.Chart = Chart;
    step.Page = Page;
    return step;
}

TReportStep MoveDown(double Amount)
{
    TReportStep step;
    step.Kind = TReportStepKind::MoveDown;
    step.Amount = Amount;
    return step;
}

constexpr double ChartGap = 50;  // between two charts on a page

}  // namespace

// The plan keeps a fixed order: the data bands, then the setup on a new page, then the matrix on a
// new page, then the charts. Example (not QL2): with ShowConductorData, FACTOR 1.2 and LayerCount
// 2, the plan gets ConductorDataHeader, LayerDataHeader, LayerDataBand rows 0 and 1, then
// ConductorDataBand.
TReportPlan MatrixReportPlan(const TVariant& Variant, const TReportFlags& F, const TRecorderSetup& Setup,
                             const TMatrixData& Matrix, int LayerCount)
{
    TReportPlan plan;
    const bool bundle = Variant.IsQL2();
    if (F.ShowProjectData)
        plan.push_back(Band("SummaryBand"));
    if (F.ShowStatistics) {
        plan.push_back(Band("StatisticsBand"));
        // Only the older program's files count the entries; a download says 0, which is no count.
        if (Matrix.NoOfEntries > 0)
            plan.push_back(Band("MatrixEntriesBand"));
    }
    // The QL2 variant prints a single conductor band, and only when F0 is above 0. The other
    // variant needs FACTOR above 0 both for its conductor bands and for the lifetime band.
    if (bundle) {
        if (F.ShowConductorData && Matrix.F0 > 0)
            plan.push_back(Band("ConductorDataBand"));
    } else {
        if (F.ShowConductorData && Matrix.FACTOR > 0) {
            plan.push_back(Band("ConductorDataHeader"));
            if (LayerCount > 0)
                plan.push_back(Band("LayerDataHeader"));
            // One LayerDataBand step per layer row; with LayerCount 0 the loop adds none, and the
            // layer header is skipped too.
            for (int row = 0; row < LayerCount; ++row)
                plan.push_back(Band("LayerDataBand", row));
            plan.push_back(Band("ConductorDataBand"));
        }
        if (F.ShowLifetime && Matrix.FACTOR > 0)
            plan.push_back(Band("LifetimeBand"));
    }
    if (F.ShowSetup) {
        // The setup bands always start a page of their own. The wind band is added only outside
        // QL2 and only when a wind sensor is set.
        plan.push_back(Step(TReportStepKind::NewPage));
        plan.push_back(Band("AmpliBand"));
        plan.push_back(Band("FreqBand"));
        if (!bundle && Setup.WindSensor != 0)
            plan.push_back(Band("WindBand"));
    }
    if (F.ShowMatrix) {
        plan.push_back(Step(TReportStepKind::NewPage));
        plan.push_back(Band("MatrixBand"));
    }

    // The charts each program offers, in print order; the wind chart needs a wind sensor in ORMALIX.
    struct TChoice {
        bool chosen;
        TReportChart chart;
        bool printable;
    };
    // chosen is the user's flag and printable is whether this setup can draw the chart. A wind
    // chart that is chosen without a sensor still makes the picture be sized below, but it is not
    // printed.
    std::vector<TChoice> charts;
    if (bundle)
        charts = {{F.ShowAmpliChart, TReportChart::AmpliClassChart, true},
                  {F.ShowFreqChart, TReportChart::FreqClassChart, true},
                  {F.ShowWindChart, TReportChart::WindClassChart, true},
                  {F.ShowMaxAmpliChart, TReportChart::MaxAmpliChart, true}};
    else
        charts = {{F.ShowAmpliChart, TReportChart::AmpliClassChart, true},
                  {F.ShowFreqChart, TReportChart::FreqClassChart, true},
                  {F.ShowWindChart, TReportChart::WindClassChart, Setup.WindSensor != 0},
                  {F.ShowAccuChart, TReportChart::AccuAmplChart, true},
                  {F.ShowMaxAmpliChart, TReportChart::MaxAmpliChart, true}};
    // ORMALIX lets the wind chart follow the data on their page; the second build does not.
    const bool chartsStartPage = bundle
        ? (F.ShowAmpliChart || F.ShowFreqChart || F.ShowWindChart || F.ShowMaxAmpliChart)
        : (F.ShowAmpliChart || F.ShowFreqChart || F.ShowAccuChart || F.ShowMaxAmpliChart);
    const bool dataShown = F.ShowProjectData || F.ShowStatistics || F.ShowConductorData ||
                           (!bundle && F.ShowLifetime);
    // Example (not QL2): with ShowProjectData and only ShowWindChart, with a sensor, no page break
    // is added, so the wind chart prints right under the summary.
    if (chartsStartPage && dataShown)
        plan.push_back(Step(TReportStepKind::NewPage));
    // The picture is sized once, before the first chart, to half the page below the header, so
    // that two charts fit on each page.
    if (std::any_of(charts.begin(), charts.end(), [](const TChoice& c) { return c.chosen; }))
        plan.push_back(Step(TReportStepKind::SizeHalfPagePicture));
    for (const auto& choice : charts) {
        if (!choice.chosen || !choice.printable)
            continue;
        plan.push_back(ChartStep(choice.chart));
        // MaxAmpliChart comes last in both lists, so no gap is left after the final chart.
        if (choice.chart != TReportChart::MaxAmpliChart)
            plan.push_back(MoveDown(ChartGap));
    }
    return plan;
}

// Each window kind prints full-page charts. TimeHist adds the spectrum outside QL2, and Matrix
// prints every class chart its variant offers. Other gives an empty plan, so nothing is printed.
TReportPlan ChartReportPlan(const TVariant& Variant, const TChartWindowState& Window)
{
    TReportPlan plan;
    const bool bundle = Variant.IsQL2();
    switch (Window.Kind) {
    case TChartWindowKind::Other:
        return plan;
    case TChartWindowKind::TimeHist:
        plan.push_back(Step(TReportStepKind::SizeFullPagePicture));
        plan.push_back(ChartStep(TReportChart::TimeHistChart));
        if (!bundle)
            plan.push_back(ChartStep(TReportChart::SpectrumChart));
        return plan;
    case TChartWindowKind::Matrix:
        plan.push_back(Step(TReportStepKind::SizeFullPagePicture));
        plan.push_back(ChartStep(TReportChart::AmpliClassChart));
        plan.push_back(ChartStep(TReportChart::FreqClassChart));
        if (!bundle && Window.WindSensor)
            plan.push_back(ChartStep(TReportChart::WindClassChart));
        if (!bundle)
            plan.push_back(ChartStep(TReportChart::AccuAmplChart));
        plan.push_back(ChartStep(TReportChart::MaxAmpliChart));
        return plan;
    case TChartWindowKind::SlowTimeHist: {
        plan.push_back(Step(TReportStepKind::SizeFullPagePicture));
        const TReportChart charts[] = {TReportChart::WindChart, TReportChart::TemperatureChart, TReportChart::SlowChannelChart};
        // The clamp keeps an out-of-range tab index inside the table: 5 picks SlowChannelChart and
        // -1 picks WindChart.
        const TReportChart chart = charts[std::clamp(Window.ActivePageIndex, 0, 2)];
        // A zoomed window outside QL2 prints only its current view, as page 0. Otherwise every
        // page from 1 to PageCount is printed, and a count of 0 still prints one page.
        if (Window.Zoomed && !bundle) {
            plan.push_back(ChartStep(chart, 0));
        } else {
            TReportStep pages = ChartStep(chart, std::max(1, Window.PageCount));
            pages.Kind = TReportStepKind::ChartPages;
            plan.push_back(pages);
        }
        // The plan ends by handing the chart and the window's current page (at least 1) to the
        // restorer, so the window can be set back to the page it showed before the report walked
        // its pages.
        TReportStep restore = ChartStep(chart, std::max(1, Window.CurrentPage));
        restore.Kind = TReportStepKind::RestoreChartPage;
        plan.push_back(restore);
        return plan;
    }
    }
    return plan;
}

// Template variable names are matched without regard to case. A name that is unknown, or that does
// not belong to this variant, gives nothing; PrepareMatrixReport turns that into an invalid
// QVariant.
std::optional<QString> MatrixReportVariable(const QString& Name, const TVariant& Variant, const TRecorderSetup& Setup,
                                            const TMatrixData& Matrix, const QLocale& Locale)
{
    const bool bundle = Variant.IsQL2();
    auto is = [&](const char* name) { return Name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0; };
    auto number = [&](double value, const char* pattern) { return FormatNumber(value, QLatin1StringView(pattern), Locale); };

    if (is("hyst"))
        return number(Setup.Hysteresis, "0");
    // The product is taken in unsigned arithmetic: a base of 10 and a count of 6 give "60".
    if (is("CycleTime"))
        return QString::number(unsigned(Setup.CycleTimeBase) * unsigned(Setup.CycleCount));
    if (is("Duration"))
        return QString::number(Setup.Duration);
    if (is("TimeHistoryDuration"))
        return QString::number(Setup.TimeHistoryDuration);
    if (is("TimeHistHyst"))
        return number(Setup.TimeHistHyst, "0");
    // Channel 4 prints the bridge unit stored in the setup, converted from the code page. Any
    // other channel prints the variant's fixed length unit.
    if (is("FastUnit"))
        return Setup.FastChannel == 4 ? FromCodePage(Setup.BridgeUnit.str())
                                  : (bundle ? QStringLiteral("mm") : QStringLiteral("µm"));
    if (is("NoOfMess"))
        return QString::number(Matrix.NoOfMess);
    if (is("NoOfEntries"))
        return QString::number(Matrix.NoOfEntries);
    if (is("FirstMeas"))
        return DateTimeTextOmittingMidnight(Matrix.FirstMeas, Locale);
    if (is("LastMeas"))
        return DateTimeTextOmittingMidnight(Matrix.LastMeas, Locale);
    if (is("TotalDuration"))
        return number(Matrix.TotalDuration, "0.000");
    if (is("YearFactor"))
        return number(Matrix.YearFactor, "0.000");
    // Printed in millions: 2500000 cycles give "2.5".
    if (is("NumOfCycles"))
        return number(Matrix.NumOfCycles / 1000000.0, "0.0");
    // The vibration time as a share of 8760: 438 gives "5.0".
    if (is("VibrationTimePerCent"))
        return number(Matrix.VibrationTime * 100 / 8760, "0.0");
    if (is("VibrationTime"))
        return number(Matrix.VibrationTime, "0.0");
    if (is("Flaeche"))
        return number(Matrix.AREA, "0.00");
    if (is("EI"))
        return number(Matrix.EI, "0.000000E+00");
    if (is("Factor"))
        return number(Matrix.FACTOR, "0.00");
    // Outside QL2, a value of 100 or more prints as the text "above 100"; QL2 prints the number
    // itself, with no decimals.
    if (is("Leben")) {
        if (!bundle && Matrix.Leben >= 100)
            return QStringLiteral("above 100");
        return number(Matrix.Leben, "0");
    }
    // The lower bounds of the first classes are printed with the digits they have, so that "classes
    // above 0.5 Hz" is what the recorder counts from and not a rounded neighbour.
    if (is("MinFreq"))
        return number(Setup.MinFreq, "0.###");
    if (!bundle && is("MinWind"))
        return number(Setup.MinWind, "0.0##");
    if (is("MinAmpli"))
        return number(Setup.MinAmpli, "0.###");
    if (is("NAmpli"))
        return QString::number(Setup.NAmpli);
    if (is("NFreq"))
        return QString::number(Setup.NFreq);
    if (!bundle && is("NWind"))
        return QString::number(Setup.NWind);
    // QL2 only; f2 is twice F0. F0 = 12.5 gives "12.50" and "25.00".
    if (bundle && is("f1"))
        return number(Matrix.F0, "0.00");
    if (bundle && is("f2"))
        return number(2 * Matrix.F0, "0.00");
    return std::nullopt;
}

namespace {

// Class bounds in blocks of eight: row "1-8", "9-16", ..., column "1".."8".
template <typename TCell>
std::vector<TCrossValue> BoundBlocks(int Count, TCell Cell)
{
    std::vector<TCrossValue> values;
    for (int first = 0; first < Count; first += 8) {
        const int last = std::min(first + 7, Count - 1);
        const QString row = QStringLiteral("%1-%2").arg(first + 1).arg(last + 1);
        for (int k = first; k <= last; ++k)
            values.push_back({row, QString::number(k - first + 1), Cell(k)});
    }
    return values;
}

}  // namespace

// Cross1 gives one row per frequency class and one column per amplitude class. Each cell is
// Counts[i][j], with i the amplitude class and j the frequency class. Cross4 exists only outside
// QL2, and any other name gives no values.
std::vector<TCrossValue> MatrixReportCrossValues(const QString& CrossName, const TVariant& Variant,
                                                 const TRecorderSetup& S, const TMatrixData& X, const QLocale& Locale)
{
    const bool bundle = Variant.IsQL2();
    if (CrossName == u"Cross1") {
        std::vector<TCrossValue> values;
        for (int j = 0; j < S.FreqClassCount(); ++j) {
            // Frequency row labels keep one decimal in QL2 and none in the other variant;
            // amplitude labels never have decimals.
            const QString row = FormatNumber(S.FreqBounds[j], bundle ? QStringLiteral("0.0") : QStringLiteral("0"), Locale);
            for (int i = 0; i < S.AmpliClassCount(); ++i)
                values.push_back({row, FormatNumber(S.AmpliBounds[i], QStringLiteral("0"), Locale),
                                  QVariant(qulonglong(X.Counts[i][j]))});
        }
        return values;
    }
    if (CrossName == u"Cross2")
        return BoundBlocks(S.AmpliClassCount(), [&](int k) { return QVariant(S.AmpliBounds[k]); });
    if (CrossName == u"Cross3")
        return BoundBlocks(S.FreqClassCount(), [&](int k) {
            // QL2 hands the frequency bound over as a number, for the template to format; the
            // other variant hands over text without decimals.
            return bundle ? QVariant(S.FreqBounds[k]) : QVariant(FormatNumber(S.FreqBounds[k], QStringLiteral("0"), Locale));
        });
    if (CrossName == u"Cross4" && !bundle)
        return BoundBlocks(S.WindClassCount(),
                           [&](int k) { return QVariant(FormatNumber(S.WindBounds[k], QStringLiteral("0.0"), Locale)); });
    return {};
}

// Only Cross1 cells that hold a count are styled. A zero count gets grey text and keeps its fill,
// while every other count gets a fill between the light and the dark blue.
void FormatMatrixReportCell(TCrossCell& Cell)
{
    if (Cell.CrossName != u"Cross1" || !Cell.Value.isValid())
        return;
    const qulonglong count = Cell.Value.toULongLong();
    if (count == 0) {
        Cell.Color = QColor(0xa8, 0xa8, 0xa8);
        return;
    }
    // One shade step per decade of counts, up to a million.
    const double t = std::min(1.0, std::log10(double(count) + 1) / 6.0);
    const QColor light(0xee, 0xf3, 0xfa), dark(0x8c, 0xb4, 0xe1);
    Cell.Fill = QColor::fromRgbF(float(light.redF() + t * (dark.redF() - light.redF())),
                                 float(light.greenF() + t * (dark.greenF() - light.greenF())),
                                 float(light.blueF() + t * (dark.blueF() - light.blueF())));
}

namespace {

// Names the given objects that the template lacks. Picture1 is also named when it exists but does
// not sit on GraphicsBand or is not a picture. It is never named twice.
QStringList Missing(const TReportTemplate& Template, const QStringList& Names)
{
    QStringList missing;
    for (const auto& name : Names)
        if (!Template.HasObject(name))
            missing << name;
    // The chart picture must sit on the band that shows it.
    const TReportBand* graphics = Template.FindBand(QStringLiteral("GraphicsBand"));
    const TReportObject* picture = Template.FindObject(QStringLiteral("Picture1"));
    if (graphics && picture && !missing.contains(QStringLiteral("Picture1"))) {
        // Matching is by address, so this holds only when FindObject returns the very object
        // stored in the band's Objects list.
        const bool onBand = std::any_of(graphics->Objects.begin(), graphics->Objects.end(),
                                        [&](const TReportObject& o) { return &o == picture; });
        if (!onBand || picture->Kind != TObjectKind::Picture)
            missing << QStringLiteral("Picture1");
    }
    return missing;
}

}  // namespace

// Both lists name the bands and the picture that the plans and cross callbacks of that variant may
// use. Only the variant other than QL2 also checks the four cross tables.
QStringList MissingMatrixReportObjects(const TReportTemplate& Template, const TVariant& Variant)
{
    if (Variant.IsQL2())
        return Missing(Template, {"PageHeader1", "SummaryBand", "StatisticsBand", "GraphicsBand", "ConductorDataBand",
                                  "AmpliBand", "FreqBand", "MatrixBand", "Picture1"});
    return Missing(Template, {"PageHeader1", "SummaryBand", "StatisticsBand", "ConductorDataHeader", "LayerDataHeader",
                              "LayerDataBand", "ConductorDataBand", "LifetimeBand", "AmpliBand", "FreqBand",
                              "WindBand", "MatrixBand", "GraphicsBand", "Picture1", "Cross1", "Cross2", "Cross3",
                              "Cross4"});
}

QStringList MissingChartReportObjects(const TReportTemplate& Template)
{
    return Missing(Template, {"GraphicsBand", "Picture1"});
}

// The plot is rendered through the painter at the requested size, rounded to whole pixels.
void DrawPlotForReport(QCustomPlot& Plot, QPaintDevice& Device, const QSizeF& Size)
{
    QCPPainter painter(&Device);
    Plot.toPainter(&painter, qRound(Size.width()), qRound(Size.height()));
}

namespace {

// A chart drawn when its report page is: recorded as a vector picture, since the painter opens the
// device it is given.
void DrawReportChart(const TChartPainter& PaintChart, TReportChart Chart, int Page, QPainter& Painter,
                     const QRectF& Rect)
{
    // Without a chart painter the picture stays empty, and the band still prints.
    if (!PaintChart)
        return;
    QPicture recorded;
    PaintChart(Chart, Page, recorded, Rect.size());
    Painter.drawPicture(Rect.topLeft(), recorded);
}

// LayerRow is the same int that the field callback reads. It holds the step's row only while a
// band is shown, and is -1 again afterwards, so fields outside the layer band read layer row 0.
void RunPlan(TReportBuilder& Builder, const TReportPlan& Plan, const TChartPainter& PaintChart,
             const TChartPageRestorer& RestorePage, int& LayerRow)
{
    const QString picture = QStringLiteral("Picture1");
    const QString graphics = QStringLiteral("GraphicsBand");
    // The picture keeps 80 units of margin across the page width, and the graphics band takes the
    // picture's height.
    auto sizePicture = [&](double Height) {
        Builder.SetObjectSize(picture, QSizeF(Builder.PageWidth() - 80, Height));
        Builder.SetBandHeight(graphics, Height);
    };
    for (const auto& step : Plan) {
        switch (step.Kind) {
        case TReportStepKind::ShowBand:
            LayerRow = step.Row;
            Builder.ShowBand(step.Band);
            LayerRow = -1;
            break;
        case TReportStepKind::NewPage:
            Builder.NewPage();
            break;
        case TReportStepKind::SizeHalfPagePicture:
            // Example: a page height of 1000 with a 60-high header gives (1000 - 60) / 2 - 100 =
            // 370.
            sizePicture((Builder.PageHeight() - Builder.BandHeight(QStringLiteral("PageHeader1"))) / 2 - 100);
            break;
        case TReportStepKind::SizeFullPagePicture:
            sizePicture(Builder.PageHeight() - 150);
            break;
        case TReportStepKind::Chart:
            // The callback holds its own copies of the painter, the chart and the page, so each
            // step draws its own chart whenever the builder draws that page.
            Builder.SetPicture(picture, [PaintChart, chart = step.Chart, page = step.Page](QPainter& Painter,
                                                                                         const QRectF& Rect) {
                DrawReportChart(PaintChart, chart, page, Painter, Rect);
            });
            Builder.ShowBand(graphics);
            break;
        case TReportStepKind::ChartPages:
            Builder.ShowBandOnCopies(graphics, step.Page,
                                     [PaintChart, chart = step.Chart](QPainter& Painter, const QRectF& Rect, int Copy) {
                                         // Copies are counted from 0 and chart pages from 1, so
                                         // copy 0 draws page 1.
                                         DrawReportChart(PaintChart, chart, Copy + 1, Painter, Rect);
                                     });
            break;
        case TReportStepKind::MoveDown:
            Builder.MoveDown(step.Amount);
            break;
        case TReportStepKind::RestoreChartPage:
            // The matrix report passes no restorer, so this step does nothing there.
            if (RestorePage)
                RestorePage(step.Chart, step.Page);
            break;
        }
    }
}

// An exact key is tried first, then the first key in the map's order that matches without regard
// to case. A field that is not found gives an invalid QVariant, which counts as unresolved, while
// a null value prints as an empty string.
QVariant RowField(const QVariantMap& Row, const QString& Field)
{
    auto found = Row.constFind(Field);
    if (found == Row.constEnd())
        for (auto it = Row.constBegin(); it != Row.constEnd(); ++it)
            if (it.key().compare(Field, Qt::CaseInsensitive) == 0) {
                found = it;
                break;
            }
    if (found == Row.constEnd())
        return {};
    // An empty field prints empty; only unknown fields count as unresolved.
    return found->isNull() ? QVariant(QString()) : *found;
}

// The data sets of the templates over the caller's rows; LayerRow is the layer band's row.
TFieldCallback DataSetFields(const TMatrixReportData& Data, const int& LayerRow)
{
    return [&Data, &LayerRow](const QString& DataSet, const QString& Field) -> QVariant {
        if (DataSet == u"frxDBDataset1")
            return RowField(Data.Project, Field);
        if (DataSet == u"frxDBDataset2")
            return RowField(Data.Device, Field);
        if (DataSet == u"frxDBDataset3")
            return RowField(Data.MatrixRow, Field);
        if (DataSet == u"frxDBDataset4") {
            // Outside a layer band the layer data set reads row 0. A row past the last layer, or
            // an empty layer list, prints empty.
            const int row = LayerRow >= 0 ? LayerRow : 0;
            return row < int(Data.Layers.size()) ? RowField(Data.Layers[row], Field) : QVariant(QString());
        }
        return {};
    };
}

// On a fault, Error lists every missing name, separated by commas.
bool TemplateComplete(const QStringList& Missing, QString& Error)
{
    if (Missing.isEmpty())
        return true;
    Error = QStringLiteral("The report template lacks %1.").arg(Missing.join(QStringLiteral(", ")));
    return false;
}

}  // namespace

bool PrepareMatrixReport(const TReportTemplate& Template, const TVariant& Variant, const TReportFlags& Flags,
                         const TMatrixReportData& Data, const TChartPainter& PaintChart, TPreparedReport& Report,
                         QString& Error, const QLocale& Locale)
{
    // The template is checked before anything is built, so a faulty template leaves Report as it
    // was.
    if (!TemplateComplete(MissingMatrixReportObjects(Template, Variant), Error))
        return false;
    TReportBuilder builder(Template);
    int layerRow = -1;
    builder.SetFieldCallback(DataSetFields(Data, layerRow));
    // Variables come only from MatrixReportVariable. The chart report sets no variable or cross
    // callbacks.
    builder.SetVariableCallback([&](const QString& Name) -> QVariant {
        const auto value = MatrixReportVariable(Name, Variant, Data.Setup, Data.Matrix, Locale);
        return value ? QVariant(*value) : QVariant();
    });
    builder.SetCrossFillCallback([&](const QString& Name, std::vector<TCrossValue>& Values) {
        Values = MatrixReportCrossValues(Name, Variant, Data.Setup, Data.Matrix, Locale);
    });
    builder.SetCrossCellCallback(FormatMatrixReportCell);
    RunPlan(builder, MatrixReportPlan(Variant, Flags, Data.Setup, Data.Matrix, int(Data.Layers.size())), PaintChart,
            nullptr, layerRow);
    Report = builder.Finish();
    return true;
}

bool PrepareChartReport(const TReportTemplate& Template, const TVariant& Variant, const TChartWindowState& Window,
                        const TMatrixReportData& Data, const TChartPainter& PaintChart,
                        const TChartPageRestorer& RestorePage, TPreparedReport& Report, QString& Error)
{
    if (!TemplateComplete(MissingChartReportObjects(Template), Error))
        return false;
    TReportBuilder builder(Template);
    int layerRow = -1;
    builder.SetFieldCallback(DataSetFields(Data, layerRow));
    RunPlan(builder, ChartReportPlan(Variant, Window), PaintChart, RestorePage, layerRow);
    Report = builder.Finish();
    return true;
}

// A Report of 2 picks the second template; any other value picks the first. The file is looked for
// in the program's folder.
QString ReportTemplatePath(const TVariant& Variant, int Report)
{
    const std::string& name = Report == 2 ? Variant.ReportTemplate2 : Variant.ReportTemplate1;
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromStdString(name);
}

namespace {

const QString ReportTitle = QStringLiteral("Report");

// Loads the template and fills it; the fault goes to the user.
template <typename TPrepare>
std::optional<TPreparedReport> BuildReport(TUserPrompts& Prompts, const QString& TemplateFile, TPrepare Prepare)
{
    TReportTemplate tmpl;
    TPreparedReport report;
    QString error;
    if (!LoadReportTemplate(TemplateFile, tmpl, error) || !Prepare(tmpl, report, error)) {
        Prompts.Error(error, ReportTitle);
        return std::nullopt;
    }
    return report;
}

}  // namespace

std::optional<TPreparedReport> BuildMatrixReport(TUserPrompts& Prompts, const QString& TemplateFile,
                                                 const TVariant& Variant, const TReportFlags& Flags,
                                                 const TMatrixReportData& Data, const TChartPainter& PaintChart)
{
    return BuildReport(Prompts, TemplateFile, [&](const TReportTemplate& Template, TPreparedReport& Report, QString& Error) {
        return PrepareMatrixReport(Template, Variant, Flags, Data, PaintChart, Report, Error);
    });
}

std::optional<TPreparedReport> BuildChartReport(TUserPrompts& Prompts, const QString& TemplateFile,
                                                const TVariant& Variant, const TChartWindowState& Window,
                                                const TMatrixReportData& Data, const TChartPainter& PaintChart,
                                                const TChartPageRestorer& RestorePage)
{
    return BuildReport(Prompts, TemplateFile, [&](const TReportTemplate& Template, TPreparedReport& Report, QString& Error) {
        return PrepareChartReport(Template, Variant, Window, Data, PaintChart, RestorePage, Report, Error);
    });
}

// The serial number is cut to MaxShownValue characters before characters are replaced. Example:
// serial " AB/12 ", a Matrix window and MeasNo 7 give "AB_12_matrix_7.pdf". Empty parts are left
// out: an empty serial and kind Other give "7.pdf".
QString ReportPdfFileName(const QString& SerialNo, TChartWindowKind Kind, TRowId MeasNo)
{
    // The name is shown in the file dialog and in the box that reports the saved file: a serial
    // number another tool stored may hold control or direction characters, or be far too long.
    QString serial = SerialNo.trimmed().left(static_cast<qsizetype>(MaxShownValue));
    for (QChar& ch : serial)
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
            ch.category() == QChar::Separator_Line || ch.category() == QChar::Separator_Paragraph ||
            QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    QString kind;
    switch (Kind) {
    case TChartWindowKind::Matrix: kind = QStringLiteral("matrix"); break;
    case TChartWindowKind::TimeHist: kind = QStringLiteral("time_history"); break;
    case TChartWindowKind::SlowTimeHist: kind = QStringLiteral("wind_temperature"); break;
    case TChartWindowKind::Other: break;
    }
    QStringList parts;
    for (const QString& part : {serial, kind, QString::number(MeasNo)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char('_')) + QStringLiteral(".pdf");
}

// The dialog opens in the proposed file's folder with its name filled in. With no proposal, Folder
// and FileName keep their defaults.
TFileDialogOptions PdfFileDialogOptions(const QString& ProposedFile)
{
    TFileDialogOptions options;
    options.Title = QStringLiteral("Save PDF file as");
    options.Filter = QStringLiteral("Adobe PDF file (*.pdf)");
    options.DefaultSuffix = QStringLiteral("pdf");
    if (!ProposedFile.isEmpty()) {
        const QFileInfo proposed(ProposedFile);
        options.Folder = proposed.path();
        options.FileName = proposed.fileName();
    }
    return options;
}

// A failed export shows its error and returns false. On success the user is told the file name, in
// its shown form.
bool SaveReportPdf(TUserPrompts& Prompts, const TPreparedReport& Report, const QString& FileName)
{
    QString error;
    if (!ExportReportPdf(Report, FileName, error)) {
        Prompts.Error(error, ReportTitle);
        return false;
    }
    Prompts.Information(QStringLiteral("PDF file saved as: ") + ShownFileName(FileName));
    return true;
}
