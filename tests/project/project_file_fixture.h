#pragma once
// The project life cycle under test: a TProjectFile on a scratch project with its library, the
// questions and file dialogs answered from prepared lists.
#include "project/project_file.h"
#include "project_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <deque>

#include <sys/stat.h>

// Answers the questions and dialogs from prepared lists and keeps every message shown.
class TScriptedPrompts : public TUserPrompts {
public:
    std::deque<TPromptAnswer> Answers;
    std::deque<QString> Files;  // answers of the file dialogs; empty string: cancelled
    QStringList Shown;          // "kind|title|text"
    int Questions = 0;
    TFileDialogOptions LastDialog;

    void Message(const QString& Text) override { Shown << "Message||" + Text; }
    void Information(const QString& Text, const QString& Title) override { Shown << "Information|" + Title + "|" + Text; }
    void Warning(const QString& Text, const QString& Title) override { Shown << "Warning|" + Title + "|" + Text; }
    void Error(const QString& Text, const QString& Title) override { Shown << "Error|" + Title + "|" + Text; }
    TPromptAnswer Question(const QString& Text, bool WithCancel, const QString&) override
    {
        ++Questions;
        EXPECT_EQ(Text, "Save changes?");
        EXPECT_TRUE(WithCancel);
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question";
            return TPromptAnswer::Cancel;
        }
        const TPromptAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    QString NextFile(const TFileDialogOptions& Options)
    {
        LastDialog = Options;
        if (Files.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return {};
        }
        const QString f = Files.front();
        Files.pop_front();
        return f;
    }
    QString OpenFileName(const TFileDialogOptions& Options) override { return NextFile(Options); }
    QString SaveFileName(const TFileDialogOptions& Options) override { return NextFile(Options); }
};

// Another program's SQL on a file, through SQLite as any tool would use it (its journal mode kept).
// The connection stays open when Hold is set, so that its lock or its log remain; the caller closes it.
inline sqlite3* OtherProgram(const QString& File, const char* Sql, bool Hold = false)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, Sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    if (Hold)
        return db;
    sqlite3_close(db);
    return nullptr;
}

inline QByteArray Bytes(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LifeCycle : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Settings = QDir(Dir.path()).filePath("settings");
    QString Docs = QDir(Dir.path()).filePath("docs");
    // The working copies of this test's projects (and of its child processes) stay with the test.
    QString Cache = QDir(Dir.path()).filePath("cache");
    TDM DM{OrmalixVariant()};
    TScriptedPrompts Prompts;
    TProjectFile Project{DM, Prompts};
    int ChartsClosed = 0;

    void SetUp() override
    {
        QDir().mkpath(Settings);
        QDir().mkpath(Docs);
        // Tests that drop root's rights make working copies there too.
        QDir().mkpath(Cache + "/ORMALIX");
        for (const QString& folder : {Cache, Cache + "/ORMALIX"})
            ::chmod(QFile::encodeName(folder).constData(), 0777);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache));
        Project.DatabaseFolder = Settings;
        Project.DocumentsFolder = Docs;
        Project.CloseAllCharts = [this] { ++ChartsClosed; };
        ASSERT_TRUE(Project.OpenConductorLibrary());
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    }

    QString Doc(const QString& Name) const { return QDir(Docs).filePath(Name); }

    // A saved project A.kd3 with recorders 1 and 2, each with one stored matrix.
    void MakeSavedProject()
    {
        AddMatrix("1");
        AddMatrix("2");
        Prompts.Files = {Doc("A.kd3")};
        ASSERT_TRUE(Project.SaveProjectAs(true));
        ASSERT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    }

    // A.kd3 as last saved ("New project", 2 matrices), left and opened anew; in write-ahead-log mode,
    // as another tool may leave it, if asked.
    void OpenSavedProject(bool WriteAheadLog)
    {
        MakeSavedProject();
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        if (WriteAheadLog)
            OtherProgram(Doc("A.kd3"), "PRAGMA journal_mode=WAL");
        ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    }

    // Unsaved edits of every kind: a download, a renamed project, an edited description.
    void EditUnsaved()
    {
        AddMatrix("1");
        SetProjectName("renamed");
        ASSERT_TRUE(DM.nxTDevices.Locate("SERIALNO", std::string("1")));
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("DESC", std::string("described"));
        DM.nxTDevices.Post();
    }

    void AddMatrix(const std::string& Serial)
    {
        if (!DM.nxTDevices.Locate("SERIALNO", Serial))
            AddDevice(DM, Serial);
        DM.nxTMatrices.Append();
        DM.nxTMatrices.Edit();
        TMatrixData m{};
        m.Counts[1][2] = 7;
        DM.WriteMatrixData(DM.nxTMatrices, TRecorderSetup{}, m);
        DM.nxTMatrices.Post();
    }

    void AddConductor(const std::string& Name)
    {
        DM.nxTConductors.Append();
        DM.nxTConductors.SetValue("NAME", Name);
        DM.nxTConductors.Post();
    }

    // Rows of a table as stored in a file, read by a connection of its own.
    static std::int64_t RowsInFile(const QString& File, const char* Table)
    {
        TDatabase db(QFile::encodeName(File).toStdString(), false);
        return std::get<std::int64_t>(db.Scalar(std::string("SELECT COUNT(*) FROM ") + Table));
    }
    static std::string Native(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

    // What a file on disk holds: its NAME and matrices, or why it is not a sound project.
    static std::string Content(const QString& File)
    {
        if (!QFileInfo(File).isFile())
            return "missing";
        TDatabase db(Native(File), false);
        if (const std::string check = db.QuickCheck(); check != "ok")
            return "damaged: " + check;
        if (!IsProjectDatabase(db, OrmalixVariant()))
            return "not a project";
        return std::get<std::string>(db.Scalar("SELECT NAME FROM project")) + " with " +
               std::to_string(std::get<std::int64_t>(db.Scalar("SELECT COUNT(*) FROM matrices"))) + " matrices";
    }

    // Another instance of the program opens File, names its project Name and saves it.
    void SaveAsAnotherInstance(const QString& File, const std::string& Name)
    {
        TDM other(OrmalixVariant());
        TScriptedPrompts prompts;
        TProjectFile project(other, prompts);
        project.DatabaseFolder = Settings;
        ASSERT_TRUE(project.OpenProject(File));
        other.nxTProjects.Edit();
        other.nxTProjects.SetValue("NAME", Name);
        other.nxTProjects.Post();
        ASSERT_TRUE(project.SaveProject());
    }

    void SetProjectName(const std::string& Name)
    {
        DM.nxTProjects.Edit();
        DM.nxTProjects.SetValue("NAME", Name);
        DM.nxTProjects.Post();
    }

    std::int64_t OpenMatrices() { return std::get<std::int64_t>(DM.ProjectDatabase()->Scalar("SELECT COUNT(*) FROM matrices")); }
};
