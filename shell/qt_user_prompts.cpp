#include "shell/qt_user_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString TitleOr(const QString& Title)
{
    return Title.isEmpty() ? QApplication::applicationDisplayName() : Title;
}

// "Delphi" filters "Name|*.ext" as Qt writes them: "Name (*.ext)".
QString QtFilter(const QString& Filter)
{
    const QStringList parts = Filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

QString DisplayText(const QString& Text)
{
    return QString(Text).replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

void TQtUserPrompts::Information(const QString& Text, const QString& Title)
{
    QMessageBox::information(ParentWindow, TitleOr(Title), DisplayText(Text));
}

void TQtUserPrompts::Warning(const QString& Text, const QString& Title)
{
    QMessageBox::warning(ParentWindow, TitleOr(Title), DisplayText(Text));
}

void TQtUserPrompts::Error(const QString& Text, const QString& Title)
{
    QMessageBox::critical(ParentWindow, TitleOr(Title), DisplayText(Text));
}

void TQtUserPrompts::Message(const QString& Text)
{
    QMessageBox box(QMessageBox::NoIcon, TitleOr(QString()), DisplayText(Text), QMessageBox::Ok, ParentWindow);
    box.exec();
}

TUserPrompts::TAnswer TQtUserPrompts::Question(const QString& Text, bool WithCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (WithCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, TitleOr(QString()), DisplayText(Text), buttons, ParentWindow);
    box.setEscapeButton(WithCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return TAnswer::Yes;
    case QMessageBox::No: return TAnswer::No;
    default: return WithCancel ? TAnswer::Cancel : TAnswer::No;
    }
}

QString TQtUserPrompts::OpenFileName(const QString& Title, const QString& Folder, const QString& Filter)
{
    QFileDialog dialog(ParentWindow, Title, Folder, QtFilter(Filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

QString TQtUserPrompts::SaveFileName(const QString& Title, const QString& Folder, const QString& ProposedName,
                                     const QString& Filter, const QString& DefaultExtension)
{
    QFileDialog dialog(ParentWindow, Title, Folder, QtFilter(Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultExtension);
    if (!ProposedName.isEmpty())
        dialog.selectFile(ProposedName);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}
