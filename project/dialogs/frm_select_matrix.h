#pragma once
// "Select measurement": a stored count matrix of the open project.
#include "project/dialogs/stored_selection_dialog.h"

class TfrmSelectMatrix : public TStoredSelectionDialog {
    Q_OBJECT
public:
    explicit TfrmSelectMatrix(TDM& DM, QWidget* Parent = nullptr);
};
