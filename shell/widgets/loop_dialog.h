#pragma once
// TLoopDialog: a dialog whose work loop runs on the GUI thread and polls a stop flag. Closing the
// form while the loop is on the stack only asks it to stop; the form closes once the loop has ended.
#include <QDialog>

class QCloseEvent;

class TLoopDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    bool Running = false;
    bool StopRequested = false;

    // The Close/Cancel button: stops the loop and closes now, or when the loop has ended.
    void RequestStopAndClose();

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Called after the loop has returned: completes a close asked for while it ran.
    void AcceptIfCloseRequested();

    bool CloseRequested = false;
};
