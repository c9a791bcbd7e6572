// The main window's report commands: the report options, the matrix report as preview or PDF, and
// the chart report of the active chart window.
#include "shell/main_window/frm_main.h"

#include "platform/report/report_output.h"
#include "platform/screen/wait_cursor.h"
#include "project/charts/frm_child_2d_graphs.h"
#include "project/charts/frm_child_slow_time_hist.h"
#include "project/charts/frm_child_time_hist.h"
#include "project/dialogs/frm_report_options.h"
#include "project/report/report_events.h"
#include "records/code_page_text.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

// Title of the error box shown when a window's rows are gone.
const QString ReportTitle = QStringLiteral("Report");
const QString RowsGoneText = QStringLiteral(
    "The recorder or the measurement of this window is no longer in the project.\rNo report was made.");

// Each alternative of TValue maps to its QVariant kind. Strings and byte memos are decoded through
// FromCodePage, and any other alternative gives an invalid QVariant.
QVariant ToVariant(const TValue& Value)
{
    if (const auto* i = std::get_if<std::int64_t>(&Value))
        return QVariant(qlonglong(*i));
    if (const auto* d = std::get_if<double>(&Value))
        return QVariant(*d);
    if (const auto* s = std::get_if<std::string>(&Value))
        return QVariant(FromCodePage(*s));
    if (const auto* b = std::get_if<TBytes>(&Value))  // memo text (REMARK, COMMENTS)
        return QVariant(FromCodePage(std::string_view(reinterpret_cast<const char*>(b->data()), b->size())));
    return QVariant();
}

// One row of a table as the report's data sets show it; the stored records (DATA) are left out.
QVariantMap RowOf(const TDataSet& Set, int Row)
{
    QVariantMap map;
    // A row outside 0..RecordCount()-1 yields an empty map and is never read.
    if (Row < 0 || Row >= Set.RecordCount())
        return map;
    const std::vector<std::string> names = Set.FieldNames();
    for (int c = 0; c < int(names.size()); ++c) {
        if (names[c] != "DATA")
            map.insert(QString::fromStdString(names[c]), ToVariant(Set.RowValue(Row, c)));
    }
    return map;
}

QVariantMap CurrentRowOf(const TDataSet& Set)
{
    // An inactive table gives an empty map; otherwise the row read is the current record, RecNo.
    return Set.Active() ? RowOf(Set, Set.RecNo()) : QVariantMap();
}

// Moves the devices and matrices tables to the window's own rows; false when either is gone or the
// measurement no longer belongs to that recorder.
bool LocateWindowRows(TDM& DM, std::int64_t DeviceID, std::int64_t MatrixID)
{
    // IDs of zero or below are rejected before any Locate.
    if (!DM.nxTDevices.Active() || !DM.nxTMatrices.Active() || DeviceID <= 0 || MatrixID <= 0)
        return false;
    // The checks short-circuit in order: locate the device row, then the matrix row, then compare
    // DEVICEID. A window of device 3 showing matrix 7 whose DEVICEID is 4 gives false. A failed
    // check may already have moved the tables.
    return DM.nxTDevices.Locate("ID", DeviceID) && DM.nxTMatrices.Locate("ID", MatrixID) &&
           DM.nxTMatrices.AsInteger("DEVICEID") == DeviceID;
}

// The rows the report prints, read after the tables were positioned on the window's rows.
TMatrixReportData ReportRows(TDM& DM, bool WithMatrix)
{
    // Project, device and matrix come from the tables' current rows, so the caller must position
    // them first. The layers are every row of nxTLayers, whatever its position.
    TMatrixReportData data;
    data.Project = CurrentRowOf(DM.nxTProjects);
    data.Device = CurrentRowOf(DM.nxTDevices);
    if (WithMatrix) {
        data.MatrixRow = CurrentRowOf(DM.nxTMatrices);
        if (DM.nxTLayers.Active())
            for (int r = 0; r < DM.nxTLayers.RecordCount(); ++r)
                data.Layers.push_back(RowOf(DM.nxTLayers, r));
    }
    return data;
}

// The recorder a stored history row belongs to, found by the row's ID; 0 when it is gone.
std::int64_t HistoryDeviceId(TDM& DM, const TDataSet& Table, std::int64_t RowId)
{
    if (!DM.ProjectDatabase())
        return 0;
    // The ID is passed as a bound parameter; only the table name from the definition is spliced
    // in, in quotes.
    const TValue device = DM.ProjectDatabase()->Scalar(
        "SELECT DEVICEID FROM \"" + Table.Def().Name + "\" WHERE ID = ?", {RowId});
    // Any result that is not an integer gives 0, which callers take as a gone recorder.
    const auto* id = std::get_if<std::int64_t>(&device);
    return id ? *id : 0;
}

// Draws picture Index of a history window (its DrawReportPicture) for the chart report.
template <typename TWindow>
TChartPainter HistoryChartPainter(TWindow& Window, int (*PictureOf)(TReportChart Chart, int Page))
{
    // The painter holds Window by reference, so it is only valid while the window lives. PictureOf
    // is a plain function pointer, which is why callers pass captureless lambdas with a leading +.
    // A negative index leaves that chart blank.
    return [&Window, PictureOf](TReportChart Chart, int Page, QPaintDevice& Device, const QSizeF& Size) {
        const int index = PictureOf(Chart, Page);
        if (index < 0)
            return;
        QPainter painter(&Device);
        Window.DrawReportPicture(index, painter, QRectF(QPointF(0, 0), Size));
    };
}

}  // namespace

void TfrmMain::ConnectReportCommands()
{
    // A ShowReport set before this call is kept; only an empty one is given the preview.
    if (!ShowReport)
        ShowReport = [this](const TPreparedReport& Report, const QString& PdfFile) {
            ShowReportPreview(Report, PdfFile, this);
        };
    OnCommand(QStringLiteral("ReportSetupClick"), [this] { ReportSetupClick(); });
    OnCommand(QStringLiteral("DisplayReportClick"), [this] { DisplayReportClick(false); });
    OnCommand(QStringLiteral("CreatePdfClick"), [this] { DisplayReportClick(true); });
    OnCommand(QStringLiteral("PrintClick"), [this] { PrintClick(); });
}

QString TfrmMain::ReportTemplateFile(int Report) const
{
    // With no folder set, the variant's default path is used. Otherwise the folder is joined
    // directly to the template name, so it must end in a separator. Report 2 picks the second
    // template; any other number picks the first.
    if (ReportTemplateFolder.isEmpty())
        return ReportTemplatePath(Variant, Report);
    return ReportTemplateFolder +
           QString::fromStdString(Report == 2 ? Variant.ReportTemplate2 : Variant.ReportTemplate1);
}

void TfrmMain::ReportSetupClick()
{
    TReportFlags flags = TReportFlags::FromArray(ReportFlags);
    // The edited flags are stored only when the editor is accepted.
    if (EditReportFlags(flags, Variant, this))
        ReportFlags = flags.ToArray();
}

void TfrmMain::DisplayReportClick(bool CreatePdf)
{
    QMdiSubWindow* sub = FMdiArea->currentSubWindow();
    // Only a matrix chart window gives a matrix report; any other active window, or none, does
    // nothing.
    auto* window = sub ? qobject_cast<TfrmChild2DGraphs*>(sub->widget()) : nullptr;
    if (!window)
        return;
    TReportFlags flags = TReportFlags::FromArray(ReportFlags);
    if (!EditReportFlags(flags, Variant, this))
        return;
    ReportFlags = flags.ToArray();
    // The default file name is built from the window's serial number and matrix ID. In PDF mode it
    // seeds the save dialog, and an empty answer cancels.
    QString pdfFile = DocumentsFolder +
                      ReportPdfFileName(FromCodePage(window->Setup().SerialNumber.str()), TChartWindowKind::Matrix,
                                        window->MatrixID());
    if (CreatePdf) {
        pdfFile = Prompts().SaveFileName(PdfFileDialogOptions(pdfFile));
        if (pdfFile.isEmpty())
            return;
    }

    std::optional<TPreparedReport> report;
    {
        // The wait cursor ends with this block, before the PDF is saved or the preview is shown.
        TWaitCursor wait;
        // Only the window's own rows: after a Discard, a delete or another file they may be gone.
        if (!ReportDM || !LocateWindowRows(*ReportDM, window->DeviceID(), window->MatrixID())) {
            Prompts().Error(RowsGoneText, ReportTitle);
            return;
        }
        TMatrixReportData data = ReportRows(*ReportDM, true);
        data.Setup = window->Setup();
        data.Matrix = window->Matrix();
        // The printed rows come from ReportDM, positioned just above, while the setup and matrix
        // come from the window itself.
        report = BuildMatrixReport(Prompts(), ReportTemplateFile(1), Variant, flags, data, window->ReportChartPainter());
    }
    if (!report)
        return;
    if (CreatePdf)
        SaveReportPdf(Prompts(), *report, pdfFile);
    else
        ShowReport(*report, pdfFile);
}

void TfrmMain::PrintClick()
{
    QMdiSubWindow* sub = FMdiArea->currentSubWindow();
    QWidget* widget = sub ? sub->widget() : nullptr;
    TChartWindowState state;
    TChartPainter painter;
    TMatrixReportData data;
    TRowId measNo = 0;
    // Positions the devices table on the window's recorder. When that recorder is not found, the
    // device map is cleared so the report never shows whichever recorder row happened to be
    // current. The project row is read either way.
    auto rowsOfDevice = [this](std::int64_t DeviceID) {
        const bool found = ReportDM && ReportDM->nxTDevices.Active() && DeviceID > 0 &&
                           ReportDM->nxTDevices.Locate("ID", DeviceID);
        TMatrixReportData rows = ReportDM ? ReportRows(*ReportDM, false) : TMatrixReportData();
        if (!found)
            rows.Device.clear();
        return rows;
    };

    if (auto* matrix = qobject_cast<TfrmChild2DGraphs*>(widget)) {
        state.Kind = TChartWindowKind::Matrix;
        state.WindSensor = matrix->Setup().WindSensor != 0;
        painter = matrix->ReportChartPainter();
        data = rowsOfDevice(matrix->DeviceID());
        measNo = matrix->MatrixID();
    } else if (auto* history = qobject_cast<TfrmChildTimeHist*>(widget)) {
        state.Kind = TChartWindowKind::TimeHist;
        // Time-history windows draw the time chart as picture 0 and the spectrum as picture 1; any
        // other chart gets -1 and stays blank.
        painter = HistoryChartPainter(*history, +[](TReportChart Chart, int) {
            return Chart == TReportChart::TimeHistChart ? 0 : Chart == TReportChart::SpectrumChart ? 1 : -1;
        });
        // Without ReportDM the report gets no project or device rows.
        if (ReportDM)
            data = rowsOfDevice(HistoryDeviceId(*ReportDM, ReportDM->nxTTimeHist, history->MeasNo()));
        measNo = history->MeasNo();
    } else if (auto* slow = qobject_cast<TfrmChildSlowTimeHist*>(widget)) {
        state.Kind = TChartWindowKind::SlowTimeHist;
        const int chart = slow->ActivePageIndex();
        state.ActivePageIndex = chart;
        state.PageCount = slow->PageCount(chart);
        state.CurrentPage = slow->Page(chart);
        state.Zoomed = slow->IsZoomed(chart);
        // The window draws page N as picture N - 1 and keeps its own page meanwhile.
        painter = HistoryChartPainter(*slow, +[](TReportChart, int Page) { return Page > 0 ? Page - 1 : 0; });
        if (ReportDM)
            data = rowsOfDevice(HistoryDeviceId(*ReportDM, ReportDM->nxTSlowTimeHist, slow->MeasNo()));
        measNo = slow->MeasNo();
    } else {
        return;
    }

    std::optional<TPreparedReport> report;
    {
        TWaitCursor wait;
        report = BuildChartReport(Prompts(), ReportTemplateFile(2), Variant, state, data, painter, nullptr);
    }
    if (report)
        ShowReport(*report, DocumentsFolder + ReportPdfFileName(data.Device.value("SERIALNO").toString(), state.Kind, measNo));
}
