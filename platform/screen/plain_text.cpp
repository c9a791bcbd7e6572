#include "platform/screen/plain_text.h"

#include <QTextDocument>

int ExecPlainTextBox(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title, const QString& Text,
                     QMessageBox::StandardButtons Buttons, QMessageBox::StandardButton Escape)
{
    QMessageBox box(Icon, Title, Text, Buttons, Parent);
    box.setTextFormat(Qt::PlainText);
    if (Escape != QMessageBox::NoButton)
        box.setEscapeButton(Escape);
    return box.exec();
}

QString PlainToolTip(const QString& Text)
{
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal) : Text;
}
