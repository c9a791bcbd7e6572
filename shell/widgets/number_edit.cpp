#include "shell/widgets/number_edit.h"

#include "project/dialogs/refused_input.h"
#include "shell/widgets/numeric_key_filter.h"

namespace {

QString KeyName(char16_t Character)
{
    if (Character >= 1 && Character <= 26)
        return QStringLiteral("Ctrl+") + QChar(u'A' + Character - 1);
    return QStringLiteral("'") + QChar(Character) + QStringLiteral("'");
}

}  // namespace

QString RefusedKeyMessage(char16_t Character, const QString& Takes)
{
    return KeyName(Character) + QStringLiteral(" is not accepted here. ") + Takes;
}

void TNumberEdit::keyPressEvent(QKeyEvent* Event)
{
    const auto typed = TypedCharacter(*Event);
    if (!typed || Accepts(*typed)) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    Event->accept();
    ShowRefusal(this, RefusedKeyMessage(*typed, Takes()));
    emit KeyRefused();
}
