/*
 * Decides which typed keys a numeric QLineEdit accepts and words the message for a refused one.
 * TypedCharacter turns a key event into the character it types, control codes included; the
 * KeyAccepted functions judge that character against the edit's text and caret or selection, and
 * RefusedKeyMessage joins the key's name to the matching text of what numbers take.
 */
#include "platform/screen/numeric_key_filter.h"

std::optional<char16_t> TypedCharacter(const QKeyEvent& Event)
{
    const int key = Event.key();
    // Ctrl with a letter gives its control code, so Ctrl+A is 1 and Ctrl+Z is 26, which KeyName
    // names back.
    if ((Event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char16_t>(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_Backspace: return u'\b';
    case Qt::Key_Return:
    case Qt::Key_Enter: return u'\r';
    default: break;
    }
    // Qt numbers the keys that are no characters from Key_Escape up; they reach a dialog unfiltered
    // (Escape then closes it, as the edit leaves the key to its dialog).
    if (key >= Qt::Key_Escape && key < Qt::Key_unknown)
        return std::nullopt;
    // Only the first character of the event text is judged.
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
    // A sign is refused when the text already starts with one or when nothing is selected and the
    // caret is past the start, unless the whole text is selected and will be replaced. Example: in
    // "12" a '-' is taken with the caret at 0 and refused with it at 2.
    const bool refused = !text.isEmpty() && selLength != text.length() &&
                         (startsWithSign || (selStart > 0 && selLength == 0));
    return !refused;
}

bool DecimalKeyAccepted(const QLineEdit& Edit, char16_t Character, QChar Separator)
{
    if (Character == u'+' || Character == u'-')
        return SignAccepted(Edit);
    if (Character == Separator.unicode())
        return !Edit.text().contains(Separator);
    // Every code below 32 passes, so backspace, Enter and Ctrl shortcuts such as Ctrl+C (3) reach
    // the edit.
    return Character < 32 || (Character >= u'0' && Character <= u'9');
}

QString DecimalNumbersTake(QChar Separator)
{
    return QStringLiteral("Numbers take digits, a sign in front and one '%1' as the decimal separator.").arg(Separator);
}

bool WholeKeyAccepted(const QLineEdit& Edit, char16_t Character)
{
    if (Character == u'+' || Character == u'-')
        return SignAccepted(Edit);
    return UnsignedKeyAccepted(Character);
}

QString WholeNumbersTake()
{
    return QStringLiteral("Whole numbers take digits and a sign in front only.");
}

bool UnsignedKeyAccepted(char16_t Character)
{
    // Among control codes only backspace and Enter pass here, so Ctrl+C (3) is refused in
    // whole-number fields.
    return Character == u'\b' || Character == u'\r' || (Character >= u'0' && Character <= u'9');
}

QString UnsignedNumbersTake()
{
    return QStringLiteral("Whole numbers here take digits only, no sign.");
}

namespace {

QString KeyName(char16_t Character)
{
    // Codes 1 to 26 come from Ctrl with a letter, so 3 reads "Ctrl+C"; any other character is
    // shown in single quotes.
    if (Character >= 1 && Character <= 26)
        return QStringLiteral("Ctrl+") + QChar(u'A' + Character - 1);
    return QStringLiteral("'") + QChar(Character) + QStringLiteral("'");
}

}  // namespace

QString RefusedKeyMessage(char16_t Character, const QString& Takes)
{
    return KeyName(Character) + QStringLiteral(" is not accepted here. ") + Takes;
}
