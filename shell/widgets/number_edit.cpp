/*
 * Key filter of the number edits: character-less or accepted keys reach the line edit; others are
 * swallowed, explained in a balloon and signalled.
 */
#include "shell/widgets/number_edit.h"

#include "platform/screen/numeric_key_filter.h"
#include "platform/screen/refusal_balloon.h"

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
