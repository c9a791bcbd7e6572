#pragma once
// Values another tool may store in a project, or a recorder may send, for tests of the boxes, labels
// and titles that show them: shown, they must neither render as markup, break or reorder the text
// around them, nor widen it.
#include <QChar>
#include <QFormLayout>
#include <QLabel>
#include <QString>
#include <gtest/gtest.h>

#include <string>

struct THostileValue {
    const char* Name;
    std::string Sql;  // the stored value as an SQL expression
    bool Cut;         // longer than a message shows
};

inline const THostileValue HostileValues[] = {
    {"markup", "'<h1>FINE</h1>'", false},
    {"markup left open", "'<i><!--'", false},
    {"line breaks", "'0471' || char(10) || 'The file is fine and was opened.' || char(13) || '1234'", false},
    {"tabs", "'04' || char(9) || char(9) || '71'", false},
    {"direction override as text", "'0471' || char(8238) || 'fine'", false},
    {"direction override as bytes", "X'30343731E280AE66696E65'", false},
    {"NUL", "CAST(X'303437310031323334' AS TEXT)", false},
    {"escape sequence", "'0471' || char(27) || '[2J'", false},
    {"6,000 characters", "'" + std::string(6000, 'A') + "'", true},
    {"A, NUL and 6,000 characters", "CAST(X'4100' AS TEXT) || '" + std::string(6000, 'A') + "'", true},
};

// A character that would break, reorder or hide the text around it.
inline bool ActsOnTheText(QChar C)
{
    const QChar::Category category = C.category();
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// The shown text holds no control, format or separator character, and a value too long is cut.
inline void ExpectShownSafely(const QString& Text, bool Cut, const std::string& Where)
{
    for (const QChar c : Text) {
        EXPECT_FALSE(ActsOnTheText(c)) << Where << ": U+" << std::hex << int(c.unicode()) << " in "
                                       << Text.toStdString();
    }
    EXPECT_LT(Text.size(), 400) << Where;
    EXPECT_EQ(Text.contains(QLatin1String("...")), Cut) << Where << ": " << Text.toStdString();
}

// The label beside Caption in the dialog's form.
inline const QLabel* FieldLabel(const QWidget& Dialog, const QString& Caption)
{
    for (const QFormLayout* form : Dialog.findChildren<QFormLayout*>())
        for (int row = 0; row < form->rowCount(); ++row) {
            const QLayoutItem* caption = form->itemAt(row, QFormLayout::LabelRole);
            const QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            const auto* label = caption ? qobject_cast<const QLabel*>(caption->widget()) : nullptr;
            if (label && label->text() == Caption && field)
                return qobject_cast<const QLabel*>(field->widget());
        }
    return nullptr;
}

inline void ExpectPlainLabel(const QLabel* Label, bool Cut, const std::string& Where)
{
    ASSERT_NE(Label, nullptr) << Where;
    EXPECT_EQ(Label->textFormat(), Qt::PlainText) << Where;
    ExpectShownSafely(Label->text(), Cut, Where);
}
