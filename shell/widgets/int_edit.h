#pragma once
// Single-line edit for whole numbers: refuses, visibly, every typed character that cannot belong
// to one.
#include "shell/widgets/number_edit.h"

#include <cstdint>

class TIntEdit : public TNumberEdit {
    Q_OBJECT
    Q_PROPERTY(qint64 Value READ GetValue WRITE SetValue)
public:
    explicit TIntEdit(QWidget* Parent = nullptr);

    // The text as a 32-bit decimal number; 0 for anything else, without a message.
    std::int64_t GetValue() const;
    void SetValue(std::int64_t Value);

protected:
    bool Accepts(char16_t Character) const override;
    QString Takes() const override;
};
