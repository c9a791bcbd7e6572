#pragma once
// The report events: which bands and charts the matrix report and the chart report print for the
// user's report choices, the report variables as text, and the contents of the cross-tables. The
// plans and values are pure functions of the records and the choices; PrepareMatrixReport and
// PrepareChartReport run a plan through the report layer with the rows and charts the caller supplies.
#include "platform/report/prepared_report.h"
#include "platform/report/report_builder.h"
#include "platform/report/report_template.h"
#include "project/database/row_id.h"
#include "project/user_prompts.h"
#include "records/kddata.h"
#include "variant/variant.h"

#include <QLocale>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCustomPlot;
class QPaintDevice;

// TfrmMain.ReportFlags, in the order of the [Report] keys.
struct TReportFlags {
    bool ShowAmpliChart = true;
    bool ShowFreqChart = true;
    bool ShowWindChart = true;
    bool ShowAccuChart = true;
    bool ShowMaxAmpliChart = true;
    bool ShowProjectData = true;
    bool ShowStatistics = true;
    bool ShowConductorData = true;
    bool ShowSetup = true;
    bool ShowMatrix = true;
    bool ShowLifetime = true;

    static TReportFlags FromArray(const std::array<bool, 11>& Flags);
    std::array<bool, 11> ToArray() const;
    bool operator==(const TReportFlags&) const = default;
};

enum class TReportChart {
    AmpliClassChart,
    FreqClassChart,
    WindClassChart,
    AccuAmplChart,
    MaxAmpliChart,
    TimeHistChart,  // time-history window: its vibration chart
    SpectrumChart,  // time-history window: its spectrum chart
    WindChart,     // wind/temperature window, tabs 0 to 2
    TemperatureChart,
    SlowChannelChart,
};

enum class TReportStepKind {
    ShowBand,           // Band; Row >= 0 is the layer row the band shows (frxDBDataset4)
    NewPage,
    SizeHalfPagePicture,  // Picture1: page width - 80 x ((page height - PageHeader1) / 2 - 100)
    SizeFullPagePicture,  // Picture1: page width - 80 x (page height - 150)
    Chart,              // draw Chart (Page > 0: that page of a paged chart; 0: as shown) and show GraphicsBand
    ChartPages,         // pages 1 to Page of a paged chart, one a page, each drawn when its page is
    MoveDown,           // Amount report units
    RestoreChartPage,   // paged chart back to Page
};

struct TReportStep {
    TReportStepKind Kind = TReportStepKind::ShowBand;
    QString Band;
    int Row = -1;
    TReportChart Chart = TReportChart::AmpliClassChart;
    int Page = 0;
    double Amount = 0;
    bool operator==(const TReportStep&) const = default;
};
using TReportPlan = std::vector<TReportStep>;

// The bands, pages and charts of the matrix report, in order. LayerCount is the number of conductor
// layer rows of the recorder.
TReportPlan MatrixReportPlan(const TVariant& Variant, const TReportFlags& Flags, const TRecorderSetup& Setup,
                             const TMatrixData& Matrix, int LayerCount);

enum class TChartWindowKind { Other, TimeHist, Matrix, SlowTimeHist };

struct TChartWindowState {
    TChartWindowKind Kind = TChartWindowKind::Other;
    bool WindSensor = false;   // matrix window: its setup's WindSensor is not 0
    int ActivePageIndex = 0;   // wind/temperature window: visible tab 0..2
    int PageCount = 1;         // wind/temperature window: pages of the visible chart
    int CurrentPage = 1;       // 1-based
    bool Zoomed = false;
};

// The charts of the chart report ("Print") for the active chart window.
TReportPlan ChartReportPlan(const TVariant& Variant, const TChartWindowState& Window);

// The value of a report variable as text (names without regard to case); nothing for names the
// program does not answer. S is the window's setup, X its evaluated matrix.
std::optional<QString> MatrixReportVariable(const QString& Name, const TVariant& Variant, const TRecorderSetup& Setup,
                                            const TMatrixData& Matrix, const QLocale& Locale = QLocale());

// The values a cross-table of the matrix report gets: Cross1 the count matrix, Cross2 to Cross4 the
// amplitude, frequency and wind class bounds in blocks of eight. Other names get nothing.
std::vector<TCrossValue> MatrixReportCrossValues(const QString& CrossName, const TVariant& Variant,
                                                 const TRecorderSetup& S, const TMatrixData& X,
                                                 const QLocale& Locale = QLocale());

// Shades the count cells of the matrix by their count so the busy classes stand out.
void FormatMatrixReportCell(TCrossCell& Cell);

// The objects a template needs before it can be filled; empty when it has them all.
QStringList MissingMatrixReportObjects(const TReportTemplate& Template, const TVariant& Variant);
QStringList MissingChartReportObjects(const TReportTemplate& Template);

// Draws a chart, at the given page for paged charts (0: as shown), into Device at Size report units
// from its top-left corner. Called when a report page is drawn (shown, printed or exported), so it
// must outlive the report.
using TChartPainter =
    std::function<void(TReportChart Chart, int Page, QPaintDevice& Device, const QSizeF& Size)>;
// Draws a chart window's plot as it shows now into a report picture, as vectors.
void DrawPlotForReport(QCustomPlot& Plot, QPaintDevice& Device, const QSizeF& Size);
// Sets a paged chart back to the page it showed.
using TChartPageRestorer = std::function<void(TReportChart Chart, int Page)>;

// The rows the report's data sets show: frxDBDataset1 the project, frxDBDataset2 the recorder,
// frxDBDataset3 the matrix row, frxDBDataset4 the recorder's conductor layers.
struct TMatrixReportData {
    TRecorderSetup Setup;
    TMatrixData Matrix;
    QVariantMap Project;
    QVariantMap Device;
    QVariantMap MatrixRow;
    std::vector<QVariantMap> Layers;
};

// Builds the matrix report. False with a message when the template lacks a named object.
bool PrepareMatrixReport(const TReportTemplate& Template, const TVariant& Variant, const TReportFlags& Flags,
                         const TMatrixReportData& Data, const TChartPainter& PaintChart, TPreparedReport& Report,
                         QString& Error, const QLocale& Locale = QLocale());

// Builds the chart report of the active chart window; the restorer puts a paged chart back afterwards.
// Data gives the project and recorder rows (frxDBDataset1, frxDBDataset2) for the page header.
bool PrepareChartReport(const TReportTemplate& Template, const TVariant& Variant, const TChartWindowState& Window,
                        const TMatrixReportData& Data, const TChartPainter& PaintChart,
                        const TChartPageRestorer& RestorePage, TPreparedReport& Report, QString& Error);

// The template files beside the program: 1 the matrix report, 2 the chart report.
QString ReportTemplatePath(const TVariant& Variant, int Report);

// The commands' side of a report: load the template, build, and tell the user what went wrong.
// A missing, damaged or incomplete template is an error box and no report.
std::optional<TPreparedReport> BuildMatrixReport(TUserPrompts& Prompts, const QString& TemplateFile,
                                                 const TVariant& Variant, const TReportFlags& Flags,
                                                 const TMatrixReportData& Data, const TChartPainter& PaintChart);
std::optional<TPreparedReport> BuildChartReport(TUserPrompts& Prompts, const QString& TemplateFile,
                                                const TVariant& Variant, const TChartWindowState& Window,
                                                const TMatrixReportData& Data, const TChartPainter& PaintChart,
                                                const TChartPageRestorer& RestorePage);
// The name proposed for the PDF of a measurement's report: the recorder's serial number, the kind of
// window and the measurement number, "04711234_matrix_1.pdf" (the numbers of each kind of
// measurement count on their own); characters that cannot stand in a file name become '_'.
QString ReportPdfFileName(const QString& SerialNo, TChartWindowKind Kind, TRowId MeasNo);
// The "Save PDF file as" dialog of "Create PDF...", opening on ProposedFile (folder and name).
TFileDialogOptions PdfFileDialogOptions(const QString& ProposedFile = {});
// Writes the PDF; "PDF file saved as: " + name only after a complete write, otherwise the fault.
bool SaveReportPdf(TUserPrompts& Prompts, const TPreparedReport& Report, const QString& FileName);
