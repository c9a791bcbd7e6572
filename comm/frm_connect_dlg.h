#pragma once
// TfrmConnect: 'Connect to recorder'. Runs the connect thread at once; closes by itself when the
// thread ends (OK when the recorder answered) or at once on Cancel (result 99; the thread is asked
// to stop and the communication form keeps it until it has ended).
#include "comm/connect_thrd.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TfrmComm;

class TfrmConnect : public QDialog {
    Q_OBJECT
public:
    TfrmConnect(TfrmComm& Comm, std::string RecorderId, QWidget* Parent = nullptr);
    ~TfrmConnect() override;

    int ResultCode = 2;  // 0 connected, 2 not connected, 99 cancelled
    bool Running() const { return FRunning; }

    QLabel* lblStatus;
    QProgressBar* SecondsBar;
    QPushButton* btnCancel;

    void btnCancelClick();
    void reject() override {}  // Escape does nothing; Cancel closes through btnCancelClick

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void Close(int Result);

    TfrmComm& FComm;
    std::string FRecorderId;
    std::shared_ptr<TGuiPostBox> FBox;
    std::unique_ptr<TConnectThrd> FThread;
    bool FRunning = false;
    bool FClosing = false;
};
