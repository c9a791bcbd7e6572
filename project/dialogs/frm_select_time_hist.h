#pragma once
// "Select vibration" from the open project, with a preview of the time history in focus.
#include "project/dialogs/stored_selection_dialog.h"

class QCustomPlot;
class QLabel;

class TfrmSelectTimeHist : public TStoredSelectionDialog {
    Q_OBJECT
public:
    explicit TfrmSelectTimeHist(TDM& DM, QWidget* Parent = nullptr);

    void ShowPreview();
    QCustomPlot* PreviewChart = nullptr;
    // Says what is wrong when the row in focus is damaged; its preview then stays empty.
    QLabel* DamageLabel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
