/*
 * Stores and restores a top-level window's normal rectangle and maximised state in an ini section,
 * and through an event filter on the window snaps it to the desktop edges and drags it by its
 * client area. The constructor attaches one instance per window, as its child and its event
 * filter. ReadPlacement and WritePlacement follow the Save switches, while Restore and Save force
 * position and size on for one call. A read rectangle is moved onto the primary screen's virtual
 * desktop before it is applied.
 */
#include "shell/widgets/form_size.h"

#include "platform/screen/screen_fit.h"
#include "records/my_ini_file.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>

namespace {

QRect DesktopRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024x768 desktop at the origin is assumed.
    return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

QRect NormalRect(const QWidget& Window)
{
    // For a maximised or full-screen window the remembered normal geometry is used, not the one
    // filling the screen.
    return Window.isMaximized() || Window.isFullScreen() ? Window.normalGeometry() : Window.geometry();
}

}  // namespace

QPoint MagnetPosition(QPoint Proposed, QSize Size, const QRect& Desktop, int Distance)
{
    int x = Proposed.x();
    int y = Proposed.y();
    const int right = Desktop.x() + Desktop.width();
    const int bottom = Desktop.y() + Desktop.height();
    // Each edge within Distance of a desktop edge snaps onto it; bottom and right are checked
    // last, so they win for a window larger than the desktop. Desktop 0,0 1920x1080, Distance 32,
    // window 400x300 proposed at (20, 700): x becomes 0, and y stays 700 because 700 + 300 = 1000
    // is not beyond 1048.
    if (x < Desktop.x() + Distance)
        x = Desktop.x();
    if (y < Desktop.y() + Distance)
        y = Desktop.y();
    if (y + Size.height() > bottom - Distance)
        y = bottom - Size.height();
    if (x + Size.width() > right - Distance)
        x = right - Size.width();
    return {x, y};
}

QRect KeepOnDesktop(QRect Stored, const QRect& Desktop)
{
    const int right = Desktop.x() + Desktop.width();
    const int bottom = Desktop.y() + Desktop.height();
    // Right and bottom are pulled in first, then left and top, so left and top win when the window
    // is larger than the desktop. On desktop 0,0 1920x1080, a stored 400x300 at (1800, 100) moves
    // to (1520, 100).
    if (Stored.x() + Stored.width() > right)
        Stored.moveLeft(right - Stored.width());
    if (Stored.y() + Stored.height() > bottom)
        Stored.moveTop(bottom - Stored.height());
    // A window wider than the desktop keeps its left edge (and its caption) on the desktop.
    if (Stored.x() < Desktop.x())
        Stored.moveLeft(Desktop.x());
    if (Stored.y() < Desktop.y())
        Stored.moveTop(Desktop.y());
    return Stored;
}

TFormSize::TFormSize(QWidget* Owner) : QObject(nullptr), Owner(Owner)
{
    if (!Owner || !Owner->isWindow())
        throw EFormSizeError("Control parent must be a form!");
    // This object gets its parent only after the search, so it cannot find itself; only direct
    // children count.
    if (Owner->findChild<TFormSize*>(QString(), Qt::FindDirectChildrenOnly))
        throw EFormSizeError("The form already contains a TFormSize component");
    setParent(Owner);
    SaveKey = Owner->objectName();
    // The filter receives the owner's move and mouse events, which eventFilter handles.
    Owner->installEventFilter(this);
}

QString TFormSize::SectionName() const
{
    QString name = SaveKey;
    if (SaveUser) {
        // USER falls back to LOGNAME; with both unset, the section ends in a lone "-". With key
        // "Main" and both switches on, the section is "Main-<user>-<host>".
        QString user = qEnvironmentVariable("USER");
        if (user.isEmpty())
            user = qEnvironmentVariable("LOGNAME");
        name += QLatin1Char('-') + user;
    }
    if (SaveMachine)
        name += QLatin1Char('-') + QSysInfo::machineHostName();
    return name;
}

QString TFormSize::Version() const
{
    const unsigned v = VersionNumber();
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

void TFormSize::ReadPlacement()
{
    // Without a file name, or without a key (an owner that has no object name), nothing is read or
    // written.
    if (SaveName.isEmpty() || SaveKey.isEmpty())
        return;
    const TMyIniFile ini(SaveName);
    const QString section = SectionName();
    // The current normal rectangle gives the default for every value that is missing from the file
    // or switched off.
    const QRect current = NormalRect(*Owner);
    int left = current.x(), top = current.y();
    int right = current.x() + current.width(), bottom = current.y() + current.height();
    if (SavePosition) {
        left = ini.ReadInteger(section, QStringLiteral("Left"), left);
        top = ini.ReadInteger(section, QStringLiteral("Top"), top);
    }
    bool maximized = Owner->isMaximized();
    if (SaveSize) {
        right = ini.ReadInteger(section, QStringLiteral("Right"), right);
        bottom = ini.ReadInteger(section, QStringLiteral("Bottom"), bottom);
        maximized = ini.ReadBool(section, QStringLiteral("Maximized"), maximized);
    }
    // A size that is switched off, or stored as not positive (right <= left), keeps the current
    // width and height at the read position.
    if (!SaveSize || right <= left || bottom <= top) {
        right = left + current.width();
        bottom = top + current.height();
    }
    const QRect normal = KeepOnDesktop(QRect(left, top, right - left, bottom - top), DesktopRect());
    // Qt keeps the normal rectangle of a maximised window, so it is written back unchanged.
    Owner->setWindowState(Owner->windowState() & ~Qt::WindowMaximized);
    Owner->setGeometry(normal);
    // Stored on a larger screen: its frame and status bar stay on this one.
    FitToScreen(*Owner);
    if (maximized)
        Owner->setWindowState(Owner->windowState() | Qt::WindowMaximized);
}

void TFormSize::WritePlacement()
{
    if (SaveName.isEmpty() || SaveKey.isEmpty())
        return;
    TMyIniFile ini(SaveName);
    const QString section = SectionName();
    const QRect normal = NormalRect(*Owner);
    if (SavePosition) {
        ini.WriteInteger(section, QStringLiteral("Left"), normal.x());
        ini.WriteInteger(section, QStringLiteral("Top"), normal.y());
    }
    if (SaveSize) {
        ini.WriteInteger(section, QStringLiteral("Right"), normal.x() + normal.width());
        ini.WriteInteger(section, QStringLiteral("Bottom"), normal.y() + normal.height());
        ini.WriteBool(section, QStringLiteral("Maximized"), Owner->isMaximized());
    }
}

namespace {

// Turns SavePosition and SaveSize on for its lifetime and puts the previous values back in its
// destructor, also when the read or write throws.
struct TForceBoth {
    TFormSize& Size;
    bool Position, Dimensions;
    explicit TForceBoth(TFormSize& S) : Size(S), Position(S.SavePosition), Dimensions(S.SaveSize)
    {
        Size.SavePosition = Size.SaveSize = true;
    }
    ~TForceBoth()
    {
        Size.SavePosition = Position;
        Size.SaveSize = Dimensions;
    }
};

}  // namespace

void TFormSize::Restore()
{
    TForceBoth force(*this);
    ReadPlacement();
}

void TFormSize::Save()
{
    TForceBoth force(*this);
    WritePlacement();
}

bool TFormSize::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the owner's events are handled, and every event is passed on by returning false, so the
    // window still moves, clicks and releases as usual.
    if (Watched != Owner)
        return false;
    switch (Event->type()) {
    case QEvent::Move:
        // Snapping uses the frame size and applies only to a visible, non-maximised window; the
        // comparison keeps the Move caused by Owner->move from moving the window again.
        if (Magnet && Owner->isVisible() && !Owner->isMaximized()) {
            const QPoint snapped = MagnetPosition(Owner->pos(), Owner->frameGeometry().size(), DesktopRect(),
                                                  MagnetDistance);
            if (snapped != Owner->pos())
                Owner->move(snapped);
        }
        break;
    case QEvent::MouseButtonPress:
        if (DragAlways) {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            if (mouse->button() == Qt::LeftButton) {
                Dragging = true;
                // The offset from the frame's top-left corner to the pointer keeps the grabbed
                // point under the pointer while the window is dragged.
                DragOffset = mouse->globalPosition().toPoint() - Owner->frameGeometry().topLeft();
            }
        }
        break;
    case QEvent::MouseMove:
        if (Dragging) {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            Owner->move(mouse->globalPosition().toPoint() - DragOffset);
        }
        break;
    // Any button release ends a drag, not only the left one.
    case QEvent::MouseButtonRelease: Dragging = false; break;
    default: break;
    }
    return false;
}
