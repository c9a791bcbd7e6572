#pragma once
// The client message a window manager sends when the user closes a window, handed to the program's
// native event filters as the xcb platform hands it (which then drops it for a blocked window).
#include "platform/screen/blocked_window_close.h"

#include <QAbstractEventDispatcher>
#include <QWidget>

#include <xcb/xcb.h>

inline void SendWindowManagerMessage(std::uint32_t WindowId, std::uint32_t Protocol)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = WindowId;
    message.type = X11WindowCloseAtoms().Protocols;
    message.data.data32[0] = Protocol;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &message, &result);
}

inline void SendWindowManagerClose(QWidget& Window)
{
    SendWindowManagerMessage(static_cast<std::uint32_t>(Window.winId()), X11WindowCloseAtoms().DeleteWindow);
}
