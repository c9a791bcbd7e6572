/*
 * Returns the tool-tip text shown now, or an empty string, and hides every top-level tip label
 * right away.
 */
#include "tests/support/refusal_balloon.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

QString TakeRefusalBalloon()
{
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
    return shown;
}
