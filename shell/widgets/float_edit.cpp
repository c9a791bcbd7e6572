/*
 * A number edit for decimals in the user's locale. Its text is read and written through the locale
 * number helpers, and typed keys are filtered with the locale's decimal separator. A failed read
 * goes to one process-wide handler, a message box unless replaced.
 */
#include "shell/widgets/float_edit.h"

#include "project/database/locale_numbers.h"
#include "project/user_prompts.h"
#include "platform/screen/numeric_key_filter.h"
#include "platform/screen/plain_text.h"

#include <QApplication>

namespace {

void DefaultConversionErrorHandler(const QString& Text)
{
    ExecPlainTextBox(nullptr, QMessageBox::Critical, QApplication::applicationName(), ShownMessageText(Text));
}

std::function<void(const QString&)>& ConversionErrorHandler()
{
    // A function-local static: one handler shared by every TFloatEdit, created on first use.
    static std::function<void(const QString&)> handler = DefaultConversionErrorHandler;
    return handler;
}

}  // namespace

TFloatEdit::TFloatEdit(QWidget* Parent) : TNumberEdit(Parent)
{
    // Starts as zero written with the locale's separator, e.g. "0,0" where the separator is a
    // comma.
    setText(QStringLiteral("0") + QChar(DecimalSeparator()) + QStringLiteral("0"));
}

void TFloatEdit::SetConversionErrorHandler(std::function<void(const QString&)> Handler)
{
    // An empty function puts back the message box instead of leaving no handler.
    ConversionErrorHandler() = Handler ? std::move(Handler) : DefaultConversionErrorHandler;
}

double TFloatEdit::GetValue() const
{
    const QString t = text();
    // A lone sign is what the user has while starting to type a number, so it reads as 0 without a
    // message.
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return 0;
    double value = 0;
    if (LocaleTextToFloat(t, value))
        return value;
    // The handler is called before 0 is returned, so the caller always gets a number.
    ConversionErrorHandler()(QStringLiteral("EConvertError\r") + NotAFloatMessage(t));
    return 0;
}

void TFloatEdit::SetValue(double Value)
{
    setText(LocaleFloatText(Value));
}

bool TFloatEdit::Accepts(char16_t Character) const
{
    return DecimalKeyAccepted(*this, Character, QChar(DecimalSeparator()));
}

QString TFloatEdit::Takes() const
{
    return DecimalNumbersTake(QChar(DecimalSeparator()));
}
