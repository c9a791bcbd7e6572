#include "project/user_prompts.h"

#include "platform/screen/plain_text.h"
#include "variant/variant.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Boxes without a caption of their own carry the program's title, as the main window does.
QString TitleOr(const QString& Title)
{
    return Title.isEmpty() ? QString::fromStdString(CurrentVariant().Title) : Title;
}

void Box(QWidget* Parent, QMessageBox::Icon Icon, const QString& Text, const QString& Title)
{
    ExecPlainTextBox(Parent, Icon, TitleOr(Title), ShownMessageText(Text));
}

QString RunFileDialog(QWidget* Parent, const TFileDialogOptions& Options, QFileDialog::AcceptMode Mode)
{
    QFileDialog dialog(Parent, Options.Title, Options.Folder, Options.Filter);
    dialog.setAcceptMode(Mode);
    dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(Options.DefaultSuffix);
    if (!Options.FileName.isEmpty())
        dialog.selectFile(Options.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace

QString ShownMessageText(QString Text)
{
    Text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Text;
}

void TQtUserPrompts::Message(const QString& Text)
{
    Box(Parent, QMessageBox::NoIcon, Text, {});
}

void TQtUserPrompts::Information(const QString& Text, const QString& Title)
{
    Box(Parent, QMessageBox::Information, Text, Title);
}

void TQtUserPrompts::Warning(const QString& Text, const QString& Title)
{
    Box(Parent, QMessageBox::Warning, Text, Title);
}

void TQtUserPrompts::Error(const QString& Text, const QString& Title)
{
    Box(Parent, QMessageBox::Critical, Text, Title);
}

TPromptAnswer TQtUserPrompts::Question(const QString& Text, bool WithCancel, const QString& Title)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (WithCancel)
        buttons |= QMessageBox::Cancel;
    switch (ExecPlainTextBox(Parent, QMessageBox::Question, TitleOr(Title), ShownMessageText(Text), buttons,
                             WithCancel ? QMessageBox::Cancel : QMessageBox::No)) {
    case QMessageBox::Yes: return TPromptAnswer::Yes;
    case QMessageBox::No: return TPromptAnswer::No;
    default: return WithCancel ? TPromptAnswer::Cancel : TPromptAnswer::No;
    }
}

QString TQtUserPrompts::OpenFileName(const TFileDialogOptions& Options)
{
    return RunFileDialog(Parent, Options, QFileDialog::AcceptOpen);
}

QString TQtUserPrompts::SaveFileName(const TFileDialogOptions& Options)
{
    return RunFileDialog(Parent, Options, QFileDialog::AcceptSave);
}
