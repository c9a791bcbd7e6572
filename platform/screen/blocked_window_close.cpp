/*
 * Passes the close request of the window manager to a callback while a modal window blocks the
 * watched window. The atoms naming that request are interned once on construction; an event filter
 * on the window follows Qt's WindowBlocked and WindowUnblocked events, and a native filter on the
 * application matches each X client message against the atoms and the window's X id. The native
 * filter never consumes an event, so Qt still handles it after the callback.
 */
#include "platform/screen/blocked_window_close.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t InternedAtom(xcb_connection_t* Connection, const char* Name)
{
    // only_if_exists is 0, so the server creates the atom when it has none; the call waits for the
    // reply, and a failed request gives 0.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(std::strlen(Name)), Name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

}  // namespace

TWindowCloseAtoms WindowCloseAtoms(const std::function<std::uint32_t(const char* Name)>& InternAtom)
{
    return {InternAtom("WM_PROTOCOLS"), InternAtom("WM_DELETE_WINDOW")};
}

TWindowCloseAtoms X11WindowCloseAtoms()
{
    // Without a Qt application or an X11 connection both atoms stay zero.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    return WindowCloseAtoms([connection](const char* Name) { return InternedAtom(connection, Name); });
}

// Blocked starts from whether another window is modal now, as events sent before the filter is
// installed do not reach it.
TBlockedWindowClose::TBlockedWindowClose(QWidget& Window, std::function<void()> OnClose)
    : Window(Window), OnClose(std::move(OnClose)), Atoms(X11WindowCloseAtoms()),
      Blocked(QGuiApplication::modalWindow() && QGuiApplication::modalWindow() != Window.windowHandle())
{
    Window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TBlockedWindowClose::~TBlockedWindowClose()
{
    // Only the native filter needs removing; Qt drops the object event filter when this QObject is
    // destroyed.
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TBlockedWindowClose::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == &Window && Event->type() == QEvent::WindowBlocked)
        Blocked = true;
    else if (Watched == &Window && Event->type() == QEvent::WindowUnblocked)
        Blocked = false;
    return false;
}

bool TBlockedWindowClose::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    if (!Blocked || EventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    // The top bit of response_type marks an event sent by another client, as the window manager's
    // close is, so it is masked off before the type is compared.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* message = static_cast<const xcb_client_message_event_t*>(Message);
    // A close request has 32-bit data with WM_DELETE_WINDOW as its first word, sent as
    // WM_PROTOCOLS to this window's X id.
    if (message->format == 32 && message->type == Atoms.Protocols && message->data.data32[0] == Atoms.DeleteWindow &&
        message->window == Window.internalWinId())
        OnClose();
    return false;  // Qt goes on to drop it
}
