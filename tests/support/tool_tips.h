#pragma once
// What an edit showed in its tool-tip balloon, for tests of refused input.
#include <QApplication>
#include <QString>
#include <QToolTip>
#include <QWidget>

// The refusal shown by the last key or action, if any; the balloon is put away at once for the next
// one (hideText only fades it out later).
inline QString ShownRefusal()
{
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
    return shown;
}
