#pragma once
// TfrmWaitDlg: 'Operation in progress' during a single measurement. It has no buttons and cannot be
// closed by the user: the keep-alive thread's reports close it (done: OK; the thread's end during
// the countdown: Cancel). A failed poll is the communication form's to count, not a reason to stop
// waiting for a recorder that measures.
#include <QDialog>

class TfrmComm;

class TfrmWaitDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWaitDlg(TfrmComm& Comm, QWidget* Parent = nullptr);

    void WaitDone() { Finish(Accepted); }
    void PingEnded(bool WaitCounterSet);
    void reject() override {}  // Escape does nothing

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void Finish(int Result);
    bool FFinishing = false;
};
