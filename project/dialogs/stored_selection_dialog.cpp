#include "project/dialogs/stored_selection_dialog.h"

#include "platform/screen/dialog_buttons.h"
#include "project/cell_editor.h"
#include "project/dm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TStoredSelectionDialog::TStoredSelectionDialog(TDM& DM, TDataSet& Measurements, const QString& Caption,
                                               const QString& DetailCaption, std::vector<TGridColumn> DetailColumns,
                                               QWidget* Parent)
    : QDialog(Parent), DM(DM)
{
    setWindowTitle(Caption);
    Layout = new QVBoxLayout(this);
    RecorderLabel = new QLabel("Select a recorder:", this);
    RecorderGrid = new QTableView(this);
    auto* recorders = new TDataSetModel(DM.nxTDevices, {{"SERIALNO", {}, false}, {"DESC", {}, true}}, this);
    recorders->Attach(RecorderGrid);
    DetailLabel = new QLabel(DetailCaption, this);
    DetailGrid = new QTableView(this);
    auto* details = new TDataSetModel(Measurements, std::move(DetailColumns), this);
    details->Attach(DetailGrid);
    Layout->addWidget(RecorderLabel);
    Layout->addWidget(RecorderGrid, 1);
    Layout->addWidget(DetailLabel);
    Layout->addWidget(DetailGrid, 2);
    const TDialogButtons buttons = AddDialogButtonRow(this, Layout, {.OkIsDefault = true});
    OKButton = buttons.Ok;
    CancelButton = buttons.Cancel;
    connect(DetailGrid, &QTableView::doubleClicked, this, &QDialog::accept);
}

void TStoredSelectionDialog::done(int Result)
{
    const bool recorders = CommitOpenEditor(*RecorderGrid);
    if (!CommitOpenEditor(*DetailGrid) || !recorders)
        return;
    QDialog::done(Result);
}
