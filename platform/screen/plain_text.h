#pragma once
// Texts that carry values from files, devices or file names, shown as they are: a message box, a
// label or a tool tip would otherwise take a text that looks like markup for markup and render it.
#include <QMessageBox>
#include <QString>

// Shows a modal box with Text as plain text; the button pressed (Escape: the one Escape gives).
int ExecPlainTextBox(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title, const QString& Text,
                     QMessageBox::StandardButtons Buttons = QMessageBox::Ok,
                     QMessageBox::StandardButton Escape = QMessageBox::NoButton);

// A tool tip's text that shows as Text: tool tips have no plain-text format of their own, so a text
// that would pass for markup is turned into markup that shows it.
QString PlainToolTip(const QString& Text);
