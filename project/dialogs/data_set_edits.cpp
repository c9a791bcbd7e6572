/*
 * Binds Qt edit widgets to one field of a data set's current row. Follow runs each widget's refill
 * lambda at once and again on CurrentChanged and RowsReset, reading through FieldText. User
 * changes go through StoreText: FieldInput checks the text, then WriteCurrentField puts the row
 * into edit state and sets the value. A refused text is taken back with TakeBack, which restores
 * the field's text and shows the reason. When a refill sets the widget's own text, it must not
 * write back: the line edit blocks its signals, and the memo and combo box raise a shared filling
 * flag that their change handlers check first.
 */
#include "project/dialogs/data_set_edits.h"

#include "project/dialogs/data_set_model.h"
#include "project/dialogs/refused_input.h"
#include "project/database/field_input.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

// Matches field names case-insensitively, so "desc" finds "DESC"; returns -1 when no name matches.
int ColumnOf(const TDataSet& Set, const std::string& Field)
{
    const std::vector<std::string> names = Set.FieldNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (QString::fromStdString(names[i]).compare(QString::fromStdString(Field), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Stores an edit's text into the field; the reason when the field cannot store it.
QString StoreText(TDataSet& Set, const std::string& Field, const QString& Text)
{
    // FieldInput converts the text by the field's definition. Only an empty Refusal lets the
    // converted value reach WriteCurrentField, whose own error text is then what this returns.
    const TFieldInput input = FieldInput(Set.FieldDef(ColumnOf(Set, Field)), Text);
    return input.Refusal.isEmpty() ? WriteCurrentField(Set, Field, input.Value) : input.Refusal;
}

// Calls Refill now and whenever the data set's current row or its rows change.
template <typename TRefill>
void Follow(QObject* Widget, TDataSet& Set, TRefill Refill)
{
    // The first call fills the widget before any signal arrives. The connections use Widget as
    // context object, so Qt drops them when the widget is destroyed.
    Refill();
    QObject::connect(&Set, &TDataSet::CurrentChanged, Widget, Refill);
    QObject::connect(&Set, &TDataSet::RowsReset, Widget, Refill);
}

}  // namespace

QString WriteCurrentField(TDataSet& Set, const std::string& Field, const TValue& Value)
{
    // Without a current row, nothing is written, and the empty string reports no refusal.
    if (Set.RecNo() < 0)
        return {};
    try {
        // Edit is called only when the row is not editing yet, so later keystrokes on the same row
        // skip it.
        if (!Set.Editing())
            Set.Edit();
        Set.SetValue(Field, Value);
    } catch (const EDatabaseError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

QString FieldText(const TDataSet& Set, const std::string& Field)
{
    // An inactive set or a missing current row shows as empty text.
    if (!Set.Active() || Set.RecNo() < 0)
        return {};
    const int column = ColumnOf(Set, Field);
    const TValue value = Set.Value(Field);
    // Byte values are decoded from the code page here, because DisplayText returns empty for any
    // type other than string, integer and double.
    if (const auto* bytes = std::get_if<TBytes>(&value))
        return FromCodePage(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return TDataSetModel::DisplayText(value, Set.FieldDef(column), Set.Display(Field));
}

void BindLabel(QLabel* Label, TDataSet& Set, const std::string& Field)
{
    // A value another tool stored may hold markup, line breaks or thousands of characters; even cut,
    // one shown by its bytes is long: the label takes the width the dialog has and no more.
    Label->setTextFormat(Qt::PlainText);
    Label->setSizePolicy(QSizePolicy::Ignored, Label->sizePolicy().verticalPolicy());
    Follow(Label, Set, [Label, &Set, Field] { Label->setText(ShownText(FieldText(Set, Field))); });
}

void BindLineEdit(QLineEdit* Edit, TDataSet& Set, const std::string& Field)
{
    Follow(Edit, Set, [Edit, &Set, Field] {
        // The same text again (the row was only posted) keeps the cursor where the user types.
        const QString text = FieldText(Set, Field);
        if (Edit->text() != text) {
            // Signals are blocked while the text is set, so the refill emits nothing from the
            // edit.
            const QSignalBlocker block(Edit);
            Edit->setText(text);
        }
    });
    // textEdited fires only for user edits, not for setText, so refills never reach this handler.
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit, &Set, Field](const QString& Text) {
        const QString refusal = StoreText(Set, Field, Text);
        if (!refusal.isEmpty())
            TakeBack(Edit, FieldText(Set, Field), refusal);
    });
}

void BindMemo(QPlainTextEdit* Edit, TDataSet& Set, const std::string& Field)
{
    // The flag is shared by pointer between the refill and the change handler, which both keep a
    // copy. It is true only while the refill sets the text.
    auto filling = std::make_shared<bool>(false);
    Follow(Edit, Set, [Edit, &Set, Field, filling] {
        const QString text = FieldText(Set, Field);
        if (Edit->toPlainText() == text)
            return;
        *filling = true;
        Edit->setPlainText(text);
        *filling = false;
    });
    // textChanged also fires for setPlainText, hence the flag check. Each change stores the whole
    // text.
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [Edit, &Set, Field, filling] {
        if (*filling)
            return;
        const QString refusal = StoreText(Set, Field, Edit->toPlainText());
        if (!refusal.isEmpty())
            TakeBack(Edit, FieldText(Set, Field), refusal);
    });
}

void BindComboBox(QComboBox* Box, TDataSet& Set, const std::string& Field)
{
    auto filling = std::make_shared<bool>(false);
    Follow(Box, Set, [Box, &Set, Field, filling] {
        const QString text = FieldText(Set, Field);
        if (Box->currentText() == text)
            return;
        *filling = true;
        Box->setEditText(text);
        *filling = false;
    });
    // currentTextChanged fires for a chosen item, for typed text and for setEditText; the flag
    // screens out the last of these while refilling.
    QObject::connect(Box, &QComboBox::currentTextChanged, Box, [Box, &Set, Field, filling](const QString& Text) {
        if (*filling)
            return;
        const QString refusal = StoreText(Set, Field, Text);
        if (refusal.isEmpty())
            return;
        *filling = true;
        if (QLineEdit* edit = Box->lineEdit())
            TakeBack(edit, FieldText(Set, Field), refusal);
        else
            Box->setEditText(FieldText(Set, Field));
        *filling = false;
    });
}
