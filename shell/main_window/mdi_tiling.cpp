#include "shell/main_window/mdi_tiling.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>

namespace {

// Splits Length into Parts pieces that differ by at most one pixel; piece i starts at Starts[i].
std::vector<int> Starts(int Origin, int Length, int Parts)
{
    std::vector<int> starts;
    for (int i = 0; i <= Parts; ++i)
        starts.push_back(Origin + static_cast<int>(static_cast<long long>(Length) * i / Parts));
    return starts;
}

}  // namespace

QRect ReadableRect(const QRect& Tile, const QSize& Minimum, const QRect& Area)
{
    const QSize size = Tile.size().expandedTo(Minimum);
    // Grown windows move back towards the area's top left, as far as they must to stay inside it.
    const int left = std::max(Area.left(), std::min(Tile.left(), Area.left() + Area.width() - size.width()));
    const int top = std::max(Area.top(), std::min(Tile.top(), Area.top() + Area.height() - size.height()));
    return QRect(QPoint(left, top), size);
}

std::vector<QRect> TileRects(int Count, const QRect& Area, TTileMode Mode)
{
    std::vector<QRect> rects;
    if (Count <= 0 || Area.isEmpty())
        return rects;
    // Lines are columns when tiling vertically, rows when tiling horizontally.
    const int lines = Count <= 3 ? Count : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Count))));
    const bool vertical = Mode == TTileMode::Vertical;
    const std::vector<int> across = vertical ? Starts(Area.left(), Area.width(), lines)
                                             : Starts(Area.top(), Area.height(), lines);
    for (int line = 0; line < lines; ++line) {
        // The last Count % lines lines hold one window more.
        const int inLine = Count / lines + (line >= lines - Count % lines ? 1 : 0);
        const std::vector<int> along = vertical ? Starts(Area.top(), Area.height(), inLine)
                                                : Starts(Area.left(), Area.width(), inLine);
        for (int i = 0; i < inLine; ++i) {
            if (vertical)
                rects.emplace_back(QPoint(across[line], along[i]), QPoint(across[line + 1] - 1, along[i + 1] - 1));
            else
                rects.emplace_back(QPoint(along[i], across[line]), QPoint(along[i + 1] - 1, across[line + 1] - 1));
        }
    }
    return rects;
}

void TileSubWindows(QMdiArea& Area, TTileMode Mode)
{
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : Area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.push_back(window);
    const QRect area = Area.viewport()->rect();
    const std::vector<QRect> rects = TileRects(static_cast<int>(windows.size()), area, Mode);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(ReadableRect(rects[i], windows[i]->minimumSizeHint(), area));
    }
}
