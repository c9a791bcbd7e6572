#pragma once
// The character filter shared by the number edits and the number cells of the grids.
#include <QChar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include <optional>

// The character a key press types, as the edits judge it: Ctrl+letter gives its control code
// (Ctrl+C is 3); editing and navigation keys (Delete, arrows, Home, End, Escape, ...) give nullopt
// and always pass, whatever text the platform gives them (X11 gives Delete the text 0x7F).
std::optional<char16_t> TypedCharacter(const QKeyEvent& Event);

// The sign rule: may a '+' or '-' be typed with the edit's current text, caret and selection?
bool SignAccepted(const QLineEdit& Edit);

// Decimal numbers: control characters (clipboard shortcuts), digits, a sign by the sign rule and one
// Separator.
bool DecimalKeyAccepted(const QLineEdit& Edit, char16_t Character, QChar Separator);
QString DecimalNumbersTake(QChar Separator);

// Whole numbers: backspace, carriage return, digits and a sign by the sign rule.
bool WholeKeyAccepted(const QLineEdit& Edit, char16_t Character);
QString WholeNumbersTake();

// Whole numbers that are never below 0 (counts, the project's integer fields): backspace, carriage
// return and digits, no sign.
bool UnsignedKeyAccepted(char16_t Character);
QString UnsignedNumbersTake();

// The refusal shown for Character where the edit takes what Takes says (a sentence of the above).
QString RefusedKeyMessage(char16_t Character, const QString& Takes);
