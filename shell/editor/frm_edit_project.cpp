#include "shell/editor/frm_edit_project.h"

#include "platform/help/help_viewer.h"
#include "platform/screen/dialog_buttons.h"
#include "platform/screen/tab_shown.h"
#include "project/cell_editor.h"
#include "project/dialogs/data_set_edits.h"
#include "project/dialogs/data_set_model.h"
#include "project/dm.h"
#include "project/dm_matrix_window_store.h"
#include "project/lifetime_driver.h"
#include "project/database/locale_numbers.h"
#include "project/user_prompts.h"
#include "records/code_page_text.h"
#include "records/evaluation.h"
#include "shell/idle_handler.h"
#include "shell/widgets/float_edit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const TagProperty = "ormalixTag";

// The strand grid's material column: a drop-down of the library's materials that sets the row's MAT.
class TMaterialDelegate : public QStyledItemDelegate {
public:
    TMaterialDelegate(TDM& DM, QObject* Parent) : QStyledItemDelegate(Parent), DM(DM) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(Parent);
        for (int r = 0; r < DM.nxTMaterial.RecordCount(); ++r) {
            DM.nxTMaterial.MoveTo(r);
            combo->addItem(FromCodePage(DM.nxTMaterial.AsString("NAME")),
                           QVariant::fromValue<qlonglong>(DM.nxTMaterial.CurrentId()));
        }
        return combo;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        auto* combo = static_cast<QComboBox*>(Editor);
        combo->setCurrentIndex(combo->findText(Index.data().toString()));
    }

    void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Index) const override
    {
        auto* combo = static_cast<QComboBox*>(Editor);
        if (combo->currentIndex() < 0)
            return;
        if (DM.nxTLayers.RecNo() == Index.row() || DM.nxTLayers.MoveTo(Index.row()))
            WriteCurrentField(DM.nxTLayers, "MAT", static_cast<std::int64_t>(combo->currentData().toLongLong()));
    }

private:
    TDM& DM;
};

QTableView* Grid(QWidget* Parent, TDataSet& Set, std::vector<TGridColumn> Columns)
{
    auto* view = new QTableView(Parent);
    auto* model = new TDataSetModel(Set, std::move(Columns), view);
    model->Attach(view);
    return view;
}

// The height that shows a header and Rows rows of View without scrolling.
int HeightForRows(const QTableView& View, int Rows)
{
    return View.horizontalHeader()->sizeHint().height() + Rows * View.verticalHeader()->defaultSectionSize() +
           2 * View.frameWidth();
}

QWidget* MeasurementPage(TDataSet& Set, std::vector<TGridColumn> Columns, QTableView*& View)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    View = Grid(page, Set, std::move(Columns));
    layout->addWidget(View, 1);
    auto* form = new QFormLayout;
    auto* desc = new QLineEdit(page);
    BindLineEdit(desc, Set, "DESC");
    form->addRow("Measurement description:", desc);
    layout->addLayout(form);
    return page;
}

}  // namespace

bool ProjectEditorControlEnabled(int Tag, int Use, bool HasDevice)
{
    if (!HasDevice)
        return false;
    switch (Tag) {
    case EditorTag::StrandDataUse: return Use == useStrandData;
    case EditorTag::AreaEIUse: return Use == useAreaEI;
    case EditorTag::FactorUse: return Use == useFactor;
    case EditorTag::ModelUse: return Use < useNone;
    default: return true;
    }
}

QString FactorText(double Factor)
{
    QString text = QString::number(std::round(Factor * 100) / 100, 'f', 2);
    if (text.endsWith('0'))
        text.chop(1);
    return text.replace(u'.', QChar(DecimalSeparator()));
}

TfrmEditProject::TfrmEditProject(TDM& DM, TUserPrompts& Prompts, QWidget* Parent)
    : QDialog(Parent), DM(DM), Prompts(Prompts), Bundle(DM.Variant().BundleData)
{
    setWindowTitle("Edit project");
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->addTab(BuildProjectPage(), "&Project data");
    Pages->addTab(BuildRecordersPage(), "&Recorders");
    layout->addWidget(Pages);
    const TDialogButtons buttons = AddDialogButtonRow(this, layout, {.OkAccepts = false, .OkIsDefault = true});
    OKButton = buttons.Ok;
    CancelButton = buttons.Cancel;
    connect(OKButton, &QPushButton::clicked, this, [this] { PostAndClose(); });
    // Only a change of the focused recorder reloads the edits: posting the row (at every idle moment)
    // reloads the table too, and refilling then would take the text being typed away ("3." -> "3").
    auto focusChanged = [this] {
        if (this->DM.nxTDevices.CurrentId() != ShownDevice)
            RefreshNumEdits();
    };
    connect(&DM.nxTDevices, &TDataSet::CurrentChanged, this, focusChanged);
    connect(&DM.nxTDevices, &TDataSet::RowsReset, this, focusChanged);
    RefreshNumEdits();
}

void TfrmEditProject::Tag(QWidget* Control, int TagValue)
{
    Control->setProperty(TagProperty, TagValue);
}

TFloatEdit* TfrmEditProject::NumEdit(QWidget* Parent, const char* Field, int TagValue)
{
    auto* edit = new TFloatEdit(Parent);
    EditFields[edit] = Field;
    Tag(edit, TagValue);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (!Filling)
            NumEditChange(edit);
    });
    return edit;
}

QWidget* TfrmEditProject::BuildProjectPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const std::pair<const char*, const char*> fields[] = {
        {"Line:", "LINE"},         {"Voltage:", "VOLT"},   {"Name:", "NAME"},       {"Location:", "LOCATION"},
        {"Company:", "COMPANY"},   {"Engineer:", "ENGINEER"}, {"Terrain:", "TERRAIN"}, {"Damper:", "DAMPER"},
        {"Span width:", "SPAN"}};
    for (const auto& [label, field] : fields) {
        auto* edit = new QLineEdit(page);
        BindLineEdit(edit, DM.nxTProjects, field);
        form->addRow(label, edit);
    }
    auto* remark = new QPlainTextEdit(page);
    BindMemo(remark, DM.nxTProjects, "REMARK");
    form->addRow("Remarks:", remark);
    return page;
}

QWidget* TfrmEditProject::BuildRecordersPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Select a recorder:", page));
    DeviceList = Grid(page, DM.nxTDevices, {{"SERIALNO", {}, false}});
    DeviceList->setMaximumWidth(160);
    if (Bundle)
        Tag(DeviceList, EditorTag::StrandDataUse);  // disabled while the project has no recorder
    left->addWidget(DeviceList);
    layout->addLayout(left);

    auto* details = new QTabWidget(page);
    details->setUsesScrollButtons(false);  // all recorder pages in sight: the dialog is made wide enough
    auto* desc = new QWidget;
    auto* descForm = new QFormLayout(desc);
    auto* serial = new QLabel(desc);
    BindLabel(serial, DM.nxTDevices, "SERIALNO");
    auto* model = new QLabel(desc);
    BindLabel(model, DM.nxTDevices, "MODEL");
    auto* description = new QLineEdit(desc);
    BindLineEdit(description, DM.nxTDevices, "DESC");
    auto* comments = new QPlainTextEdit(desc);
    BindMemo(comments, DM.nxTDevices, "COMMENTS");
    Tag(description, EditorTag::AnyUse);
    Tag(comments, EditorTag::AnyUse);
    descForm->addRow("Recorder serial no.:", serial);
    descForm->addRow("Model", model);
    descForm->addRow("Recorder description:", description);
    descForm->addRow("Comments:", comments);
    details->addTab(desc, "&Description");

    QTableView* view = nullptr;
    std::vector<TGridColumn> matrixColumns{{"ID", "Meas. no.", false}, {"BEGIN", "First meas.", false},
                                           {"END", "Last meas.", false}, {"DESC", "Description", !Bundle}};
    if (Bundle)
        matrixColumns.erase(matrixColumns.begin());
    details->addTab(MeasurementPage(DM.nxTMatrices, std::move(matrixColumns), view), "&Matrices");
    Tag(view, EditorTag::StrandDataUse);
    details->addTab(MeasurementPage(DM.nxTTimeHist,
                                    {{"DATE", "Date/time", false}, {"MAXDIFF", "Max diff", false},
                                     {"DESC", "Description", !Bundle}},
                                    view),
                    "&Vibrations");
    Tag(view, EditorTag::StrandDataUse);
    details->addTab(MeasurementPage(DM.nxTSlowTimeHist,
                                    {{"FIRST", {}, false}, {"LAST", {}, false}, {"DESC", {}, !Bundle}}, view),
                    Bundle ? "&Wind/temperatues" : "&Wind/temperatures");
    Tag(view, EditorTag::StrandDataUse);
    if (Bundle) {
        // The bundle program keeps its measurement pages but does not show them.
        for (int page = 1; page < details->count(); ++page)
            SetTabShown(*details, page, false);
        details->addTab(BuildBundlePage(), "&Bundle data");
    } else {
        details->addTab(BuildSNPage(), "S&N-curve");
        details->addTab(BuildConductorPage(), "&Conductor data");
    }
    layout->addWidget(details, 1);
    return page;
}

QWidget* TfrmEditProject::BuildSNPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Parameters for SN-curve:", page));
    auto* grid = new QGridLayout;
    NumEditA = NumEdit(page, "A", EditorTag::ModelUse);
    NumEditB = NumEdit(page, "B", EditorTag::ModelUse);
    NumEditY = NumEdit(page, "Y", EditorTag::ModelUse);
    NumEditZ = NumEdit(page, "Z", EditorTag::ModelUse);
    NumEditM = NumEdit(page, "M", EditorTag::ModelUse);
    const std::pair<const char*, TFloatEdit*> sn[] = {
        {"A", NumEditA}, {"B", NumEditB}, {"Y", NumEditY}, {"Z", NumEditZ}, {"M", NumEditM}};
    int row = 0;
    for (const auto& [label, edit] : sn) {
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    grid->addWidget(new QLabel("with:", page), 0, 2);
    grid->addWidget(new QLabel("Sigma = A x N^Y for Sigma >= M", page), 1, 2);
    grid->addWidget(new QLabel("Sigma = B x N^Z for Sigma <   M", page), 2, 2);
    layout->addLayout(grid);
    auto* limits = new QGridLayout;
    NumEditMaxBend = NumEdit(page, "MAXBEND", EditorTag::ModelUse);
    NumEditMaxAmpl = NumEdit(page, "MAXAMP", EditorTag::AnyUse);
    limits->addWidget(new QLabel("Maximum bending strain (0-peak):", page), 0, 0);
    limits->addWidget(NumEditMaxBend, 0, 1);
    limits->addWidget(new QLabel("[µm/m]", page), 0, 2);
    limits->addWidget(new QLabel("Maximum bending amplitude:", page), 1, 0);
    limits->addWidget(NumEditMaxAmpl, 1, 1);
    limits->addWidget(new QLabel("[µm]", page), 1, 2);
    layout->addLayout(limits);
    layout->addStretch();
    return page;
}

QWidget* TfrmEditProject::BuildConductorPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* useBox = new QGroupBox("What to use", page);
    Tag(useBox, EditorTag::UseChoice);
    auto* useLayout = new QVBoxLayout(useBox);
    UseGroup = new QButtonGroup(useBox);
    const char* items[] = {"Strand data", "Area/EI", "Stress/ampli factor", "None"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(items[i], useBox);
        UseGroup->addButton(radio, i);
        useLayout->addWidget(radio);
    }
    connect(UseGroup, &QButtonGroup::idClicked, this, [this](int Id) {
        if (!Filling)
            WriteCurrentField(this->DM.nxTDevices, "USE", static_cast<std::int64_t>(Id));
    });
    layout->addWidget(useBox, 0, 0, 3, 1);

    auto* values = new QFormLayout;
    NumEditAREA = NumEdit(page, "AREA", EditorTag::AreaEIUse);
    NumEditEI = NumEdit(page, "EI", EditorTag::AreaEIUse);
    NumEditFACTOR = NumEdit(page, "FACTOR", EditorTag::FactorUse);
    values->addRow("Conductor area:", NumEditAREA);
    values->addRow("EI:", NumEditEI);
    values->addRow("Stress/ampli factor:", NumEditFACTOR);
    layout->addLayout(values, 0, 1);

    auto* strands = new QVBoxLayout;
    strands->addWidget(new QLabel("Strands data:", page));
    StrandGrid = Grid(page, DM.nxTLayers, {{"N", {}, true}, {"D", {}, true}, {"Material", "Material", true}});
    StrandGrid->setItemDelegateForColumn(2, new TMaterialDelegate(DM, StrandGrid));
    // A usual conductor has three or four layers: all in sight, also where the screen is small.
    constexpr int UsualLayerCount = 4;
    StrandGrid->setMinimumHeight(HeightForRows(*StrandGrid, UsualLayerCount));
    Tag(StrandGrid, EditorTag::StrandDataUse);
    strands->addWidget(StrandGrid);
    auto* navigator = new QHBoxLayout;
    const std::pair<const char*, std::function<void()>> nav[] = {
        {"Add a layer", [this] { DM.nxTLayers.Append(); }},
        {"Delete layer", [this] { if (DM.nxTLayers.RecNo() >= 0) DM.nxTLayers.Delete(); }},
        {"Save changes", [this] {
             if (CommitOpenEditor(*StrandGrid))
                 DM.nxTLayers.Post();
         }},
        {"Discard changes", [this] {
             DiscardOpenEditor(*StrandGrid);
             DM.nxTLayers.Cancel();
         }}};
    const char* glyphs[] = {"+", "-", "\u2713", "\u2715"};
    int g = 0;
    for (const auto& [hint, action] : nav) {
        auto* button = new QToolButton(page);
        button->setText(glyphs[g++]);
        button->setToolTip(hint);
        Tag(button, EditorTag::StrandDataUse);
        connect(button, &QToolButton::clicked, this, [this, action = action] {
            try {
                action();
            } catch (const EDatabaseError& e) {
                Prompts.Error(QString::fromStdString(e.what()));
            }
        });
        navigator->addWidget(button);
    }
    navigator->addStretch();
    strands->addLayout(navigator);
    layout->addLayout(strands, 1, 1);

    auto* conductor = new QFormLayout;
    MaterialLookup = new QComboBox(page);
    Tag(MaterialLookup, EditorTag::ModelUse);
    connect(MaterialLookup, &QComboBox::activated, this, [this](int Index) {
        if (!Filling && Index >= 0)
            WriteCurrentField(this->DM.nxTDevices, "MAT",
                              static_cast<std::int64_t>(MaterialLookup->itemData(Index).toLongLong()));
    });
    NumEditTEMP = NumEdit(page, "TEMP", EditorTag::ModelUse);
    NumEditSTRESS = NumEdit(page, "STRESS", EditorTag::ModelUse);
    NumEditDOUT = NumEdit(page, "DOUT", EditorTag::ModelUse);
    NumEditDIST = NumEdit(page, "DIST", EditorTag::UseChoice);
    conductor->addRow("Material of outer layer:", MaterialLookup);
    conductor->addRow("at temperature:", NumEditTEMP);
    conductor->addRow("Conductor tensile stress:", NumEditSTRESS);
    conductor->addRow("Strand diameter of outer layer:", NumEditDOUT);
    conductor->addRow("Distance between sensor and clamp:", NumEditDIST);
    layout->addLayout(conductor, 2, 1);

    layout->addWidget(new QLabel("NOTE: All data must be based on the units N,mm and °C", page), 3, 0, 1, 2);
    ResultLabel = new QLabel(page);
    layout->addWidget(ResultLabel, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    CalculateButton = new QPushButton("Calculate", page);
    Tag(CalculateButton, EditorTag::ModelUse);
    HelpButton = new QPushButton("Help", page);
    buttons->addStretch();
    buttons->addWidget(CalculateButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons, 5, 0, 1, 2);
    connect(CalculateButton, &QPushButton::clicked, this, [this] {
        if (HandInCellEditors())
            CalcFactor();
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    return page;
}

bool TfrmEditProject::HasDevice() const
{
    return DM.nxTDevices.Active() && DM.nxTDevices.RecNo() >= 0;
}

int TfrmEditProject::DeviceUse() const
{
    return HasDevice() ? static_cast<int>(DM.nxTDevices.AsInteger("USE")) : useNone;
}

void TfrmEditProject::FillMaterials()
{
    MaterialLookup->clear();
    if (!DM.nxTMaterial.Active())
        return;
    for (int r = 0; r < DM.nxTMaterial.RecordCount(); ++r) {
        const int name = 1;  // materials: ID, NAME, E
        const TValue id = DM.nxTMaterial.RowValue(r, 0);
        const TValue text = DM.nxTMaterial.RowValue(r, name);
        const auto* s = std::get_if<std::string>(&text);
        const auto* i = std::get_if<std::int64_t>(&id);
        MaterialLookup->addItem(s ? FromCodePage(*s) : QString(),
                                QVariant::fromValue<qlonglong>(i ? *i : 0));
    }
}

void TfrmEditProject::RefreshNumEdits()
{
    Filling = true;
    const bool has = HasDevice();
    ShownDevice = has ? DM.nxTDevices.CurrentId() : 0;
    for (const auto& [edit, field] : EditFields)
        edit->SetValue(has ? DM.nxTDevices.AsFloat(field) : 0);
    if (Bundle) {
        Filling = false;
        return;
    }
    if (QAbstractButton* use = UseGroup->button(DeviceUse()); use && has)
        use->setChecked(true);
    FillMaterials();
    MaterialLookup->setCurrentIndex(has ? MaterialLookup->findData(QVariant::fromValue<qlonglong>(
                                              DM.nxTDevices.AsInteger("MAT")))
                                        : -1);
    Filling = false;
}

void TfrmEditProject::NumEditChange(TFloatEdit* Edit)
{
    const auto it = EditFields.find(Edit);
    if (it != EditFields.end())
        WriteCurrentField(DM.nxTDevices, it->second, Edit->GetValue());
}

void TfrmEditProject::UpdateControls()
{
    if (Bundle) {
        // Bundle values stay pending in the row until OK or the close question; only the enabling.
        const bool has = HasDevice();
        for (QWidget* control : findChildren<QWidget*>())
            if (control->property(TagProperty).toInt() != EditorTag::Untagged)
                control->setEnabled(has);
        return;
    }
    try {
        if (DM.nxTDevices.Editing())
            DM.nxTDevices.Post();
    } catch (const EDatabaseError& e) {
        Prompts.Error(QString::fromStdString(e.what()));
    }
    const bool has = HasDevice();
    const int use = DeviceUse();
    if (!has || UseChoiceOf(use) == useNone)
        ResultLabel->clear();
    for (QWidget* control : findChildren<QWidget*>()) {
        const int tag = control->property(TagProperty).toInt();
        if (tag != EditorTag::Untagged)
            control->setEnabled(ProjectEditorControlEnabled(tag, use, has));
    }
}

void TfrmEditProject::CalcFactor()
{
    try {
        const TDataSet& d = DM.nxTDevices;
        double factor = -1;
        const TUseChoice use = UseChoiceOf(DeviceUse());
        if (use == useFactor) {
            factor = d.AsFloat("FACTOR");
        } else if (use != useNone) {
            TStressFactorParams params;
            params.DIST = d.AsFloat("DIST");
            params.STRESS = d.AsFloat("STRESS");
            params.TEMP = d.AsFloat("TEMP");
            params.DOUT = d.AsFloat("DOUT");
            params.EOut = d.AsFloat("EOut");
            if (use == useAreaEI) {
                params.AREA = d.AsFloat("AREA");
                params.EI = d.AsFloat("EI");
            } else {
                DM.nxTLayers.CheckBrowseMode();  // the layer being edited counts as it stands
                SumStrandData(LayerRowsOf(DM.nxTLayers), params.AREA, params.EI);
            }
            CalcStressFactor(params);
            factor = params.FACTOR;
        }
        if (factor > 0)
            ResultLabel->setText("Calculated stress/ampli factor: " + FactorText(factor));
        else
            ResultLabel->clear();
    } catch (const std::exception&) {
        Prompts.Warning(StressFactorFailedText);
        ResultLabel->clear();
    }
}

void TfrmEditProject::btnHelpClick()
{
    ShowHelpTopic(ProgramHelpFolder(QString::fromStdString(DM.Variant().ProgramName)), "conductor.html",
                  QString::fromStdString(DM.Variant().Title));
}

bool TfrmEditProject::HandInCellEditors()
{
    bool all = true;
    for (QTableView* grid : findChildren<QTableView*>())
        all = CommitOpenEditor(*grid) && all;
    return all;
}

void TfrmEditProject::PostAndClose()
{
    if (!HandInCellEditors())
        return;
    try {
        for (TDataSet* t : {&DM.nxTProjects, &DM.nxTDevices, &DM.nxTLayers})
            if (t->Active())
                t->CheckBrowseMode();
    } catch (const EDatabaseError& e) {
        Prompts.Error(QString::fromStdString(e.what()));
        return;
    }
    accept();
}

void TfrmEditProject::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (HasDevice() && !Bundle)
        CalcFactor();
    RefreshNumEdits();
    SetApplicationIdleHandler([this] { UpdateControls(); });
}

bool TfrmEditProject::CellTyped() const
{
    for (const QTableView* grid : findChildren<QTableView*>())
        if (OpenEditorChanged(*grid))
            return true;
    return false;
}

std::vector<TDataSet*> TfrmEditProject::PendingTables()
{
    std::vector<TDataSet*> pending;
    for (TDataSet* t : {&DM.nxTProjects, &DM.nxTDevices, &DM.nxTLayers}) {
        if (!t->Active())
            continue;
        t->UpdateRecord();
        if (t->Editing())
            pending.push_back(t);
    }
    return pending;
}

bool TfrmEditProject::MayClose()
{
    // A text typed into a cell is a change before it is handed in, and waits in its editor for the
    // answer: handing it in first would close the editor even when the answer is Cancel.
    if (!CellTyped() && PendingTables().empty())
        return true;
    TPromptAnswer answer;
    {
        const TCellEditorsKeptOpen keep;
        answer = Prompts.Question("Save changes?", true);
    }
    switch (answer) {
    case TPromptAnswer::Yes:
        if (!HandInCellEditors())
            return false;  // the refused text stays in its cell with the reason
        try {
            for (TDataSet* t : PendingTables())
                t->Post();
        } catch (const EDatabaseError& e) {
            Prompts.Error(QString::fromStdString(e.what()));
            return false;
        }
        return true;
    case TPromptAnswer::No:
        for (QTableView* grid : findChildren<QTableView*>())
            DiscardOpenEditor(*grid);
        for (TDataSet* t : PendingTables())
            t->Cancel();
        return true;
    case TPromptAnswer::Cancel:
        break;
    }
    return false;
}

void TfrmEditProject::reject()
{
    if (MayClose())
        QDialog::reject();
}
