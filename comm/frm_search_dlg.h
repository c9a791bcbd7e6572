#pragma once
// TfrmBroadCast: 'Search for recorders'. Runs the search thread and lists the recorder ids found;
// it cannot be closed while a search runs.
#include "comm/broadcast_thrd.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class TfrmComm;

// The recorder ids kept in the settings file's [Devices] section.
QStringList ReadStoredRecorderIds(const QString& FileName);
void WriteStoredRecorderIds(const QString& FileName, const QStringList& Ids);
// The row of the list's selected entry; -1 when none is selected. A list with the keyboard focus
// has a current row without a selection, which is no choice of the user's.
int SelectedRow(const QListWidget& List);

class TfrmBroadCast : public QDialog {
    Q_OBJECT
public:
    TfrmBroadCast(TfrmComm& Comm, QWidget* Parent = nullptr);
    ~TfrmBroadCast() override;

    int SelectedIndex = -1;
    bool Running() const { return FRunning; }
    QStringList Ids() const;

    QListWidget* lbDevices;
    QLabel* lblProgress;
    QProgressBar* SecondsBar;
    QPushButton* btnStartStop;
    QPushButton* btnConnect;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void UpdateControls();
    void btnStartStopClick();
    void btnConnectClick();
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    TfrmComm& FComm;
    std::shared_ptr<TGuiPostBox> FBox;
    std::unique_ptr<TBroadCastThrd> FThread;
    bool FRunning = false;
};
