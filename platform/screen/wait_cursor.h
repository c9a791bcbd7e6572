#pragma once
// The hourglass for one routine, restored however the routine ends. Without a GUI application
// (a benchmark, a command-line tool) there is no cursor to show.
#include <QCursor>
#include <QGuiApplication>

struct TWaitCursor {
    TWaitCursor() : Shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (Shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (Shown)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool Shown;
};
