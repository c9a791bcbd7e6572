#pragma once
// A change to an edit that its field cannot store is taken back at once and the reason is shown
// beside the edit (with a beep): an edit never shows a value other than the one stored.
#include "platform/screen/refusal_balloon.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Puts Held back into the edit, the caret where the refused change began, and shows Reason.
void TakeBack(QLineEdit* Edit, const QString& Held, const QString& Reason);
void TakeBack(QPlainTextEdit* Edit, const QString& Held, const QString& Reason);

// For a line edit of 8-bit text that no data set holds: typing or pasting a character the code page
// cannot hold is taken back.
void KeepToCodePage(QLineEdit* Edit);
