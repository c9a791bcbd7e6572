#pragma once
// Single-line edit for whole numbers: refuses, with a beep, every typed character that cannot
// belong to one.
#include <QLineEdit>

#include <cstdint>

class TIntEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(qint64 Value READ GetValue WRITE SetValue)
public:
    explicit TIntEdit(QWidget* Parent = nullptr);

    // The text as a 32-bit decimal number; 0 for anything else, without a message.
    std::int64_t GetValue() const;
    void SetValue(std::int64_t Value);

signals:
    void KeyRefused();  // a typed character was swallowed (the beep sounded)

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};
