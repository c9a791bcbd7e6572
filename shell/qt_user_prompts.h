#pragma once
// The program's real message boxes and file dialogs.
#include "project/user_prompts.h"

#include <QPointer>
#include <QWidget>

class TQtUserPrompts : public TUserPrompts {
public:
    explicit TQtUserPrompts(QWidget* Parent = nullptr) : ParentWindow(Parent) {}
    void SetParent(QWidget* Parent) { ParentWindow = Parent; }

    void Information(const QString& Text, const QString& Title = QString()) override;
    void Warning(const QString& Text, const QString& Title = QString()) override;
    void Error(const QString& Text, const QString& Title = QString()) override;
    void Message(const QString& Text) override;
    TAnswer Question(const QString& Text, bool WithCancel) override;
    QString OpenFileName(const QString& Title, const QString& Folder, const QString& Filter) override;
    QString SaveFileName(const QString& Title, const QString& Folder, const QString& ProposedName,
                         const QString& Filter, const QString& DefaultExtension) override;

private:
    QPointer<QWidget> ParentWindow;
};

// "\r" and "\n\r" line breaks of the program's texts as the boxes show them.
QString DisplayText(const QString& Text);
