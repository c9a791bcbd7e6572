// The main window while a recorder action or a long operation runs: a close waits for its end.
#include "platform/screen/blocked_window_close.h"
#include "shell/main_window/frm_main.h"

#include <QTimer>

TfrmMain::TBusy::TBusy(TfrmMain& Main) : Main(Main)
{
    if (Main.BusyDepth++ > 0)
        return;
    // The operation's progress, wait or input box blocks the window, and Qt drops the window manager's
    // close of a blocked window: it is noted like a close Qt delivers to the busy window.
    WindowManagerClose = std::make_unique<TBlockedWindowClose>(Main, [&Main] { Main.NoteCloseWhileBusy(); });
}

TfrmMain::TBusy::~TBusy()
{
    WindowManagerClose.reset();
    if (--Main.BusyDepth > 0 || !Main.CloseRefusedBusy)
        return;
    // The operation has stored and shown its results; the close goes on from the event loop once the
    // command has returned, through the question about unsaved changes, so nothing it brought is lost.
    QTimer::singleShot(0, &Main, [&Main = Main] {
        Main.CloseRefusedBusy = false;
        Main.SessionCloseRefusedBusy = false;
        Main.close();
    });
}

void TfrmMain::NoteCloseWhileBusy()
{
    CloseRefusedBusy = true;
    if (OnCloseWhileBusy)
        OnCloseWhileBusy();
}

void TfrmMain::CloseForSession()
{
    if (Busy())
        SessionCloseRefusedBusy = true;
    close();
}
