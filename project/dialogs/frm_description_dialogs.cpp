/*
 * Builds the recorder and measurement description dialogs as forms of widgets bound to data set
 * fields. Labels show fields of the current rows. The description line edits and the recorder's
 * comments memo write each keystroke into the current row. TMeasDescDialog lays out the shown rows
 * its subclasses pass, each a label, a data set and a field, and binds the description field of
 * the measurements data set it is given.
 */
#include "project/dialogs/frm_description_dialogs.h"

#include "platform/screen/dialog_buttons.h"
#include "project/dialogs/data_set_edits.h"
#include "project/dm.h"
#include "project/user_prompts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a label owned by Parent that follows the field through BindLabel.
QLabel* ShownField(QWidget* Parent, TDataSet& Set, const std::string& Field)
{
    auto* label = new QLabel(Parent);
    BindLabel(label, Set, Field);
    return label;
}

}  // namespace

TfrmEditRecDesc::TfrmEditRecDesc(TDM& DM, TUserPrompts& Prompts, QWidget* Parent) : QDialog(Parent), Prompts(Prompts)
{
    setWindowTitle("Edit Recorder Description");
    // The width is fixed; the height has only a minimum.
    setFixedWidth(517);
    setMinimumHeight(345);
    // Opened for the recorder just added, so it has no recorder list (nor the caption of one).
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    SerialNo = ShownField(this, DM.nxTDevices, "SERIALNO");
    Model = ShownField(this, DM.nxTDevices, "MODEL");
    Description = new QLineEdit(this);
    BindLineEdit(Description, DM.nxTDevices, "DESC");
    Comments = new QPlainTextEdit(this);
    BindMemo(Comments, DM.nxTDevices, "COMMENTS");
    form->addRow("Recorder serial no.:", SerialNo);
    form->addRow("Model", Model);
    form->addRow("Recorder description:", Description);
    form->addRow("Comments:", Comments);
    layout->addLayout(form);
    // Of the button row, only the Help button is kept, to show the no-help message.
    HelpButton = AddDialogButtonRow(this, layout, {.OkIsDefault = true, .WithHelp = true}).Help;
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowNoHelpMessage(); });
}

void TfrmEditRecDesc::ShowNoHelpMessage()
{
    Prompts.Information("Sorry, currently no Help available.");
}

TMeasDescDialog::TMeasDescDialog(TDM& DM, TDataSet& Measurements, const std::vector<TShown>& Shown, QWidget* Parent)
    : QDialog(Parent)
{
    setWindowTitle("Edit Measurement Description");
    resize(549, 195);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The recorder's serial number from the devices table always comes first, ahead of the
    // subclass's rows.
    form->addRow("Recorder serial no.:", ShownField(this, DM.nxTDevices, "SERIALNO"));
    for (const TShown& s : Shown)
        form->addRow(s.Label, ShownField(this, *s.Set, s.Field));
    Description = new QLineEdit(this);
    // The description is the only editable field; it writes into the Measurements data set that
    // each subclass passes.
    BindLineEdit(Description, Measurements, "DESC");
    form->addRow("Measurement description:", Description);
    layout->addLayout(form);
    AddDialogButtonRow(this, layout, {.OkIsDefault = true, .WithHelp = true});  // its Help... does nothing
}

// Matrix descriptions show the matrix row's ID, begin and end.
TfrmEditMeasDesc::TfrmEditMeasDesc(TDM& DM, QWidget* Parent)
    : TMeasDescDialog(DM, DM.nxTMatrices,
                      {{"Measurement serial no.", &DM.nxTMatrices, "ID"},
                       {"Measurement begin:", &DM.nxTMatrices, "BEGIN"},
                       {"Measurement end:", &DM.nxTMatrices, "END"}},
                      Parent)
{
}

// Time history descriptions show ID, date/time and MAXDIFF from the time history table.
TfrmEditTimeHistDesc::TfrmEditTimeHistDesc(TDM& DM, QWidget* Parent)
    : TMeasDescDialog(DM, DM.nxTTimeHist,
                      {{"Measurement serial no.", &DM.nxTTimeHist, "ID"},
                       {"Measurement date/time:", &DM.nxTTimeHist, "DATE"},
                       {"MaxDiff:", &DM.nxTTimeHist, "MAXDIFF"}},
                      Parent)
{
}

TfrmEditSlowTimeHistDesc::TfrmEditSlowTimeHistDesc(TDM& DM, QWidget* Parent)
    : TMeasDescDialog(DM, DM.nxTSlowTimeHist,
                      {{"Measurement serial no.", &DM.nxTSlowTimeHist, "ID"},
                       {"First meas.:", &DM.nxTSlowTimeHist, "FIRST"},
                       {"Last meas.:", &DM.nxTSlowTimeHist, "LAST"}},
                      Parent)
{
}
