#include "shell/float_edit.h"

#include "project/locale_numbers.h"
#include "project/user_prompts.h"
#include "shell/numeric_key_filter.h"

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

TFloatEdit::TFloatEdit(QWidget* Parent) : QLineEdit(Parent)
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

void TFloatEdit::keyPressEvent(QKeyEvent* Event)
{
    const auto typed = TypedCharacter(*Event);
    if (!typed) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const char16_t c = *typed;
    const QChar separator(DecimalSeparator());
    bool accepted = c < 32 || (c >= u'0' && c <= u'9');
    if (c == u'+' || c == u'-')
        accepted = SignAccepted(*this);
    else if (c == separator.unicode())
        accepted = !text().contains(separator);
    if (accepted) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    Event->accept();
    QApplication::beep();
    emit KeyRefused();
}
