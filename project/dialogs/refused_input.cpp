#include "project/dialogs/refused_input.h"

#include "records/code_page_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace {

// Where the refused change began: the caret after it, less what it added.
int CaretBeforeChange(int CaretAfter, int ChangedLength, int HeldLength)
{
    return std::clamp(CaretAfter - (ChangedLength - HeldLength), 0, HeldLength);
}

}  // namespace

void TakeBack(QLineEdit* Edit, const QString& Held, const QString& Reason)
{
    const int caret = CaretBeforeChange(Edit->cursorPosition(), static_cast<int>(Edit->text().size()),
                                        static_cast<int>(Held.size()));
    {
        const QSignalBlocker block(Edit);
        Edit->setText(Held);
    }
    Edit->setCursorPosition(caret);
    ShowRefusal(Edit, Reason);
}

void TakeBack(QPlainTextEdit* Edit, const QString& Held, const QString& Reason)
{
    const int caret = CaretBeforeChange(Edit->textCursor().position(),
                                        static_cast<int>(Edit->toPlainText().size()), static_cast<int>(Held.size()));
    {
        const QSignalBlocker block(Edit);
        Edit->setPlainText(Held);
    }
    QTextCursor cursor = Edit->textCursor();
    cursor.setPosition(caret);
    Edit->setTextCursor(cursor);
    ShowRefusal(Edit->viewport(), Reason, Edit->cursorRect());
}

void KeepToCodePage(QLineEdit* Edit)
{
    auto held = std::make_shared<QString>(Edit->text());
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, [held](const QString& Text) {
        if (ToCodePage(Text))
            *held = Text;
    });
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit, held](const QString& Text) {
        const QString refusal = NotInCodePageMessage(Text);
        if (!refusal.isEmpty())
            TakeBack(Edit, *held, refusal);
    });
}
