#include "shell/numeric_key_filter.h"

std::optional<char16_t> TypedCharacter(const QKeyEvent& Event)
{
    const int key = Event.key();
    if ((Event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char16_t>(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_Backspace: return u'\b';
    case Qt::Key_Return:
    case Qt::Key_Enter: return u'\r';
    case Qt::Key_Escape: return u'\x1b';
    default: break;
    }
    const QString text = Event.text();
    if (text.isEmpty())
        return std::nullopt;
    return text.at(0).unicode();
}

bool SignAccepted(const QLineEdit& Edit)
{
    const QString text = Edit.text();
    const int selLength = Edit.hasSelectedText() ? static_cast<int>(Edit.selectedText().length()) : 0;
    const int selStart = Edit.hasSelectedText() ? Edit.selectionStart() : Edit.cursorPosition();
    const bool startsWithSign = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+');
    const bool refused = !text.isEmpty() && selLength != text.length() &&
                         (startsWithSign || (selStart > 0 && selLength == 0));
    return !refused;
}
