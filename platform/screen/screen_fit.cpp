#include "platform/screen/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Title bar and borders of a usual window manager, for windows not shown yet.
const QMargins AssumedFrame(4, 30, 4, 4);

bool IsFittedWindow(const QWidget& Widget)
{
    if (!Widget.isWindow())
        return false;
    switch (Widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;  // menus, pop-ups, tool tips, splash screens
    }
    return !(Widget.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

QRect FitWindowGeometry(const QRect& Geometry, const QSize& MinimumSize, const QMargins& Frame,
                        const QRect& Available)
{
    const QRect room = Available.marginsRemoved(Frame);
    if (room.isEmpty())
        return Geometry;
    // A window narrower than its least size is widened by Qt: it is placed at the width it gets.
    QRect fitted(Geometry.topLeft(), Geometry.size().expandedTo(MinimumSize));
    if (fitted.width() > room.width() || fitted.height() > room.height()) {
        fitted.setSize(fitted.size().boundedTo(room.size()).expandedTo(MinimumSize));
        fitted.moveCenter(Geometry.center());
    }
    // Inside the room; a window that cannot shrink enough keeps its top left corner in sight.
    fitted.moveLeft(std::max(room.left(), std::min(fitted.left(), room.right() + 1 - fitted.width())));
    fitted.moveTop(std::max(room.top(), std::min(fitted.top(), room.bottom() + 1 - fitted.height())));
    return fitted;
}

QRect GeometryBeside(const QSize& Size, const QSize& MinimumSize, const QMargins& Frame, const QRect& Available,
                     const std::vector<QRect>& Avoid)
{
    for (const QRect& avoid : Avoid) {
        const QRect strips[] = {
            QRect(QPoint(avoid.right() + 1, Available.top()), Available.bottomRight()),
            QRect(Available.topLeft(), QPoint(avoid.left() - 1, Available.bottom())),
            QRect(QPoint(Available.left(), avoid.bottom() + 1), Available.bottomRight()),
            QRect(Available.topLeft(), QPoint(Available.right(), avoid.top() - 1)),
        };
        QRect best;
        for (const QRect& strip : strips) {
            const QRect room = strip.intersected(Available).marginsRemoved(Frame);
            if (room.width() < MinimumSize.width() || room.height() < MinimumSize.height())
                continue;
            QRect placed(QPoint(), Size.boundedTo(room.size()));
            // Next to the avoided rectangle, level with it where the strip allows.
            placed.moveTopLeft(QPoint(strip.right() < avoid.left() ? room.right() + 1 - placed.width() : room.left(),
                                      strip.bottom() < avoid.top() ? room.bottom() + 1 - placed.height() : room.top()));
            if (strip.top() == Available.top() && strip.bottom() == Available.bottom())
                placed.moveTop(std::clamp(avoid.top() + Frame.top(), room.top(), room.bottom() + 1 - placed.height()));
            else
                placed.moveLeft(std::clamp(avoid.left() + Frame.left(), room.left(), room.right() + 1 - placed.width()));
            if (placed.width() * placed.height() > best.width() * best.height())
                best = placed;
        }
        if (!best.isEmpty())
            return best;
    }
    return FitWindowGeometry(QRect(Available.topLeft(), Size), MinimumSize, Frame, Available);
}

QMargins WindowFrame(const QWidget& Window)
{
    if (Window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow* handle = Window.windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    return AssumedFrame;
}

QRect AvailableScreenArea(const QWidget& Window)
{
    const QScreen* screen = Window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize LeastSize(const QWidget& Window)
{
    // Before its first show a window's layout has not yet set its minimum size.
    return Window.minimumSize().expandedTo(Window.minimumSizeHint());
}

void FitToScreen(QWidget& Window)
{
    FitToScreen(Window, AvailableScreenArea(Window));
}

void FitToScreen(QWidget& Window, const QRect& Available)
{
    const QRect geometry = Window.geometry();
    const QRect fitted = FitWindowGeometry(geometry, LeastSize(Window), WindowFrame(Window), Available);
    // A window the program has not placed is placed when shown: a dialog centred on its parent and
    // kept on the screen by Qt, any other window by the window manager. (move() would place the
    // frame's corner where the window's belongs.)
    if (Window.testAttribute(Qt::WA_Moved) && fitted.topLeft() != geometry.topLeft())
        Window.setGeometry(fitted);
    else if (fitted.size() != geometry.size())
        Window.resize(fitted.size());
}

TScreenFitter::TScreenFitter(TAvailableArea AvailableArea, QObject* Parent)
    : QObject(Parent), Area(std::move(AvailableArea))
{
}

bool TScreenFitter::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
        auto& widget = static_cast<QWidget&>(*Watched);
        if (IsFittedWindow(widget))
            FitToScreen(widget, Area ? Area(widget) : AvailableScreenArea(widget));
    }
    return QObject::eventFilter(Watched, Event);
}
