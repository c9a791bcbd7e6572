#include "project/charts/frm_child_2d_graphs.h"

#include "platform/screen/tab_shown.h"
#include "project/database/blob_layouts.h"
#include "project/cell_editor.h"
#include "project/charts/time_hist_calc.h"
#include "project/database/locale_numbers.h"
#include "project/user_prompts.h"
#include "records/evaluation.h"
#include "variant/subspan.h"
#include "variant/variant.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPicture>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const RowsGoneText =
    "The recorder or the measurement of this window is no longer in the project.\rNothing was saved.";
const char* const StrainAxisTitle = "Bending strain (0-peak) [µm/m]";

QString Text(const std::string& Utf8)
{
    return QString::fromStdString(Utf8);
}

class TCyclesTicker : public QCPAxisTickerLog {
protected:
    QString getTickLabel(double Tick, const QLocale&, QChar, int) override
    {
        return Text(CyclesAxisLabel(Tick));
    }
};

// Rows of a chart's layout: title, axis rect, foot (the foot text and, on its right, the legend).
QCustomPlot* MakeChart(QWidget* Page, const QString& Title, const QString& Footer)
{
    auto* layout = new QVBoxLayout(Page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* plot = new QCustomPlot(Page);
    layout->addWidget(plot);
    plot->plotLayout()->insertRow(0);
    QFont titleFont = plot->font();
    titleFont.setBold(true);
    plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, Title, titleFont));
    auto* footRow = new QCPLayoutGrid;
    plot->plotLayout()->addElement(2, 0, footRow);
    plot->plotLayout()->setRowStretchFactor(2, 0.001);
    auto* foot = new QCPTextElement(plot, Footer);
    foot->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    footRow->addElement(0, 0, foot);
    plot->setBackground(Qt::white);
    return plot;
}

// The legend goes below the plot, right of the foot text, so that it never covers series or the
// bending-limit annotation.
void ShowLegendInFoot(QCustomPlot* Plot)
{
    auto* footRow = qobject_cast<QCPLayoutGrid*>(Plot->plotLayout()->element(2, 0));
    if (!footRow)
        return;
    Plot->axisRect()->insetLayout()->take(Plot->legend);
    footRow->addElement(0, 1, Plot->legend);
    footRow->setColumnStretchFactors({1, 0.001});
    footRow->setMargins(QMargins(0, 0, 6, 4));
    Plot->legend->setWrap(0);
    Plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);  // one line beside the two-line foot text
    Plot->legend->setVisible(true);
}

// A series that is switched off is left out of the legend too.
void SetSeriesVisible(QCPAbstractPlottable* Series, bool Visible)
{
    Series->setVisible(Visible);
    if (Visible)
        Series->addToLegend();
    else
        Series->removeFromLegend();
}

void SetCyclesAxis(QCPAxis* Axis, const TMatrixWindowStyle& Style)
{
    Axis->setScaleType(QCPAxis::stLogarithmic);
    Axis->setTicker(QSharedPointer<QCPAxisTicker>(new TCyclesTicker));
    Axis->setRange(100, Style.CyclesAxisMax);
    Axis->setLabel(Text(Style.CyclesAxisTitle));
}

QCPBars* MakeBars(QCustomPlot* Plot, double BaseValue)
{
    auto* bars = new QCPBars(Plot->yAxis, Plot->xAxis);
    bars->setWidth(0.7);
    bars->setBaseValue(BaseValue);
    bars->setPen(QPen(Qt::darkRed));
    bars->setBrush(QColor(220, 30, 30));
    return bars;
}

QCPCurve* MakeCurve(const QString& Name, const QColor& Color, QCPAxis* Key, QCPAxis* Value)
{
    auto* curve = new QCPCurve(Key, Value);
    curve->setName(Name);
    curve->setPen(QPen(Color, 2));
    return curve;
}

void SetPoints(QCPBars* Bars, const TChartPoints& Points)
{
    QVector<double> keys, values;
    for (const TChartPoint& p : Points) {
        keys << p.Y;
        values << p.X;
    }
    Bars->setData(keys, values);
}

void SetPoints(QCPCurve* Curve, const TChartPoints& Points)
{
    QVector<double> keys, values;
    for (const TChartPoint& p : Points) {
        keys << p.X;
        values << p.Y;
    }
    Curve->setData(keys, values);
}

// Text labels at the vertical positions of a label-carrying series, one per point index.
void SetLabelTicks(QCPAxis* Axis, const TChartPoints& LabelSeries, TAxisLabelKind Kind, const TRecorderSetup& Setup,
                   const TMatrixData& Matrix)
{
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (int i = 0; i < static_cast<int>(LabelSeries.size()); ++i)
        ticker->addTick(LabelSeries[i].Y, WithLocaleSeparator(AxisLabel(Kind, Setup, Matrix, i)));
    Axis->setTicker(ticker);
}

void SetChartTitle(QCustomPlot* Plot, const QString& Title)
{
    if (auto* title = qobject_cast<QCPTextElement*>(Plot->plotLayout()->element(0, 0)))
        title->setText(Title);
}

void ClearPlottables(QCustomPlot* Plot)
{
    for (int i = 0; i < Plot->plottableCount(); ++i) {
        if (auto* bars = qobject_cast<QCPBars*>(Plot->plottable(i)))
            bars->data()->clear();
        else if (auto* curve = qobject_cast<QCPCurve*>(Plot->plottable(i)))
            curve->data()->clear();
    }
}

}  // namespace

TfrmChild2DGraphs::TfrmChild2DGraphs(const TRecorderSetup& Setup, const TMatrixData& Matrix,
                                     const std::string& SerialNo, TRowId DeviceID, TRowId MatrixID,
                                     TMatrixWindowStore& Store, TUserPrompts& Prompts, bool PapailiouMode,
                                     QWidget* Parent)
    : QWidget(Parent),
      FSetup(Setup),
      FMatrix(Matrix),
      FSerialNo(SerialNo.substr(0, 8)),
      FDeviceID(DeviceID),
      FMatrixID(MatrixID),
      FStore(Store),
      FPrompts(Prompts),
      FPapailiouMode(PapailiouMode),
      FSimple(std::make_unique<TSimpleDaten>())
{
    FSetup.SerialNumber = FSerialNo;
    setWindowTitle(ChartWindowCaption(FSetup, MatrixID));
    resize(ChartWindowSize());
    BuildPages();
    RefreshView();
}

TfrmChild2DGraphs::~TfrmChild2DGraphs() = default;

void TfrmChild2DGraphs::BuildPages()
{
    const TMatrixWindowStyle& style = CurrentVariant().MatrixWindow;
    const QString footer = RecorderNoText(FSetup) + "\nMeas. no.: " + QString::number(FMatrixID);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    AmpliPage = new QWidget;
    AmpliClassChart = MakeChart(AmpliPage, "Amplitude classes", footer);
    SetCyclesAxis(AmpliClassChart->xAxis, style);
    MakeBars(AmpliClassChart, 1);
    AmpliClassChart->yAxis2->setLabel(StrainAxisTitle);
    PageControl->addTab(AmpliPage, "&Amplitude classes");

    FreqPage = new QWidget;
    FreqClassChart = MakeChart(FreqPage, "Frequency classes", footer);
    SetCyclesAxis(FreqClassChart->xAxis, style);
    FreqClassChart->yAxis->setLabel("Frequency [Hz]");
    MakeBars(FreqClassChart, 1);
    PageControl->addTab(FreqPage, "&Frequency classes");

    WindPage = new QWidget;
    WindClassChart = MakeChart(WindPage, "Wind array", footer);
    WindClassChart->xAxis->setLabel("Number of entries [%]");
    WindClassChart->xAxis->setRange(0, 100);
    WindClassChart->yAxis->setLabel("Wind speed [m/s]");
    MakeBars(WindClassChart, 0);
    PageControl->addTab(WindPage, "&Wind classes");

    if (style.Lifetime) {
        AccuPage = new QWidget;
        AccuAmplChart = MakeChart(AccuPage, "Accumulated amplitude cycles", footer);
        SetCyclesAxis(AccuAmplChart->xAxis, style);
        AccuAmplChart->yAxis2->setLabel(StrainAxisTitle);
        MakeCurve("Acc amp cycles", QColor(220, 30, 30), AccuAmplChart->xAxis, AccuAmplChart->yAxis);
        MakeCurve("SN curve", QColor(30, 60, 200), AccuAmplChart->xAxis, AccuAmplChart->yAxis);
        ShowLegendInFoot(AccuAmplChart);
        PageControl->addTab(AccuPage, "Acc amp &cycles");
    }

    MaxAmpliPage = new QWidget;
    MaxAmpliChart = MakeChart(MaxAmpliPage, "Maximum amplitude", footer);
    MaxAmpliChart->xAxis->setLabel("Frequency [Hz]");
    MaxAmpliChart->xAxis->setRange(0, style.MaxAmpliFrequencyMax);
    MaxAmpliChart->yAxis2->setLabel(StrainAxisTitle);
    auto* maxAmp = MakeCurve("Max amp", QColor(220, 30, 30), MaxAmpliChart->xAxis, MaxAmpliChart->yAxis);
    maxAmp->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
    if (style.Lifetime) {
        MakeCurve("Bending limit", QColor(30, 60, 200), MaxAmpliChart->xAxis, MaxAmpliChart->yAxis);
        BendingAnnotation = new QCPItemText(MaxAmpliChart);
        BendingAnnotation->setText("Bending strain limit");
        BendingAnnotation->position->setType(QCPItemPosition::ptPlotCoords);
        BendingAnnotation->setVisible(false);
        ShowLegendInFoot(MaxAmpliChart);
        connect(MaxAmpliChart, &QCustomPlot::afterLayout, this, [this] { PlaceAnnotation(); });
    }
    PageControl->addTab(MaxAmpliPage, Text(style.MaxAmpliPageCaption));

    if (style.Lifetime) {
        SeilPage = new QWidget;
        SeilChart = MakeChart(SeilPage, "Papailiou vs. Poffenberger/Swart", footer);
        SeilChart->xAxis->setLabel("Bending amplitude [µm]");
        SeilChart->yAxis->setLabel("Bending stress [N*mm^2]");
        MakeCurve("Sps", QColor(220, 30, 30), SeilChart->xAxis, SeilChart->yAxis);
        MakeCurve("Spu", QColor(30, 150, 30), SeilChart->xAxis, SeilChart->yAxis);
        MakeCurve("Spa", QColor(30, 60, 200), SeilChart->xAxis, SeilChart->yAxis);
        ShowLegendInFoot(SeilChart);
        PageControl->addTab(SeilPage, "Papailiou");
    }

    MatrixPage = new QWidget;
    auto* gridLayout = new QVBoxLayout(MatrixPage);
    MatrixGrid = new QTableWidget(MatrixPage);
    MatrixGrid->horizontalHeader()->setVisible(false);
    MatrixGrid->verticalHeader()->setVisible(false);
    auto* cellEditor = new TCellInputDelegate(
        [](const QModelIndex&) { return TCellKind::UnsignedWholeNumber; },
        [](const QModelIndex&, const QString& Typed) { return Text(CountCellRefusal(Typed.toStdString())); },
        MatrixGrid);
    MatrixGrid->setItemDelegate(cellEditor);
    gridLayout->addWidget(MatrixGrid);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton("Save", MatrixPage);
    btnCancel = new QPushButton("Cancel", MatrixPage);
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    gridLayout->addLayout(buttons);
    PageControl->addTab(MatrixPage, Text(style.MatrixPageCaption));
    connect(MatrixGrid, &QTableWidget::itemChanged, this, [this] { MatrixGridSetEditText(); });
    // A count is a change as soon as it is typed, not only once it is entered.
    connect(cellEditor, &TCellInputDelegate::TextTyped, this, [this] { EnableGridButtons(); });
    connect(cellEditor, &QAbstractItemDelegate::closeEditor, this, [this] { EnableGridButtons(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TCountSource TfrmChild2DGraphs::Source() const
{
    return CurrentVariant().MatrixWindow.Lifetime ? YearlyCounts(FMatrix) : SubspanCounts(FMatrix);
}

void TfrmChild2DGraphs::CalcLifetimeData()
{
    std::optional<TDeviceParams> device;
    TLayerRows layers;
    bool readFailed = false;
    try {
        device = FStore.ReadDeviceParams(FDeviceID);
        if (device && UseChoiceOf(device->USE) == useStrandData)
            layers = FStore.ReadDeviceLayers(FDeviceID);
    } catch (const std::exception&) {
        readFailed = true;
    }
    if (!device || readFailed) {
        // Without the window's own recorder row there are no parameters to evaluate with; another
        // row's would give a wrong lifetime. Statistics only.
        TDeviceParams none;
        none.MAXAMP = FMatrix.MAXAMP;
        none.DIST = FMatrix.DIST;
        FDeviceUse = useNone;
        FPrompts.Warning(Text(StressFactorFailedText));
        EvaluateMatrix(FSetup, FMatrix, none, layers, *FSimple);
        return;
    }
    FDeviceUse = UseChoiceOf(device->USE);
    if (!EvaluateMatrix(FSetup, FMatrix, *device, layers, *FSimple))
        FPrompts.Warning(Text(StressFactorFailedText));
}

void TfrmChild2DGraphs::PrepareBundleMatrix()
{
    // The window's own recorder row, not whichever row is current; a row that is gone gives no
    // bundle data, and the measured counts are shown unconverted.
    const TBundleParams bundle = FStore.ReadBundleParams(FDeviceID).value_or(TBundleParams{});
    FMatrix.Force = bundle.FORCE;
    FMatrix.Weight = bundle.WEIGHT;
    FMatrix.SensorDistance = bundle.DIST;
    FMatrix.SubspanLength = bundle.SUBSPAN;
    CalcSubspanMatrix(FSetup, FMatrix);
    CalcMeasuringDuration(FSetup, FMatrix);
    const bool converted = FMatrix.F0 > 0;
    SetChartTitle(AmpliClassChart, converted ? "Amplitude classes" : "Amplitude classes (measured)");
    SetChartTitle(MaxAmpliChart, converted ? "Maximum amplitude" : "Maximum amplitude (measured)");
}

void TfrmChild2DGraphs::RefreshView()
{
    const TMatrixWindowStyle& style = CurrentVariant().MatrixWindow;
    try {
        if (style.Lifetime)
            CalcLifetimeData();
        else
            PrepareBundleMatrix();
        if (!Modified())  // a refresh after the project was edited keeps counts typed but not saved
            FillGrid();
        ApplyAxisRanges();
        const bool strain = style.Lifetime && FMatrix.FACTOR > 0;
        const QString leftTitle = !style.Lifetime ? "Amplitude (p-p) [mm]"
                                  : FMatrix.DIST > 0 ? "Bending amplitude (p-p) [µm]"
                                                     : "Amplitude (p-p) [µm]";
        for (QCustomPlot* plot : {AmpliClassChart, AccuAmplChart, MaxAmpliChart}) {
            if (!plot)
                continue;
            plot->yAxis2->setVisible(strain);
            plot->yAxis->setLabel(leftTitle);
        }
        FillAmpliClassChart();
        FillFreqClassChart();
        if (FSetup.WindSensor != 0)
            FillWindClassChart();
        FillMaxAmpliChart();
        if (style.Lifetime)
            FillAccuAmplChart();
        SetPageVisible(WindPage, FSetup.WindSensor != 0);
        if (SeilPage) {
            bool show = FPapailiouMode && FDeviceUse == useStrandData;
            if (show) {
                try {
                    FillSeilChart();
                } catch (const std::exception&) {
                    show = false;
                }
            }
            SetPageVisible(SeilPage, show);
        }
    } catch (const std::exception& e) {
        FPrompts.Error(Text(e.what()));
    }
    for (QCustomPlot* plot : {AmpliClassChart, FreqClassChart, WindClassChart, AccuAmplChart, MaxAmpliChart, SeilChart})
        if (plot)
            plot->replot();
}

void TfrmChild2DGraphs::ApplyAxisRanges()
{
    // Half a class above the top class, so that its bar (and its point) is not cut in half.
    const double top = 0.5;
    const double nAmpli = FSetup.AmpliClassCount() + top;
    for (QCustomPlot* plot : {AmpliClassChart, AccuAmplChart, MaxAmpliChart}) {
        if (!plot)
            continue;
        plot->yAxis->setRange(0, nAmpli);
        plot->yAxis2->setRange(0, nAmpli);
    }
    FreqClassChart->yAxis->setRange(0, FSetup.FreqClassCount() + top);
    WindClassChart->yAxis->setRange(0, FSetup.WindClassCount() + top);
}

void TfrmChild2DGraphs::SetPageVisible(QWidget* Page, bool Visible)
{
    const int index = PageControl->indexOf(Page);
    if (index >= 0)
        SetTabShown(*PageControl, index, Visible);
}

void TfrmChild2DGraphs::FillGrid()
{
    const TMatrixWindowStyle& style = CurrentVariant().MatrixWindow;
    const TGridCells cells = MatrixGridCells(FSetup, FMatrix.Counts, style.GridCornerText, style.FreqHeaderDecimals);
    FFillingGrid = true;
    MatrixGrid->clear();
    MatrixGrid->setRowCount(static_cast<int>(cells.size()));
    MatrixGrid->setColumnCount(cells.empty() ? 0 : static_cast<int>(cells[0].size()));
    const QBrush fixed = palette().button();
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < static_cast<int>(cells[r].size()); ++c) {
            auto* item = new QTableWidgetItem(r == 0 && c == 0 ? Text(cells[r][c]) : WithLocaleSeparator(cells[r][c]));
            if (r == 0 || c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixed);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            MatrixGrid->setItem(r, c, item);
        }
    MatrixGrid->resizeColumnsToContents();
    FFillingGrid = false;
}

void TfrmChild2DGraphs::MatrixGridSetEditText()
{
    if (FFillingGrid)
        return;
    FModified = true;
    EnableGridButtons();
}

bool TfrmChild2DGraphs::Modified() const
{
    return FModified || OpenEditorChanged(*MatrixGrid);
}

void TfrmChild2DGraphs::EnableGridButtons()
{
    btnSave->setEnabled(Modified());
    btnCancel->setEnabled(Modified());
}

void TfrmChild2DGraphs::FillAmpliClassChart()
{
    ClearPlottables(AmpliClassChart);
    const TChartPoints points = AmpliClassPoints(FSetup, Source());
    SetPoints(qobject_cast<QCPBars*>(AmpliClassChart->plottable(0)), points);
    const bool lifetime = CurrentVariant().MatrixWindow.Lifetime;
    SetLabelTicks(AmpliClassChart->yAxis, points,
                  lifetime ? TAxisLabelKind::AmpliLeft : TAxisLabelKind::AmpliLeftUnscaled, FSetup, FMatrix);
    SetLabelTicks(AmpliClassChart->yAxis2, points, TAxisLabelKind::StrainRight, FSetup, FMatrix);
}

void TfrmChild2DGraphs::FillFreqClassChart()
{
    ClearPlottables(FreqClassChart);
    const TChartPoints points = FreqClassPoints(FSetup, Source());
    SetPoints(qobject_cast<QCPBars*>(FreqClassChart->plottable(0)), points);
    const bool lifetime = CurrentVariant().MatrixWindow.Lifetime;
    SetLabelTicks(FreqClassChart->yAxis, points,
                  lifetime ? TAxisLabelKind::FreqLeft : TAxisLabelKind::FreqLeftOneDecimal, FSetup, FMatrix);
}

void TfrmChild2DGraphs::FillWindClassChart()
{
    ClearPlottables(WindClassChart);
    const TChartPoints points = WindClassPoints(FSetup, FMatrix);
    SetPoints(qobject_cast<QCPBars*>(WindClassChart->plottable(0)), points);
    SetLabelTicks(WindClassChart->yAxis, points, TAxisLabelKind::WindLeft, FSetup, FMatrix);
}

void TfrmChild2DGraphs::FillAccuAmplChart()
{
    ClearPlottables(AccuAmplChart);
    const TAccuPoints points = AccuAmplPoints(FSetup, FMatrix);
    SetPoints(qobject_cast<QCPCurve*>(AccuAmplChart->plottable(0)), points.AccAmp);
    auto* sn = qobject_cast<QCPCurve*>(AccuAmplChart->plottable(1));
    SetPoints(sn, points.SNCurve);
    SetSeriesVisible(sn, points.SNCurveVisible);
    SetLabelTicks(AccuAmplChart->yAxis, points.Labels, TAxisLabelKind::AmpliLeft, FSetup, FMatrix);
    SetLabelTicks(AccuAmplChart->yAxis2, points.Labels, TAxisLabelKind::StrainRight, FSetup, FMatrix);
}

void TfrmChild2DGraphs::FillMaxAmpliChart()
{
    ClearPlottables(MaxAmpliChart);
    const bool lifetime = CurrentVariant().MatrixWindow.Lifetime;
    const TCountMatrix& counts = lifetime ? FMatrix.Counts : FMatrix.SubspanCounts;
    const TMaxAmpliPoints points = MaxAmpliPoints(FSetup, FMatrix, counts, lifetime);
    FHighestClass = points.HighestClass;
    SetPoints(qobject_cast<QCPCurve*>(MaxAmpliChart->plottable(0)), points.MaxAmp);
    SetLabelTicks(MaxAmpliChart->yAxis, points.Labels,
                  lifetime ? TAxisLabelKind::AmpliLeft : TAxisLabelKind::AmpliLeftUnscaled, FSetup, FMatrix);
    SetLabelTicks(MaxAmpliChart->yAxis2, points.Labels, TAxisLabelKind::StrainRight, FSetup, FMatrix);
    if (!lifetime)
        return;
    auto* limit = qobject_cast<QCPCurve*>(MaxAmpliChart->plottable(1));
    SetPoints(limit, points.BendingLimit);
    SetSeriesVisible(limit, points.BendingLimitVisible);
    FBendingLimit = points.BendingLimit.empty() ? 0 : points.BendingLimit.back().Y;
    BendingAnnotation->setVisible(points.AnnotationVisible);
    PlaceAnnotation();
}

void TfrmChild2DGraphs::PlaceAnnotation()
{
    if (!BendingAnnotation || !BendingAnnotation->visible())
        return;
    BendingAnnotation->position->setCoords(200, FBendingLimit);
    // Right edge 5 pixels left of the line's end, bottom 5 pixels above it; below the line instead
    // when the text would stick out of the top of the plot.
    const int gap = 5;
    const double lineY = MaxAmpliChart->yAxis->coordToPixel(FBendingLimit);
    const int textHeight = QFontMetrics(BendingAnnotation->font()).height();
    const bool roomAbove = lineY - gap - textHeight >= MaxAmpliChart->axisRect()->top();
    BendingAnnotation->setPositionAlignment(Qt::AlignRight | (roomAbove ? Qt::AlignBottom : Qt::AlignTop));
    BendingAnnotation->setPadding(roomAbove ? QMargins(0, 0, gap, gap) : QMargins(0, gap, gap, 0));
}

void TfrmChild2DGraphs::FillSeilChart()
{
    ClearPlottables(SeilChart);
    const TStressesAt stresses = [this](double Yb, double x) {
        if (!FSimple->CalcStresses(Yb, x))
            throw std::domain_error("Conductor without rings");
        return TWireStresses{FSimple->Sps, FSimple->Spu, FSimple->Spa, FSimple->SlipStartAmplitude};
    };
    const TPapailiouPoints points = PapailiouPoints(FSetup, FMatrix, FHighestClass, stresses);
    SetPoints(qobject_cast<QCPCurve*>(SeilChart->plottable(0)), points.Sps);
    SetPoints(qobject_cast<QCPCurve*>(SeilChart->plottable(1)), points.Spu);
    SetPoints(qobject_cast<QCPCurve*>(SeilChart->plottable(2)), points.Spa);
    SeilChart->rescaleAxes();
}

bool TfrmChild2DGraphs::CheckRows()
{
    bool ok = false;
    try {
        ok = FStore.MatrixBelongsToDevice(FMatrixID, FDeviceID, FMatrix);
    } catch (const EDamagedMeasurement& e) {
        FPrompts.Error(Text(DamagedMeasurementText(TBlobRead{e.what()})));
        return false;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        FPrompts.Error(Text(RowsGoneText));
    return ok;
}

bool TfrmChild2DGraphs::btnSaveClick()
{
    if (!CommitOpenEditor(*MatrixGrid))
        return false;
    TGridCells cells(MatrixGrid->rowCount(), std::vector<std::string>(MatrixGrid->columnCount()));
    for (int r = 0; r < MatrixGrid->rowCount(); ++r)
        for (int c = 0; c < MatrixGrid->columnCount(); ++c)
            if (const QTableWidgetItem* item = MatrixGrid->item(r, c))
                cells[r][c] = item->text().toStdString();
    const TGridParseResult parsed = ParseMatrixGrid(FSetup, FMatrix.Counts, cells);
    if (!parsed.Ok) {
        MatrixGrid->setCurrentCell(parsed.BadRow, parsed.BadColumn);
        FPrompts.Error(Text(parsed.Message));
        return false;
    }
    if (!CheckRows())
        return false;
    TMatrixData updated = FMatrix;
    updated.Counts = parsed.Counts;
    try {
        FStore.WriteMatrix(FMatrixID, FSetup, updated);
    } catch (const std::exception& e) {
        FPrompts.Error(Text(e.what()));
        return false;
    }
    FMatrix = updated;
    FModified = false;
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);
    RefreshView();
    return true;
}

void TfrmChild2DGraphs::btnCancelClick()
{
    DiscardOpenEditor(*MatrixGrid);
    FillGrid();
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);
    FModified = false;
}

bool TfrmChild2DGraphs::CloseQuery()
{
    if (!Modified())
        return true;
    TPromptAnswer reply;
    {
        // A count typed but not yet entered waits in its editor for the answer.
        const TCellEditorsKeptOpen keep;
        reply = FPrompts.Question("Save changes?", true);
    }
    std::optional<TCloseAnswer> answer;
    switch (reply) {
    case TPromptAnswer::Yes: answer = TCloseAnswer::Yes; break;
    case TPromptAnswer::No: answer = TCloseAnswer::No; break;
    case TPromptAnswer::Cancel: answer = TCloseAnswer::Cancel; break;
    }
    switch (CloseActionFor(true, answer)) {
    case TCloseAction::KeepOpen: return false;
    case TCloseAction::SaveThenClose: return btnSaveClick();  // a count the cell refuses stays with the reason
    case TCloseAction::Close: break;
    }
    btnCancelClick();
    return true;
}

void TfrmChild2DGraphs::closeEvent(QCloseEvent* Event)
{
    if (!CloseQuery()) {
        Event->ignore();
        return;
    }
    Event->accept();
}

QCustomPlot* TfrmChild2DGraphs::Chart(TMatrixChart Which) const
{
    switch (Which) {
    case TMatrixChart::Amplitude: return AmpliClassChart;
    case TMatrixChart::Frequency: return FreqClassChart;
    case TMatrixChart::Wind: return WindClassChart;
    case TMatrixChart::Accumulated: return AccuAmplChart;
    case TMatrixChart::MaxAmplitude: return MaxAmpliChart;
    case TMatrixChart::Papailiou: return SeilChart;
    }
    return nullptr;
}

bool TfrmChild2DGraphs::ChartVisible(TMatrixChart Which) const
{
    QCustomPlot* plot = Chart(Which);
    if (!plot)
        return false;
    const int index = PageControl->indexOf(plot->parentWidget());
    return index >= 0 && PageControl->isTabVisible(index);
}

void TfrmChild2DGraphs::PaintChart(TMatrixChart Which, QPainter& Painter, const QRectF& Target) const
{
    QCustomPlot* plot = Chart(Which);
    if (!plot || Target.width() < 1 || Target.height() < 1)
        return;
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        plot->toPainter(&recorder, static_cast<int>(Target.width()), static_cast<int>(Target.height()));
    }
    Painter.save();
    Painter.translate(Target.topLeft());
    Painter.drawPicture(0, 0, picture);
    Painter.restore();
}

TChartPainter TfrmChild2DGraphs::ReportChartPainter() const
{
    return [this](TReportChart Chart, int, QPaintDevice& Device, const QSizeF& Size) {
        TMatrixChart which;
        switch (Chart) {
        case TReportChart::AmpliClassChart: which = TMatrixChart::Amplitude; break;
        case TReportChart::FreqClassChart: which = TMatrixChart::Frequency; break;
        case TReportChart::WindClassChart: which = TMatrixChart::Wind; break;
        case TReportChart::AccuAmplChart: which = TMatrixChart::Accumulated; break;
        case TReportChart::MaxAmpliChart: which = TMatrixChart::MaxAmplitude; break;
        default: return;  // not a chart of this window
        }
        QPainter painter(&Device);
        PaintChart(which, painter, QRectF(QPointF(0, 0), Size));
    };
}

QSize TfrmChild2DGraphs::sizeHint() const
{
    return ChartWindowSize();
}
