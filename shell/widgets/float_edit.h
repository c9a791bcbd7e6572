#pragma once
// Single-line edit for decimal numbers in the user's locale; refuses, visibly, every typed
// character that cannot belong to one. Control characters (clipboard shortcuts) pass.
#include "shell/widgets/number_edit.h"

#include <functional>

class TFloatEdit : public TNumberEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ GetValue WRITE SetValue)
public:
    explicit TFloatEdit(QWidget* Parent = nullptr);

    // 0 for an empty text, "-" or "+"; a text that is no number is reported through the
    // conversion-error handler and reads as 0.
    double GetValue() const;
    void SetValue(double Value);

    // Where conversion errors are shown ("EConvertError\r<message>"); the program routes it to
    // its message boxes.
    static void SetConversionErrorHandler(std::function<void(const QString&)> Handler);

protected:
    bool Accepts(char16_t Character) const override;
    QString Takes() const override;
};
