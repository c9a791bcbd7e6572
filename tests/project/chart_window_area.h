#pragma once
// Opens a chart window inside a main-window-sized child area, as the main window does, and gives
// the size it opened with.
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

inline QSize SizeInChildArea(QWidget* Window)
{
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    QMdiSubWindow* sub = area.addSubWindow(Window);
    sub->show();
    QCoreApplication::processEvents();
    const QSize size = Window->size();
    sub->setWidget(nullptr);  // the caller owns the window
    Window->setParent(nullptr);
    return size;
}
