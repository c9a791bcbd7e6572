#pragma once
// A request from outside to end the program (logout, shutdown, kill): the main window closes the
// ordinary way, so the settings are written and unsaved changes are asked about. A box that only
// informs is closed as if OK was pressed, its text written to standard error as no one reads it on
// screen any more, and a report preview and an open menu are closed too; a dialog that asks stays, and
// the close goes on once it is answered; a busy window closes once its operation has ended (the
// firmware upload ends between two blocks when it learns of the close). Once the user has answered
// the close's question, the boxes that follow are the user's: a refused save is shown, not closed.
// A request that comes before the main window exists closes the start-up's boxes and waits for it.
#include <QObject>
#include <QTimer>

class TfrmMain;

// From now on SIGTERM, SIGINT and SIGHUP are kept for TTerminationRequest::ListenToSignals instead of
// ending the process; call it before anything is made that a close should write.
void CatchTerminationSignals();

class TTerminationRequest : public QObject {
public:
    TTerminationRequest();
    explicit TTerminationRequest(TfrmMain& Main) : TTerminationRequest() { SetMainWindow(Main); }

    // The window a request closes; one that came before goes on with it.
    void SetMainWindow(TfrmMain& Window) { Main = &Window; }

    // Turns the signals that CatchTerminationSignals keeps, those already caught too, into Request.
    void ListenToSignals();
    void Request();
    bool Pending() const { return Retry.isActive(); }

private:
    void TryClose();

    TfrmMain* Main = nullptr;
    QTimer Retry;
    bool HandedToBusyWindow = false;  // the close was noted by a busy window, which carries it out
};
