#pragma once
// The balloon that tells why a key or a text was refused, with a beep. It stays long enough to read:
// a mouse button still held when it is raised would put it away on release, so it waits for that.
#include <QRect>
#include <QString>

class QWidget;

// Shows Reason at the lower edge of Area (Widget coordinates; the whole widget when empty).
void ShowRefusal(QWidget* Widget, const QString& Reason, QRect Area = {});

// The same once the focus change or click under way is over: a tool-tip balloon goes away at any
// change of focus and at any mouse click, so one raised in the middle of either would not be seen.
void ShowRefusalAfterwards(QWidget* Widget, const QString& Reason, QRect Area = {});
