#include "shell/main_window/termination_request.h"

#include "shell/main_window/frm_about.h"
#include "shell/main_window/frm_main.h"

#include "platform/report/report_preview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(SignalPipe[1], &byte, 1);
}

// The OK of a box with nothing to choose: a message box with OK alone, or the About box once its OK
// is live (not while it is the start-up's splash).
QAbstractButton* OnlyButtonOfInformingBox(QWidget* Window)
{
    if (!Window->isVisible())
        return nullptr;
    if (auto* about = qobject_cast<TfrmAbout*>(Window))
        return about->OKButton->isEnabled() ? about->OKButton : nullptr;
    auto* box = qobject_cast<QMessageBox*>(Window);
    if (!box)
        return nullptr;
    const QList<QAbstractButton*> buttons = box->buttons();
    if (buttons.size() != 1 || box->buttonRole(buttons.front()) != QMessageBox::AcceptRole)
        return nullptr;
    return buttons.front();
}

// A report preview only shows what the project holds; it closes unless a dialog of its own (the PDF
// file name, the printer) is open over it and waits for its answer.
bool IsIdlePreview(QWidget* Window)
{
    return qobject_cast<TReportPreview*>(Window) && Window->isVisible() && QApplication::activeModalWidget() == Window;
}

// A menu open from the menu bar or a toolbar's drop-down button asks nothing; the drop-down's own
// loop holds the main loop until it closes.
void CloseMenus()
{
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget()) {
        popup->close();
        if (popup == QApplication::activePopupWidget())
            return;
    }
}

void CloseInformingBoxes()
{
    CloseMenus();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (QAbstractButton* ok = OnlyButtonOfInformingBox(window)) {
            // Closed at once, the box reaches no one on screen; the session's log keeps what it said.
            if (auto* box = qobject_cast<QMessageBox*>(window))
                std::fprintf(stderr, "%s\n", qPrintable(box->text()));
            ok->click();
        } else if (IsIdlePreview(window)) {
            static_cast<QDialog*>(window)->reject();
        }
    }
}

}  // namespace

void CatchTerminationSignals()
{
    // A signal handler may only write: the pipe carries the signal to the event loop.
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

TTerminationRequest::TTerminationRequest()
{
    Retry.setInterval(50);
    connect(&Retry, &QTimer::timeout, this, [this] { TryClose(); });
}

void TTerminationRequest::ListenToSignals()
{
    if (SignalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(SignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        Request();
    });
}

void TTerminationRequest::Request()
{
    HandedToBusyWindow = false;
    CloseInformingBoxes();
    Retry.start();
    TryClose();
}

void TTerminationRequest::TryClose()
{
    // The window carries out the close it noted once its operation has ended; that close is this
    // request's, and Cancel at its question ends the request too. Its question is answered by the
    // user at the screen, who reads what follows (a refused save) for themselves.
    if (HandedToBusyWindow && !Main->Busy()) {
        if (!Main->CloseRequestedWhileBusy())
            Retry.stop();
        return;
    }
    // Boxes shown after the request (the end of an operation, the start-up's refusals) inform too.
    CloseInformingBoxes();
    if (!Main)
        return;
    // A busy window only notes the close (it asks nothing then), also under its progress box: the
    // operation ends or finishes first.
    if (Main->Busy()) {
        Main->CloseForSession();
        HandedToBusyWindow = true;
        return;
    }
    // Otherwise the close waits for an open dialog to be answered, for the start-up to finish, and
    // for the code that ran a box's own event loop to go on: it runs from the main loop only.
    if (QApplication::activeModalWidget() || !Main->StartUpDone() || QThread::currentThread()->loopLevel() > 1)
        return;
    // Refused only when the user chose to keep the program open (Cancel at the question about
    // unsaved changes, or a refused save that the user has then read): the request is over.
    Retry.stop();
    Main->close();
}
