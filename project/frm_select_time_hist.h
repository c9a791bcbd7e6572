#pragma once
// "Select vibration" from the open project, with a preview of the time history in focus.
#include "project/stored_selection_dialog.h"

class QCustomPlot;

class TfrmSelectTimeHist : public TStoredSelectionDialog {
    Q_OBJECT
public:
    explicit TfrmSelectTimeHist(TDM& DM, QWidget* Parent = nullptr);

    void ShowPreview();
    QCustomPlot* Chart1 = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
