/*
 * Whole-number edit: its text is read as a decimal int and written with QString::number, and typed
 * keys are filtered by the whole-number rules.
 */
#include "shell/widgets/int_edit.h"

#include "platform/screen/numeric_key_filter.h"

TIntEdit::TIntEdit(QWidget* Parent) : TNumberEdit(Parent)
{
    setText(QStringLiteral("0"));
    resize(33, height());
}

std::int64_t TIntEdit::GetValue() const
{
    bool ok = false;
    // Text beyond the int range reads as 0, e.g. "3000000000".
    const int value = text().toInt(&ok, 10);
    return ok ? value : 0;
}

void TIntEdit::SetValue(std::int64_t Value)
{
    setText(QString::number(Value));
}

bool TIntEdit::Accepts(char16_t Character) const
{
    return WholeKeyAccepted(*this, Character);
}

QString TIntEdit::Takes() const
{
    return WholeNumbersTake();
}
