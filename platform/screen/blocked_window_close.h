#pragma once
// The window manager's close of a window that a modal box blocks (its title bar's close button while
// a progress box is up): Qt drops it, as a blocked window takes no input. A TBlockedWindowClose hands
// it to its owner instead, who may note it and close once the box is gone. The close comes from the X
// server: the program runs on xcb, under Wayland through XWayland.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

// The window manager's close is the client message WM_PROTOCOLS carrying WM_DELETE_WINDOW.
struct TWindowCloseAtoms {
    std::uint32_t Protocols = 0;
    std::uint32_t DeleteWindow = 0;
};
// The atoms by their names, as InternAtom gives them.
TWindowCloseAtoms WindowCloseAtoms(const std::function<std::uint32_t(const char* Name)>& InternAtom);
// The atoms of the X server the program runs on; zeros without one (then no X event comes either).
TWindowCloseAtoms X11WindowCloseAtoms();

class TBlockedWindowClose : public QObject, public QAbstractNativeEventFilter {
public:
    // OnClose runs for each close of Window asked while a modal box blocks it; Qt still drops it after.
    TBlockedWindowClose(QWidget& Window, std::function<void()> OnClose);
    ~TBlockedWindowClose() override;

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget& Window;
    std::function<void()> OnClose;
    TWindowCloseAtoms Atoms;
    bool Blocked;
};
