#pragma once
// What an edit showed in its tool-tip balloon, for tests of refused input.
#include <QApplication>
#include <QString>
#include <QTextDocument>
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

// The text a tool tip shows for Tip: Qt renders it as markup when it looks like markup.
inline QString ToolTipShows(const QString& Tip)
{
    if (!Qt::mightBeRichText(Tip))
        return Tip;
    QTextDocument rendered;
    rendered.setHtml(Tip);
    return rendered.toPlainText();
}
