// The window manager's close of a window that a modal box blocks reaches the window's owner.
#include "platform/screen/blocked_window_close.h"
#include "tests/support/window_manager_close.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(BlockedWindowClose, OnlyTheWindowManagersCloseOfTheBlockedWindowReachesTheOwner)
{
    struct TCase {
        const char* Name;
        bool BoxUp;
        bool OtherWindow;
        bool OtherProtocol;  // another WM_PROTOCOLS message, as WM_TAKE_FOCUS
        int Closes;
    };
    const TCase cases[] = {
        {"the blocked window's close", true, false, false, 1},
        {"a close without a box (Qt delivers it itself)", false, false, false, 0},
        {"the close of another window", true, true, false, 0},
        {"another message of the window manager", true, false, true, 0},
    };
    for (const TCase& c : cases) {
        QWidget window, other;
        window.show();
        other.show();
        int closes = 0;
        TBlockedWindowClose watch(window, [&] { ++closes; });
        QDialog box(&window);
        box.setWindowModality(Qt::ApplicationModal);
        if (c.BoxUp)
            box.show();
        QApplication::processEvents();
        const TWindowCloseAtoms atoms = X11WindowCloseAtoms();
        SendWindowManagerMessage(static_cast<std::uint32_t>((c.OtherWindow ? other : window).winId()),
                                 c.OtherProtocol ? atoms.DeleteWindow + 1 : atoms.DeleteWindow);
        EXPECT_EQ(closes, c.Closes) << c.Name;

        box.hide();
        QApplication::processEvents();
        SendWindowManagerClose(window);
        EXPECT_EQ(closes, c.Closes) << c.Name << ": once the box is gone, Qt delivers the close itself";
    }
}

// The window manager closes a window with the client message WM_PROTOCOLS carrying WM_DELETE_WINDOW,
// whatever numbers the X server gives these names; any other name (WM_TAKE_FOCUS, WM_STATE) is
// another message. Each name gets its own number here, as on a real server.
TEST(BlockedWindowClose, TheCloseIsKnownByTheWindowManagersAtomNames)
{
    std::map<std::string, std::uint32_t> server;
    const TWindowCloseAtoms atoms = WindowCloseAtoms([&server](const char* Name) {
        return server.try_emplace(Name, static_cast<std::uint32_t>(100 + server.size())).first->second;
    });
    const auto named = [&server](const char* Name) {
        const auto atom = server.find(Name);
        return atom == server.end() ? 0u : atom->second;  // 0: never asked for
    };
    EXPECT_EQ(atoms.Protocols, named("WM_PROTOCOLS"));
    EXPECT_EQ(atoms.DeleteWindow, named("WM_DELETE_WINDOW"));
}
