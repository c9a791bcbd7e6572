#pragma once
// Windows and dialogs sized to the screen they open on: never larger than its available area (the
// screen without panels and task bars), frame included, and lying inside it.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

class QWidget;

// The window geometry (without frame) that fits Available: Geometry grown to MinimumSize, shrunk to
// the room that Frame leaves, but not below MinimumSize; a shrunk window keeps its centre; then moved
// inside. A window that fits already stays as it is.
QRect FitWindowGeometry(const QRect& Geometry, const QSize& MinimumSize, const QMargins& Frame,
                        const QRect& Available);

// The window geometry (without frame) of a window of Size beside the first rectangle of Avoid (frame
// rectangles on Available) that leaves it room of at least MinimumSize: in the largest free strip
// right of, left of, below or above it, shrunk to that strip. Fitted to Available, covering what it
// must, when no rectangle leaves that room.
QRect GeometryBeside(const QSize& Size, const QSize& MinimumSize, const QMargins& Frame, const QRect& Available,
                     const std::vector<QRect>& Avoid);

// The frame the window manager draws around Window; an estimate while it has never been shown.
QMargins WindowFrame(const QWidget& Window);

// The least size Qt lets Window take, also before its layout has been set up.
QSize LeastSize(const QWidget& Window);

// The available area of the screen the top-level Window is on.
QRect AvailableScreenArea(const QWidget& Window);

// Resizes the top-level Window to fit Available (default: its screen's available area), and moves it
// inside when the program has placed it.
void FitToScreen(QWidget& Window);
void FitToScreen(QWidget& Window, const QRect& Available);

// Fits every top-level window and dialog each time it is shown (maximised and full-screen windows,
// menus and tool tips are left alone). Install it on the application.
class TScreenFitter : public QObject {
public:
    using TAvailableArea = std::function<QRect(const QWidget& Window)>;
    explicit TScreenFitter(TAvailableArea Area = {}, QObject* Parent = nullptr);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TAvailableArea Area;
};
