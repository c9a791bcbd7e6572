#include "shell/widgets/float_edit.h"

#include "project/database/locale_numbers.h"
#include "project/user_prompts.h"
#include "shell/widgets/numeric_key_filter.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void DefaultConversionErrorHandler(const QString& Text)
{
    QMessageBox::critical(nullptr, QApplication::applicationName(), ShownMessageText(Text));
}

std::function<void(const QString&)>& ConversionErrorHandler()
{
    static std::function<void(const QString&)> handler = DefaultConversionErrorHandler;
    return handler;
}

}  // namespace

TFloatEdit::TFloatEdit(QWidget* Parent) : TNumberEdit(Parent)
{
    setText(QStringLiteral("0") + QChar(DecimalSeparator()) + QStringLiteral("0"));
}

void TFloatEdit::SetConversionErrorHandler(std::function<void(const QString&)> Handler)
{
    ConversionErrorHandler() = Handler ? std::move(Handler) : DefaultConversionErrorHandler;
}

double TFloatEdit::GetValue() const
{
    const QString t = text();
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return 0;
    double value = 0;
    if (LocaleTextToFloat(t, value))
        return value;
    ConversionErrorHandler()(QStringLiteral("EConvertError\r'%1' is not a valid floating point value").arg(t));
    return 0;
}

void TFloatEdit::SetValue(double Value)
{
    setText(LocaleFloatText(Value));
}

bool TFloatEdit::Accepts(char16_t Character) const
{
    const QChar separator(DecimalSeparator());
    if (Character == u'+' || Character == u'-')
        return SignAccepted(*this);
    if (Character == separator.unicode())
        return !text().contains(separator);
    return Character < 32 || (Character >= u'0' && Character <= u'9');
}

QString TFloatEdit::Takes() const
{
    return QStringLiteral("Numbers take digits, a sign in front and one '%1' as the decimal separator.")
        .arg(QChar(DecimalSeparator()));
}
