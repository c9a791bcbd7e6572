#include "shell/int_edit.h"

#include "shell/numeric_key_filter.h"

#include <QApplication>

TIntEdit::TIntEdit(QWidget* Parent) : QLineEdit(Parent)
{
    setText(QStringLiteral("0"));
    resize(33, height());
}

std::int64_t TIntEdit::GetValue() const
{
    bool ok = false;
    const int value = text().toInt(&ok, 10);
    return ok ? value : 0;
}

void TIntEdit::SetValue(std::int64_t Value)
{
    setText(QString::number(Value));
}

void TIntEdit::keyPressEvent(QKeyEvent* Event)
{
    const auto typed = TypedCharacter(*Event);
    if (!typed) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const char16_t c = *typed;
    bool accepted = c == u'\b' || c == u'\r' || (c >= u'0' && c <= u'9');
    if (c == u'+' || c == u'-')
        accepted = SignAccepted(*this);
    if (accepted) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    Event->accept();
    QApplication::beep();
    emit KeyRefused();
}
