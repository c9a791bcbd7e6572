#pragma once
// The number edits' common part: a single-line edit that refuses every typed character that cannot
// belong to its kind of number, with a beep and, beside the edit, the refused key and what the edit
// takes instead (a number never changes silently). Editing and navigation keys always pass.
#include <QLineEdit>

class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void KeyRefused();  // a typed character was refused (beep and reason shown)

protected:
    // May Character (a control code for Ctrl+letter) be typed with the current text and selection?
    virtual bool Accepts(char16_t Character) const = 0;
    // What the edit takes, as the second sentence of a refusal.
    virtual QString Takes() const = 0;

    void keyPressEvent(QKeyEvent* Event) override;
};
