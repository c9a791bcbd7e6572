#pragma once
// The character filter shared by the numeric edits.
#include <QChar>
#include <QKeyEvent>
#include <QLineEdit>

// The character a key press types, as the edits judge it: Ctrl+letter gives its control code
// (Ctrl+C is 3); editing and navigation keys (Delete, arrows, Home, End, Escape, ...) give nullopt
// and always pass, whatever text the platform gives them (X11 gives Delete the text 0x7F).
std::optional<char16_t> TypedCharacter(const QKeyEvent& Event);

// The sign rule: may a '+' or '-' be typed with the edit's current text, caret and selection?
bool SignAccepted(const QLineEdit& Edit);
