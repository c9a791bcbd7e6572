#include "shell/widgets/int_edit.h"

#include "shell/widgets/numeric_key_filter.h"


TIntEdit::TIntEdit(QWidget* Parent) : TNumberEdit(Parent)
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

bool TIntEdit::Accepts(char16_t Character) const
{
    if (Character == u'+' || Character == u'-')
        return SignAccepted(*this);
    return Character == u'\b' || Character == u'\r' || (Character >= u'0' && Character <= u'9');
}

QString TIntEdit::Takes() const
{
    return QStringLiteral("Whole numbers take digits and a sign in front only.");
}
