// "Save as" puts the open project into the chosen file whatever a killed writer left beside it,
// refuses to replace a file another program has open, and two instances saving as one name at once
// each end with their own project in the file or are told it is no longer theirs.
#include "another_process.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

namespace {

class ProjectFileSaveAs : public LifeCycle {
protected:
    QString Target = Doc("target.kd3");

    void SetUp() override
    {
        LifeCycle::SetUp();
        Project.LockWait = std::chrono::milliseconds(50);
    }

    // The open project: A.kd3 as saved, with unsaved edits of every kind.
    void OpenWithUnsavedEdits()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(false));
        EditUnsaved();
    }

    QStringList BesideTarget() const { return QDir(Docs).entryList({"target.kd3*"}, QDir::Files | QDir::Hidden | QDir::System); }

    // Follows with a Save as onto Target, which must work without a word.
    void SaveAsTarget()
    {
        Prompts.Shown.clear();
        Prompts.Files = {Target};
        EXPECT_TRUE(Project.SaveProjectAs(true));
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        EXPECT_EQ(Project.OpenFileName(), Target);
        EXPECT_FALSE(DM.HasUnsavedChanges());
    }

    // Target holds the working copy for every reader, and the next Save goes on from it.
    void CheckTargetHoldsTheWorkingCopy()
    {
        EXPECT_EQ(DescribedByAnotherProcess(Target), "renamed|3|described");
        EXPECT_EQ(BesideTarget(), QStringList{"target.kd3"});
        AddMatrix("2");
        Prompts.Shown.clear();
        EXPECT_TRUE(Project.SaveProject());
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        EXPECT_EQ(DescribedByAnotherProcess(Target), "renamed|4|described");
    }
};

// Another project "theirs", as a writer killed after its commits leaves it in write-ahead-log mode:
// the commits in the log beside the file, with the log's shared memory.
void LeaveTheirs(const QString& Source, const QString& File, const char* Commits)
{
    QFile::remove(File);
    ASSERT_TRUE(QFile::copy(Source, File));
    sqlite3* db = OtherProgram(File, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", true);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, Commits, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    // Closed without moving the log into the file, as a killed process leaves it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_GT(QFileInfo(File + "-wal").size(), 0);
    ASSERT_TRUE(QFileInfo::exists(File + "-shm"));
}

struct TLeftover {
    const char* Name;
    std::function<void(const QString& Source, const QString& File)> Leave;
};

// A log of every page (a VACUUM writes them all) makes a reader see the old project; a log of one
// small commit lays its pages over a file they do not belong to.
const char* const WholeProjectInLog = "UPDATE project SET NAME = 'theirs'; "
                                      "INSERT INTO matrices (DEVICEID, DATA) SELECT DEVICEID, randomblob(30000) "
                                      "FROM matrices; VACUUM";
const char* const OneCommitInLog = "UPDATE project SET NAME = 'theirs'";

const TLeftover Leftovers[] = {
    {"ALogHoldingTheWholeOldProject",
     [](const QString& Source, const QString& File) { LeaveTheirs(Source, File, WholeProjectInLog); }},
    {"ALogHoldingOneCommit", [](const QString& Source, const QString& File) { LeaveTheirs(Source, File, OneCommitInLog); }},
    {"OnlyTheLogAndItsSharedMemory",
     [](const QString& Source, const QString& File) {
         LeaveTheirs(Source, File, WholeProjectInLog);
         ASSERT_TRUE(QFile::remove(File));
     }},
    {"AJournalOfASaveThatDidNotFinish",
     [](const QString& Source, const QString& File) {
         QFile::remove(File);
         ASSERT_TRUE(QFile::copy(Source, File));
         const QString kept = File + ".kept";
         {
             TDatabase writer(QFile::encodeName(File).toStdString(), false);
             writer.Exec("PRAGMA cache_size=1");
             writer.Begin();
             writer.Exec("UPDATE project SET NAME = 'half saved'");
             writer.Exec("UPDATE matrices SET DATA = zeroblob(20000)");
             ASSERT_TRUE(QFile::copy(File + "-journal", kept));
             writer.Rollback();
         }
         ASSERT_TRUE(QFile::rename(kept, File + "-journal"));
     }},
};

class SaveAsOntoLeftovers : public ProjectFileSaveAs, public testing::WithParamInterface<TLeftover> {};

TEST_P(SaveAsOntoLeftovers, TheNewFileHoldsTheWorkingCopyForEveryReader)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    ASSERT_NO_FATAL_FAILURE(GetParam().Leave(Doc("A.kd3"), Target));
    SaveAsTarget();
    CheckTargetHoldsTheWorkingCopy();
}

INSTANTIATE_TEST_SUITE_P(EveryLeftover, SaveAsOntoLeftovers, testing::ValuesIn(Leftovers),
                         [](const testing::TestParamInfo<TLeftover>& Info) { return std::string(Info.param.Name); });

// Another program with the target open: one that reads it with a write-ahead log, one in the middle of
// writing it.
class SaveAsOntoAFileInUse : public ProjectFileSaveAs, public testing::WithParamInterface<const char*> {};

TEST_P(SaveAsOntoAFileInUse, IsRefusedAndItsAdviceWorks)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Target));
    OtherProgram(Target, "UPDATE project SET NAME = 'theirs'");
    TAnotherProcess other({Target, GetParam()});
    ASSERT_EQ(other.NextLine(), "holding");

    Prompts.Files = {Target};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_EQ(Prompts.Shown[0], "Error||Cannot create database:\r" + Target + "\r\rThe file \"" + Target +
                                    "\" is in use by another program (it has the file open).\r\rNothing was lost: "
                                    "every change is still in the open project. Close the other program and save "
                                    "under this name again, or choose another name.");
    EXPECT_TRUE(DM.HasUnsavedChanges());
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));

    // Another name.
    const QString otherName = Doc("B.kd3");
    Prompts.Shown.clear();
    Prompts.Files = {otherName};
    EXPECT_TRUE(Project.SaveProjectAs(true));
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(DescribedByAnotherProcess(otherName), "renamed|3|described");
    // The other program closed, and saved under this name again.
    other.Close();
    EXPECT_EQ(Content(Target), "theirs with 2 matrices");
    SaveAsTarget();
    CheckTargetHoldsTheWorkingCopy();
}

INSTANTIATE_TEST_SUITE_P(EveryUse, SaveAsOntoAFileInUse, testing::Values("read-log", "write"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param) == "write" ? "Writing" : "ReadingWithALog";
                         });

TEST_F(ProjectFileSaveAs, TwoInstancesSavingAsOneNameAtOnceEachKeepTheirOwnProjectOrAreToldSo)
{
    MakeSavedProject();  // "New project" with 2 matrices
    const QString shared = Doc("r.kd3");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(shared);
        TAnotherProcess first({Doc("A.kd3"), "save-as", shared, "first"});
        TAnotherProcess second({Doc("A.kd3"), "save-as", shared, "second"});
        ASSERT_EQ(first.NextLine(), "ready");
        ASSERT_EQ(second.NextLine(), "ready");
        first.Send("save as");
        second.Send("save as");
        EXPECT_EQ(first.NextLine(), "saved");
        EXPECT_EQ(second.NextLine(), "saved");
        // One of them whole; the other's Save is told the file is no longer its own.
        const std::string content = Content(shared);
        ASSERT_TRUE(content == "first with 7 matrices" || content == "second with 7 matrices") << content;
        const bool firstKept = content == "first with 7 matrices";
        first.Send("save");
        second.Send("save");
        const std::string firstSaved = first.NextLine(), secondSaved = second.NextLine();
        const std::string& kept = firstKept ? firstSaved : secondSaved;
        const std::string& lost = firstKept ? secondSaved : firstSaved;
        EXPECT_EQ(kept, "saved");
        EXPECT_EQ(lost.rfind("refused: Cannot save database:", 0), 0u) << lost;
        EXPECT_NE(lost.find("changed by another program"), std::string::npos) << lost;
        EXPECT_EQ(Content(shared), (firstKept ? "first" : "second") + std::string(" with 12 matrices"));
        EXPECT_EQ(QDir(Docs).entryList({"r.kd3*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList{"r.kd3"});
    }
}

}  // namespace
