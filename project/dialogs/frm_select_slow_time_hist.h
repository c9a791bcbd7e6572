#pragma once
// "Select wind/temperature": a stored wind/temperature history of the open project.
#include "project/dialogs/stored_selection_dialog.h"

class TfrmSelectSlowTimeHist : public TStoredSelectionDialog {
    Q_OBJECT
public:
    explicit TfrmSelectSlowTimeHist(TDM& DM, QWidget* Parent = nullptr);
};
