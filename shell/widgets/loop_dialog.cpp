#include "shell/widgets/loop_dialog.h"

#include <QCloseEvent>

void TLoopDialog::RequestStopAndClose()
{
    StopRequested = true;
    CloseRequested = true;
    if (!Running)
        accept();
}

void TLoopDialog::closeEvent(QCloseEvent* Event)
{
    StopRequested = true;
    if (Running) {
        // The loop is still on the stack below this event; it closes the form when it has ended.
        CloseRequested = true;
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TLoopDialog::AcceptIfCloseRequested()
{
    if (CloseRequested)
        accept();
}
