#pragma once
// Answers the program's boxes and dialogs for tests, and a scripted recorder link.
#include "project/user_prompts.h"
#include "shell/main_window/main_link.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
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

class TScriptedLink : public TMainLink {
public:
    bool FLinked = false, FIsRadio = false, FConnected = false;
    TRecorderType FType = rtRM;
    std::deque<int> Replies;  // GetConnection results in order; 2 when empty
    int Checks = 0;
    int Counters[6] = {7, 0, 0, 0, 0, 0};
    int CloseDowns = 0;

    bool Linked() const override { return FLinked; }
    bool IsRadio() const override { return FIsRadio; }
    bool DeviceConnected() override { return FConnected; }
    int ErrorCounter(int Index) const override { return Counters[Index]; }
    void ResetRetryStatistic() override { Counters[0] = 0; }
    TRecorderType RecorderType() const override { return FType; }
    int GetConnection() override
    {
        ++Checks;
        if (Replies.empty())
            return 2;
        const int r = Replies.front();
        Replies.pop_front();
        return r;
    }
    void CloseDown() override { ++CloseDowns; }
    std::vector<int> Pauses;
    void Pause(int Milliseconds) override { Pauses.push_back(Milliseconds); }
};

// A private HOME with XDG folders for one test; the current directory comes back afterwards.
class TTempHome {
public:
    TTempHome() : Saved(QDir::currentPath())
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            Old.emplace_back(name, qgetenv(name));
        qputenv("HOME", Dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Dir.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Dir.path() + "/.config").toUtf8());
    }
    ~TTempHome()
    {
        QDir::setCurrent(Saved);
        for (const auto& [name, value] : Old)
            qputenv(name, value);
    }
    QString Path() const { return Dir.path(); }
    QString SettingsFolder(const char* Program = "ORMALIX") const
    {
        return Dir.path() + "/.local/share/" + Program + "/";
    }

private:
    QTemporaryDir Dir;
    QString Saved;
    std::vector<std::pair<const char*, QByteArray>> Old;
};
