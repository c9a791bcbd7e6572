#pragma once
// The common frame of the dialogs that pick a stored measurement of the open project: the project's
// recorders above, the measurements of the recorder in focus below; the choice is the current row of
// the measurement table when the dialog closes with OK.
#include "project/dialogs/data_set_model.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class TDM;

class TStoredSelectionDialog : public QDialog {
    Q_OBJECT
public:
    TStoredSelectionDialog(TDM& DM, TDataSet& Measurements, const QString& Caption, const QString& DetailCaption,
                           std::vector<TGridColumn> DetailColumns, QWidget* Parent);

    QLabel* RecorderLabel = nullptr;
    QTableView* RecorderGrid = nullptr;
    QLabel* DetailLabel = nullptr;
    QTableView* DetailGrid = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // OK and Cancel hand the grids' open cell editors in first: a text a cell refuses keeps the
    // dialog open with the reason, since only Escape in the cell gives it up.
    void done(int Result) override;

protected:
    TDM& DM;
    QVBoxLayout* Layout = nullptr;  // room below the grids for a preview
};
