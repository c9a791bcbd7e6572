#pragma once
// "Tile vertical" and "Tile horizontal" of the Window menu. Vertical puts the windows side by side,
// each as tall as the area; horizontal stacks them, each as wide as the area. From four windows on
// they form a grid: vertical in columns, horizontal in rows, the later columns (rows) taking the
// windows that do not divide evenly.
#include <QRect>
#include <QSize>

#include <vector>

class QMdiArea;

enum class TTileMode { Vertical, Horizontal };

// The rectangles of Count windows tiled over Area, in window order.
std::vector<QRect> TileRects(int Count, const QRect& Area, TTileMode Mode);

// Tile grown to a window's smallest readable size, kept inside Area where it fits: windows too many
// for the area overlap rather than cut their controls.
QRect ReadableRect(const QRect& Tile, const QSize& Minimum, const QRect& Area);

// Tiles the child windows that are not minimised, in creation order; maximised ones are restored.
// No window is made smaller than it can be read at.
void TileSubWindows(QMdiArea& Area, TTileMode Mode);
