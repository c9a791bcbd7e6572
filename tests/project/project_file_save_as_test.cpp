// "Save as" puts the open project into the chosen file whatever a killed writer left beside it,
// refuses to replace a file another program has open, and two instances saving as one name at once
// each end with their own project in the file or are told it is no longer theirs. It never says
// "saved" when a new reader would not see the project: a leftover it may not remove, or another
// program coming in while the new file takes the target's place, makes it fail with every edit kept.
#include "another_process.h"
#include "as_ordinary_user.h"
#include "kill_during_save.h"
#include "project/database/part_file.h"
#include "project/database/save_as_moments.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

class ProjectFileSaveAs : public LifeCycle {
protected:
    QString Target = Doc("target.kd3");

    void SetUp() override
    {
        LifeCycle::SetUp();
        Project.LockWait = std::chrono::milliseconds(50);
    }
    void TearDown() override { SetSaveAsMomentAction({}); }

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

    // The Save as onto Target was refused with Said and the advice for a file in use; every edit kept.
    void ExpectRefusedAsInUse(const QString& Said)
    {
        ASSERT_EQ(Prompts.Shown.size(), 1);
        EXPECT_EQ(Prompts.Shown[0], "Error||Cannot create database:\r" + Target + "\r\r" + Said +
                                        ".\r\rNothing was lost: every change is still in the open project. Close the "
                                        "other program and save under this name again, or choose another name.");
        EXPECT_TRUE(DM.HasUnsavedChanges());
        EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    }

    // Follows the advice "choose another name": B.kd3 holds the working copy for every reader.
    void SaveAsAnotherName()
    {
        const QString otherName = Doc("B.kd3");
        Prompts.Shown.clear();
        Prompts.Files = {otherName};
        EXPECT_TRUE(Project.SaveProjectAs(true));
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        EXPECT_EQ(DescribedByAnotherProcess(otherName), "renamed|3|described");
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

// Another project, as a save killed half way leaves it: with its journal, which a reader plays back.
void LeaveAJournal(const QString& Source, const QString& File)
{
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
    {"AJournalOfASaveThatDidNotFinish", LeaveAJournal},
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
    ExpectRefusedAsInUse("The file \"" + Target + "\" is in use by another program (it has the file open)");
    SaveAsAnotherName();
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
        const std::string firstSavedAs = first.NextLine(), secondSavedAs = second.NextLine();
        // One of them whole, and that one was told it is saved.
        const std::string content = Content(shared);
        ASSERT_TRUE(content == "first with 7 matrices" || content == "second with 7 matrices") << content;
        const bool firstKept = content == "first with 7 matrices";
        EXPECT_EQ(firstKept ? firstSavedAs : secondSavedAs, "saved");
        // The other is told its file was replaced at once, or at its next Save that the file is no
        // longer its own.
        const std::string& lostSavedAs = firstKept ? secondSavedAs : firstSavedAs;
        first.Send("save");
        second.Send("save");
        const std::string firstSaved = first.NextLine(), secondSaved = second.NextLine();
        const std::string& kept = firstKept ? firstSaved : secondSaved;
        const std::string& lost = firstKept ? secondSaved : firstSaved;
        EXPECT_EQ(kept, "saved");
        if (lostSavedAs == "saved") {
            EXPECT_EQ(lost.rfind("refused: Cannot save database:", 0), 0u) << lost;
            EXPECT_NE(lost.find("changed by another program"), std::string::npos) << lost;
        } else {
            EXPECT_EQ(lostSavedAs.rfind("refused: Cannot create database:", 0), 0u) << lostSavedAs;
            EXPECT_NE(lostSavedAs.find("while it was being saved"), std::string::npos) << lostSavedAs;
            EXPECT_EQ(lost, "skipped");
        }
        EXPECT_EQ(Content(shared), (firstKept ? "first" : "second") + std::string(" with 12 matrices"));
        EXPECT_EQ(QDir(Docs).entryList({"r.kd3*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList{"r.kd3"});
    }
}

// A leftover beside the target that this program may not remove: a folder of that name, or another
// user's files in a folder all users share, with the sticky bit, where only a file's owner removes it.
struct TStuckLeftover {
    const char* Name;
    const char* Named;  // the file the refusal names, beside the target
    const char* Reason;
    bool LeftByAnotherUser;
    std::function<void(const QString& Source, const QString& File)> Leave;
};

const TStuckLeftover StuckLeftovers[] = {
    {"AFolderNamedAsTheLog", "-wal", "Is a directory", false,
     [](const QString&, const QString& File) {
         ASSERT_TRUE(QDir().mkpath(File + "-wal"));
         QFile inside(File + "-wal/notes.txt");
         ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
     }},
    {"AnotherUsersLogAndItsSharedMemory", "-wal", "Operation not permitted", true,
     [](const QString& Source, const QString& File) {
         LeaveTheirs(Source, File, WholeProjectInLog);
         ASSERT_TRUE(QFile::remove(File));
     }},
    {"AnotherUsersJournal", "-journal", "Operation not permitted", true,
     [](const QString& Source, const QString& File) {
         LeaveAJournal(Source, File);
         ASSERT_TRUE(QFile::remove(File));
     }},
};

class SaveAsBesideAStuckLeftover : public ProjectFileSaveAs, public testing::WithParamInterface<TStuckLeftover> {
protected:
    void SaveAsAs(bool AnotherUser, const QString& File, bool Saved)
    {
        std::optional<TAsOrdinaryUser> user;
        if (AnotherUser)
            user.emplace();
        Prompts.Shown.clear();
        Prompts.Files = {File};
        EXPECT_EQ(Project.SaveProjectAs(true), Saved);
        if (Saved)
            EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    }
};

TEST_P(SaveAsBesideAStuckLeftover, IsRefusedBeforeTheRenameAndItsAdviceWorks)
{
    const TStuckLeftover& stuck = GetParam();
    if (stuck.LeftByAnotherUser && geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to be made";
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    ASSERT_EQ(chmod(QFile::encodeName(Dir.path()).constData(), 0755), 0);
    const QString shared = Doc("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString target = shared + "/t.kd3";
    ASSERT_NO_FATAL_FAILURE(stuck.Leave(Doc("A.kd3"), target));
    const auto inShared = [&] { return QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); };
    const QStringList left = inShared();

    SaveAsAs(stuck.LeftByAnotherUser, target, false);
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_EQ(Prompts.Shown[0], "Error||Cannot create database:\r" + target + "\r\r\"" + target + stuck.Named +
                                    "\" lies beside the file and cannot be removed (" + stuck.Reason +
                                    "); the new file would be read together with it.\r\rNothing was lost: every "
                                    "change is still in the open project. Remove it, or ask its owner to, and save "
                                    "under this name again; or choose another name.");
    EXPECT_TRUE(DM.HasUnsavedChanges());
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    EXPECT_EQ(inShared(), left);

    // Another name.
    const QString otherName = shared + "/u.kd3";
    SaveAsAs(stuck.LeftByAnotherUser, otherName, true);
    EXPECT_EQ(DescribedByAnotherProcess(otherName), "renamed|3|described");
    // The leftover removed by its owner, and saved under this name again.
    for (const char* beside : {"-wal", "-shm", "-journal"}) {
        QFile::remove(target + beside);
        QDir(target + beside).removeRecursively();
    }
    SaveAsAs(stuck.LeftByAnotherUser, target, true);
    EXPECT_EQ(DescribedByAnotherProcess(target), "renamed|3|described");
    EXPECT_EQ(Content(target), "renamed with 3 matrices");
}

INSTANTIATE_TEST_SUITE_P(EveryStuckLeftover, SaveAsBesideAStuckLeftover, testing::ValuesIn(StuckLeftovers),
                         [](const testing::TestParamInfo<TStuckLeftover>& Info) { return std::string(Info.param.Name); });

// A refusal for a leftover leaves the old file readable as it was: a save of its own that did not
// finish keeps its journal, which brings it back whole.
TEST_F(ProjectFileSaveAs, ARefusalForALeftoverKeepsTheOldFilesJournal)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    const QString old = Doc("old.kd3");
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), old));
    {
        TDatabase writer(Native(old), false);
        writer.Exec("PRAGMA cache_size=1");
        writer.Begin();
        writer.Exec("UPDATE project SET NAME = 'half saved'");
        writer.Exec("UPDATE matrices SET DATA = zeroblob(20000)");
        ASSERT_TRUE(QFile::copy(old, Target));
        ASSERT_TRUE(QFile::copy(old + "-journal", Target + "-journal"));
        writer.Rollback();
    }
    ASSERT_TRUE(QDir().mkpath(Target + "-wal/notes"));
    Prompts.Files = {Target};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    EXPECT_TRUE(DM.HasUnsavedChanges());
    ASSERT_TRUE(QDir(Target + "-wal").removeRecursively());
    EXPECT_EQ(Content(Target), "New project with 2 matrices");
}

// Another program that comes in at a moment of a Save as onto its file: it opens the file and holds
// it (read with a write-ahead log, or in the middle of writing it), or renames a file of its own over
// it. The Save as fails saying so, with every edit kept.
struct TInterleaving {
    const char* Name;
    TSaveAsMoment Moment;
    const char* Mode;  // the crash writer's; nullptr: their own file renamed over the target
    bool SaidInUse;    // said as a file in use; else as a file opened while it was being saved
};

const TInterleaving Interleavings[] = {
    {"ReadingWithALogBeforeTheLastLook", TSaveAsMoment::BeforeLastLook, "read-log", true},
    {"WritingBeforeTheLastLook", TSaveAsMoment::BeforeLastLook, "write", true},
    {"ReadingWithALogBeforeTheRename", TSaveAsMoment::BeforeRename, "read-log", false},
    {"WritingBeforeTheRename", TSaveAsMoment::BeforeRename, "write", false},
    {"ItsOwnFileRenamedOverTheNewOne", TSaveAsMoment::Renamed, nullptr, false},
};

class SaveAsWhileAnotherProgramComesIn : public ProjectFileSaveAs, public testing::WithParamInterface<TInterleaving> {};

TEST_P(SaveAsWhileAnotherProgramComesIn, FailsSayingSoAndItsAdviceWorks)
{
    const TInterleaving& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Target));
    OtherProgram(Target, "UPDATE project SET NAME = 'theirs'");
    std::optional<TAnotherProcess> other;
    bool cameIn = false;
    SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
        if (Moment != c.Moment || cameIn)
            return;
        cameIn = true;
        if (c.Mode) {
            other.emplace(QStringList{Target, c.Mode});
            EXPECT_EQ(other->NextLine(), "holding");
            return;
        }
        ASSERT_TRUE(QFile::copy(Target, Doc("theirs")));
        ASSERT_EQ(std::rename(QFile::encodeName(Doc("theirs")).constData(), QFile::encodeName(Target).constData()), 0);
    });

    Prompts.Files = {Target};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    EXPECT_TRUE(cameIn);
    ExpectRefusedAsInUse(c.SaidInUse ? "The file \"" + Target + "\" is in use by another program (it has the file open)"
                                     : "Another program opened the file \"" + Target +
                                           "\" while it was being saved, so it may not hold the project");
    // Another name, while the other program is still at work.
    SaveAsAnotherName();
    // The other program closed, and saved under this name again.
    if (other)
        other->Close();
    SaveAsTarget();
    CheckTargetHoldsTheWorkingCopy();
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, SaveAsWhileAnotherProgramComesIn, testing::ValuesIn(Interleavings),
                         [](const testing::TestParamInfo<TInterleaving>& Info) { return std::string(Info.param.Name); });

// Another writer's clean-up that finds the new temporary file before it is marked: it takes it away,
// or holds it while it looks. The Save as makes another one and leaves none of them behind.
TEST_F(ProjectFileSaveAs, ATemporaryFileTakenByAnotherWritersCleanUpIsMadeAnew)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    int made = 0;
    SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
        if (Moment == TSaveAsMoment::PartFileOpened && ++made == 1)
            RemoveLeftoverParts(Native(Target));
    });
    SaveAsTarget();
    EXPECT_EQ(made, 2);
    CheckTargetHoldsTheWorkingCopy();
}

TEST_F(ProjectFileSaveAs, ATemporaryFileHeldByAnotherWritersCleanUpIsRemovedAndMadeAnew)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    std::vector<int> held;
    std::size_t toHold = 1000;
    SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string& File) {
        if (Moment != TSaveAsMoment::PartFileOpened || held.size() >= toHold)
            return;
        const int fd = ::open(File.c_str(), O_RDWR | O_CLOEXEC);
        struct flock mark {};
        mark.l_type = F_WRLCK;
        mark.l_whence = SEEK_SET;
        mark.l_start = off_t{1} << 40;
        mark.l_len = 1;
        EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &mark), 0);
        held.push_back(fd);
    });
    const auto letGo = [&] {
        for (const int fd : held)
            ::close(fd);
        held.clear();
    };

    // Every new file held: the Save as gives up after a while, and none of them is left.
    Prompts.Files = {Target};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    EXPECT_EQ(held.size(), 101u);
    letGo();
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot create database:\r" + Target + "\r\rCannot write \"" +
                                            Target + "\": unable to open database file"))
        << Prompts.Shown[0].toStdString();
    EXPECT_TRUE(BesideTarget().isEmpty()) << BesideTarget().join(" ").toStdString();
    EXPECT_TRUE(DM.HasUnsavedChanges());

    // One held: the next one is used.
    toHold = 1;
    SaveAsTarget();
    EXPECT_EQ(held.size(), 1u);
    letGo();
    CheckTargetHoldsTheWorkingCopy();
}

// From here on this process's open-file-description locks fail as on a file system without locks.
bool RefuseFileLocks()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A file another tool named too long for SQLite's journal is said at open to be one this program
// cannot save, and "Save as" under another name keeps the changes.
TEST_F(ProjectFileSaveAs, AProjectNamedTooLongForItsJournalIsSaidAtOpenAndSavedUnderAnotherName)
{
    MakeSavedProject();
    const QString name = QString(246, 'n') + ".kd3";
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Doc(name)));
    Prompts.Shown.clear();
    ASSERT_TRUE(Project.OpenProject(Doc(name)));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    // The name is cut as every file name in a box: its beginning and its end.
    const QString shownName = QString(20, 'n') + "..." + QString(53, 'n') + ".kd3";
    EXPECT_EQ(Prompts.Shown[0], "Warning||This project cannot be saved:\rThe name \"" + shownName +
                                    "\" is too long: a project file's name has at most 247 bytes.\r\rRecorder "
                                    "downloads are refused while it is open. To keep changes, save the project under "
                                    "another name (\"Save as\").");
    EditUnsaved();
    SaveAsTarget();
    EXPECT_EQ(DescribedByAnotherProcess(Target), "renamed|3|described");
}

// A file system that refuses the temporary file's mark refuses every other name as well: said at
// once, with the file just made removed.
TEST_F(ProjectFileSaveAs, AFileSystemWithoutLocksIsSaidAtOnceAndLeavesNoFile)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int made = 0;
        SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
            made += Moment == TSaveAsMoment::PartFileOpened;
        });
        if (!RefuseFileLocks())
            _exit(99);
        Prompts.Files = {Target};
        const bool refusedSayingWhy =
            !Project.SaveProjectAs(true) && Prompts.Shown.size() == 1 &&
            Prompts.Shown[0].startsWith("Error||Cannot create database:\r" + Target + "\r\rCannot write \"" + Target +
                                        "\": unable to open database file (No locks available)") &&
            DM.HasUnsavedChanges();
        _exit(refusedSayingWhy ? made : 100 + made);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "this system lets no filter refuse a call";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(BesideTarget().isEmpty()) << BesideTarget().join(" ").toStdString();
}

TEST_F(ProjectFileSaveAs, AUsersFilesNamedLikeTemporaryFilesAreKept)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    const QStringList mine = {"target.kd3.part-2-of-2.txt", "target.kd3.part-notes", "target.kd3.part-K1LLEDW4S0",
                              "target.kd3.part-k1lledw4s0.bak", "target.kd3.part-k1lledw4s"};
    for (const QString& name : mine) {
        QFile f(Doc(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    SaveAsTarget();
    for (const QString& name : mine)
        EXPECT_EQ(Bytes(Doc(name)), "mine") << name.toStdString();
    EXPECT_EQ(DescribedByAnotherProcess(Target), "renamed|3|described");
}

// Names up to the 247 bytes that leave room for SQLite's journal within the file system's 255, where
// the temporary file's own part is cut short, of one-byte and of two-byte characters; a killed
// Save as's leftover under such a shortened name is cleared by the next one.
TEST_F(ProjectFileSaveAs, NamesUpToTheLimitAreSavedAndALongerOneIsRefusedSayingSo)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    const QString twoByte(120, QChar(0xE4));
    for (const QString& name : {QString(236, 'n') + ".kd3", QString(243, 'n') + ".kd3", twoByte + ".kd3"}) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        const QString file = Doc(name);
        const QByteArray bytes = QFile::encodeName(name);
        QByteArray kept = bytes.left(std::min<qsizetype>(bytes.size(), 239));
        while (!kept.isEmpty() && kept.size() < bytes.size() && (static_cast<unsigned char>(bytes[kept.size()]) & 0xC0) == 0x80)
            kept.chop(1);
        const QString leftover = Doc(QFile::decodeName(kept + ".part-k1lledw4s0"));
        {
            QFile f(leftover);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
        }
        Prompts.Shown.clear();
        Prompts.Files = {file};
        EXPECT_TRUE(Project.SaveProjectAs(true));
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        EXPECT_EQ(DescribedByAnotherProcess(file), "renamed|3|described");
        EXPECT_FALSE(QFileInfo::exists(leftover));
    }

    const QString tooLong = QString(244, 'n') + ".kd3";
    Prompts.Shown.clear();
    Prompts.Files = {Doc(tooLong)};
    AddMatrix("2");
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    const QString shownPath = Doc(tooLong).left(20) + "..." + Doc(tooLong).right(57);
    const QString shownName = QString(20, 'n') + "..." + QString(53, 'n') + ".kd3";
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot create database:\r" + shownPath + "\r\rThe name \"" +
                                            shownName + "\" is too long: a project file's name has at most 247 bytes"))
        << Prompts.Shown[0].toStdString();
    EXPECT_TRUE(Prompts.Shown[0].contains("Choose a shorter name."));
    EXPECT_TRUE(DM.HasUnsavedChanges());
    EXPECT_EQ(QDir(Docs).entryList({"nnnn*"}, QDir::Files | QDir::Hidden).size(), 2);
    // Another name.
    SaveAsTarget();
    EXPECT_EQ(DescribedByAnotherProcess(Target), "renamed|4|described");
}

// A target that reads as more than its file: a save of its own killed half way, whose journal a reader
// plays back, or a log that holds a commit. A Save as onto it that is stopped at any moment, or whose
// rename fails, leaves it reading as before or as the new project.
struct TOldTarget {
    const char* Name;
    std::function<void(const QString& Source, const QString& File)> Leave;
    const char* ReadsAs;
};

const TOldTarget OldTargets[] = {
    {"WithAHotJournal", LeaveAJournal, "New project with 2 matrices"},
    {"WithALogHoldingACommit", [](const QString& Source, const QString& File) { LeaveTheirs(Source, File, OneCommitInLog); },
     "theirs with 2 matrices"},
};

class SaveAsOntoAnOldTarget : public ProjectFileSaveAs, public testing::WithParamInterface<TOldTarget> {
protected:
    void LeaveTarget()
    {
        for (const QString& name : BesideTarget())
            QFile::remove(Doc(name));
        GetParam().Leave(Doc("A.kd3"), Target);
    }
};

TEST_P(SaveAsOntoAnOldTarget, StoppedAtAnyMomentLeavesItAsBeforeOrAsTheNewProject)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    KillDuringSave({30, 41, 0, 1.2}, [&] { LeaveTarget(); },
                   [&] {
                       Prompts.Files = {Target};
                       return Project.SaveProjectAs(true);
                   },
                   [&] {
                       // As another program reads it, before this program's next clean-up; which then
                       // leaves the target as it was, alone.
                       const std::string content = Content(Target);
                       RemoveLeftoverParts(Native(Target));
                       EXPECT_EQ(Content(Target), content);
                       EXPECT_EQ(BesideTarget(), QStringList{"target.kd3"});
                       return content == GetParam().ReadsAs ? "old" : content == "renamed with 3 matrices" ? "new" : content;
                   });
    // And at each moment at which it lets go of the files.
    for (const TSaveAsMoment moment : {TSaveAsMoment::PartFileOpened, TSaveAsMoment::BeforeLastLook,
                                       TSaveAsMoment::BeforeRename, TSaveAsMoment::Renamed, TSaveAsMoment::Flushed}) {
        SCOPED_TRACE(static_cast<int>(moment));
        LeaveTarget();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
                if (Moment == moment)
                    kill(getpid(), SIGKILL);
            });
            Prompts.Files = {Target};
            Project.SaveProjectAs(true);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        const bool replaced = moment == TSaveAsMoment::Renamed || moment == TSaveAsMoment::Flushed;
        EXPECT_EQ(Content(Target), replaced ? "renamed with 3 matrices" : GetParam().ReadsAs);
        RemoveLeftoverParts(Native(Target));
        EXPECT_EQ(BesideTarget(), QStringList{"target.kd3"});
    }
}

// The rename refused: another user's file in a folder all users share, or the new file gone from
// under it.
TEST_P(SaveAsOntoAnOldTarget, ARenameThatFailsLeavesItAsBefore)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    ASSERT_EQ(chmod(QFile::encodeName(Dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(Docs).constData(), 01777), 0);
    for (const bool anotherUsers : {false, true}) {
        SCOPED_TRACE(anotherUsers ? "another user's file" : "the new file gone");
        if (anotherUsers && geteuid() != 0)
            continue;
        std::optional<TAsOrdinaryUser> user;
        if (anotherUsers) {
            {
                TAsOrdinaryUser leftBy;
                ASSERT_NO_FATAL_FAILURE(LeaveTarget());
            }
            ASSERT_EQ(chown(Native(Target).c_str(), 0, 0), 0);
            ASSERT_EQ(chmod(Native(Target).c_str(), 0666), 0);
            user.emplace();
        } else {
            ASSERT_NO_FATAL_FAILURE(LeaveTarget());
            SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
                if (Moment != TSaveAsMoment::BeforeRename)
                    return;
                for (const QString& name : QDir(Docs).entryList({"target.kd3.part-??????????"}, QDir::Files))
                    ASSERT_TRUE(QFile::rename(Doc(name), Doc("gone")));
            });
        }
        Prompts.Shown.clear();
        Prompts.Files = {Target};
        EXPECT_FALSE(Project.SaveProjectAs(true));
        SetSaveAsMomentAction({});
        user.reset();
        ASSERT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot create database:\r" + Target + "\r\rCannot replace \"" +
                                                Target + "\": " + (anotherUsers ? "Operation not permitted" : "No such file or directory")))
            << Prompts.Shown[0].toStdString();
        EXPECT_TRUE(DM.HasUnsavedChanges());
        EXPECT_EQ(Content(Target), GetParam().ReadsAs);
        EXPECT_EQ(BesideTarget(), QStringList{"target.kd3"});
        QFile::remove(Doc("gone"));
        QFile::remove(Target);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOldTarget, SaveAsOntoAnOldTarget, testing::ValuesIn(OldTargets),
                         [](const testing::TestParamInfo<TOldTarget>& Info) { return std::string(Info.param.Name); });

// What lies beside the target and is not played into it (a log without its file) is moved out of the
// way and put back as it was when the new file does not take the target's place: refused for another
// leftover, or by the rename.
TEST_F(ProjectFileSaveAs, WhatIsMovedAsideGoesBackWhenTheTargetIsNotReplaced)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    ASSERT_NO_FATAL_FAILURE(LeaveTheirs(Doc("A.kd3"), Target, OneCommitInLog));
    ASSERT_TRUE(QFile::remove(Target));
    const QByteArray log = Bytes(Target + "-wal"), shared = Bytes(Target + "-shm");
    const auto asBefore = [&] {
        EXPECT_EQ(BesideTarget(), QStringList({"target.kd3-shm", "target.kd3-wal"}));
        EXPECT_EQ(Bytes(Target + "-wal"), log);
        EXPECT_EQ(Bytes(Target + "-shm"), shared);
    };
    // A journal that is a folder: the log and its shared memory went aside before it was met.
    ASSERT_TRUE(QDir().mkpath(Target + "-journal"));
    Prompts.Files = {Target};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("\"" + Target + "-journal\" lies beside the file and cannot be removed (Is a directory)"))
        << Prompts.Shown[0].toStdString();
    asBefore();
    ASSERT_TRUE(QDir(Target + "-journal").removeRecursively());
    // The rename fails.
    SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
        if (Moment != TSaveAsMoment::BeforeRename)
            return;
        for (const QString& name : QDir(Docs).entryList({"target.kd3.part-??????????"}, QDir::Files))
            ASSERT_TRUE(QFile::remove(Doc(name)));
    });
    Prompts.Shown.clear();
    Prompts.Files = {Target};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("Cannot replace")) << Prompts.Shown[0].toStdString();
    asBefore();
    // Another writer's clean-up while they are aside leaves them to their live writer; the writer
    // stopped after moving them aside, the next clean-up puts them back, and after the rename it
    // removes them.
    SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string&) {
        if (Moment != TSaveAsMoment::BeforeRename)
            return;
        RemoveLeftoverParts(Native(Target));
        const QStringList aside = QDir(Docs).entryList({"target.kd3.part-*"}, QDir::Files);
        EXPECT_EQ(aside.size(), 3) << aside.join(" ").toStdString();
        for (const QString& name : aside)
            ASSERT_TRUE(QFile::copy(Doc(name), Doc("kept-" + name)));
    });
    Prompts.Shown.clear();
    SaveAsTarget();
    SetSaveAsMomentAction({});
    const auto restore = [&](bool WithTheNewFile) {
        for (const QString& name : QDir(Docs).entryList({"kept-*"}, QDir::Files)) {
            if (WithTheNewFile || name.endsWith("-wal") || name.endsWith("-shm"))
                ASSERT_TRUE(QFile::copy(Doc(name), Doc(name.mid(5))));
        }
    };
    restore(false);
    RemoveLeftoverParts(Native(Target));
    EXPECT_EQ(BesideTarget(), QStringList{"target.kd3"});
    EXPECT_EQ(Content(Target), "renamed with 3 matrices");
    ASSERT_TRUE(QFile::remove(Target));
    restore(true);
    RemoveLeftoverParts(Native(Target));
    asBefore();
    EXPECT_TRUE(QDir(Docs).entryList({"target.kd3.part-*"}, QDir::Files).isEmpty());
}

// Another program that opened the target before the rename but reads it only after: it takes its
// lock on the file it opened, which the new one replaced, before it looks for its log by the
// target's name, beside the new file. Seen whether it reads before the first look after the rename or
// before the second, a flush later.
TEST_F(ProjectFileSaveAs, AProgramThatOpenedTheReplacedFileAndReadsItAfterTheRenameIsSeen)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedEdits());
    for (const TSaveAsMoment readsAt : {TSaveAsMoment::Renamed, TSaveAsMoment::Flushed}) {
        SCOPED_TRACE(static_cast<int>(readsAt));
        QFile::remove(Target);
        ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Target));
        int opened = -1;
        SetSaveAsMomentAction([&](TSaveAsMoment Moment, const std::string& File) {
            if (Moment == TSaveAsMoment::BeforeRename)
                opened = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
            if (Moment != readsAt)
                return;
            // SQLite's shared lock, as its first read takes it.
            struct flock shared {};
            shared.l_type = F_RDLCK;
            shared.l_whence = SEEK_SET;
            shared.l_start = 0x40000000 + 2;
            shared.l_len = 510;
            EXPECT_EQ(fcntl(opened, F_OFD_SETLK, &shared), 0);
        });
        Prompts.Shown.clear();
        Prompts.Files = {Target};
        EXPECT_FALSE(Project.SaveProjectAs(true));
        SetSaveAsMomentAction({});
        ::close(opened);
        ExpectRefusedAsInUse("Another program opened the file \"" + Target +
                             "\" while it was being saved, so it may not hold the project");
    }
    SaveAsTarget();
    CheckTargetHoldsTheWorkingCopy();
}

}  // namespace
