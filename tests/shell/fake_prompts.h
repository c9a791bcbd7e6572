#pragma once
// Answers the program's boxes and file dialogs for tests, noting what was shown.
#include "project/user_prompts.h"

#include <QDir>

#include <deque>
#include <string>
#include <vector>

struct TPromptRecord {
    std::string Kind;  // "Information", "Warning", "Error", "Message", "Question", "Open", "Save"
    QString Text;
    QString Title;
};

class TFakePrompts : public TUserPrompts {
public:
    std::vector<TPromptRecord> Shown;
    std::deque<TPromptAnswer> Answers;  // for questions; No when empty
    std::deque<QString> FileNames;    // for file dialogs; cancelled when empty
    QStringList ProposedFiles;        // the folder and name each file dialog opened on

    void Information(const QString& Text, const QString& Title) override { Shown.push_back({"Information", Text, Title}); }
    void Warning(const QString& Text, const QString& Title) override { Shown.push_back({"Warning", Text, Title}); }
    void Error(const QString& Text, const QString& Title) override { Shown.push_back({"Error", Text, Title}); }
    void Message(const QString& Text) override { Shown.push_back({"Message", Text, {}}); }
    TPromptAnswer Question(const QString& Text, bool, const QString&) override
    {
        Shown.push_back({"Question", Text, {}});
        if (Answers.empty())
            return TPromptAnswer::No;
        const TPromptAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    QString OpenFileName(const TFileDialogOptions& Options) override { return NextFile("Open", Options); }
    QString SaveFileName(const TFileDialogOptions& Options) override { return NextFile("Save", Options); }

private:
    QString NextFile(const char* Kind, const TFileDialogOptions& Options)
    {
        Shown.push_back({Kind, {}, Options.Title});
        ProposedFiles << QDir(Options.Folder).filePath(Options.FileName);
        if (FileNames.empty())
            return {};
        QString f = FileNames.front();
        FileNames.pop_front();
        return f;
    }
};
