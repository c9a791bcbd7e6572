// Save tells the file it last wrote from any other by content, in rollback and write-ahead-log mode
// alike, holds nothing of the file open between saves, and writes "Save as" without a journal.
#include "failing_vfs.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The files this process holds open.
std::vector<std::string> OpenFilesOfThisProcess()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error)
            files.push_back(target.string());
    }
    return files;
}

class ProjectFileVersion : public LifeCycle {
protected:
    void SetUp() override
    {
        LifeCycle::SetUp();
        Project.LockWait = std::chrono::milliseconds(50);
    }
    void TearDown() override { TFailingVfs::Instance().Clear(); }

    std::string Dist(const QString& File)
    {
        TDatabase db(Native(File), TOpenMode::Inspect);
        return std::to_string(std::get<double>(db.Scalar("SELECT DIST FROM devices WHERE SERIALNO = '1'")));
    }
};

TEST_F(ProjectFileVersion, AFailedSaveOfAWriteAheadLogFileLeavesSaveWorking)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(true));
    AddMatrix("1");
    TFailingVfs::Instance().Set(TFailingVfs::TFault::DiskFull, Native(Docs));
    EXPECT_FALSE(Project.SaveProject());
    TFailingVfs::Instance().Clear();
    Prompts.Shown.clear();
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Content(Doc("A.kd3")), "New project with 3 matrices");
}

TEST_F(ProjectFileVersion, AnotherProgramsCommitInAWriteAheadLogFileIsSeenEvenWhenCheckpointed)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(true));
    AddMatrix("1");
    OtherProgram(Doc("A.kd3"), "UPDATE devices SET DIST = 90; PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_FALSE(Project.SaveProject());
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("changed by another program")) << Prompts.Shown[0].toStdString();
    EXPECT_EQ(Dist(Doc("A.kd3")), "90.000000");
}

TEST_F(ProjectFileVersion, AnIdleReaderOfAWriteAheadLogFileIsAProgramUsingIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(true));
    AddMatrix("1");
    sqlite3* reader = OtherProgram(Doc("A.kd3"), "SELECT count(*) FROM project", true);
    EXPECT_FALSE(Project.SaveProject());
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("The file is in use by another program")) << Prompts.Shown[0].toStdString();
    EXPECT_TRUE(Prompts.Shown[0].contains("Close the other program and save again"));
    sqlite3_close(reader);
    Prompts.Shown.clear();
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_EQ(Content(Doc("A.kd3")), "New project with 3 matrices");
}

TEST_F(ProjectFileVersion, OpeningLeavesAnotherProgramsLogWithItsCommits)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    OtherProgram(Doc("A.kd3"), "PRAGMA journal_mode=WAL");
    // Another program commits and keeps the file open, so its commit stays in the log.
    sqlite3* other = OtherProgram(Doc("A.kd3"), "PRAGMA wal_autocheckpoint=0; UPDATE devices SET DIST = 90", true);
    const QByteArray file = Bytes(Doc("A.kd3")), log = Bytes(Doc("A.kd3-wal"));
    ASSERT_FALSE(log.isEmpty());
    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    EXPECT_EQ(DM.ProjectDatabase()->Scalar("SELECT DIST FROM devices WHERE SERIALNO = '1'"), TValue{90.0});
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    EXPECT_EQ(Bytes(Doc("A.kd3")), file);
    EXPECT_EQ(Bytes(Doc("A.kd3-wal")), log);
    sqlite3_close(other);
}

TEST_F(ProjectFileVersion, ACopyWithAnotherHistoryIsNotTakenForTheFileLastSaved)
{
    MakeSavedProject();
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Doc("copy.kd3")));
    // The copy is saved once by another instance of the program, the original once by this one:
    // both have the same counters, but not the same content.
    ASSERT_NO_FATAL_FAILURE(SaveAsAnotherInstance(Doc("copy.kd3"), "copy"));
    SetProjectName("ours");
    ASSERT_TRUE(Project.SaveProject());
    ASSERT_EQ(QFileInfo(Doc("A.kd3")).size(), QFileInfo(Doc("copy.kd3")).size());
    ASSERT_TRUE(QFile::remove(Doc("A.kd3")));
    ASSERT_TRUE(QFile::copy(Doc("copy.kd3"), Doc("A.kd3")));

    AddMatrix("1");
    EXPECT_FALSE(Project.SaveProject());
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("changed by another program")) << Prompts.Shown[0].toStdString();
    EXPECT_EQ(Content(Doc("A.kd3")), "copy with 2 matrices");
}

TEST_F(ProjectFileVersion, NothingOfTheFileIsHeldOpenBetweenSaves)
{
    MakeSavedProject();
    AddMatrix("1");
    ASSERT_TRUE(Project.SaveProject());
    const std::string file = std::filesystem::canonical(Native(Doc("A.kd3"))).string();
    for (const std::string& open : OpenFilesOfThisProcess())
        EXPECT_EQ(open.rfind(file, 0), std::string::npos) << open;
}

TEST_F(ProjectFileVersion, SaveAsWritesItsNewFileWithoutAJournal)
{
    MakeSavedProject();
    AddMatrix("1");
    TFailingVfs::Instance().Set(TFailingVfs::TFault::None, Native(Docs));
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    ASSERT_FALSE(TFailingVfs::Instance().Opened().empty());
    for (const std::string& opened : TFailingVfs::Instance().Opened())
        EXPECT_EQ(opened.find("-journal"), std::string::npos) << opened;
    EXPECT_EQ(Content(Doc("B.kd3")), "New project with 3 matrices");
}

TEST_F(ProjectFileVersion, SaveAsOfAWriteAheadLogFileWritesAFileWithARollbackJournal)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(true));
    AddMatrix("1");
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(Bytes(Doc("B.kd3")).mid(18, 2), QByteArray("\x01\x01", 2));
    EXPECT_EQ(TDatabase(Native(Doc("B.kd3")), TOpenMode::Inspect).Scalar("PRAGMA journal_mode"),
              TValue{std::string("delete")});
    EXPECT_EQ(Content(Doc("B.kd3")), "New project with 3 matrices");
}

TEST_F(ProjectFileVersion, LeftoversOfAKilledSaveAsAreClearedByTheNextOne)
{
    MakeSavedProject();
    // The fixed names of older versions, and a name of its own that no live Save as marks.
    for (const char* leftover : {"B.kd3.part", "B.kd3.part-journal", "B.kd3.part-k1lledw4s0"}) {
        QFile f(Doc(leftover));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a killed save");
    }
    // Another instance's Save as, under way: its file is its own.
    QFile live(Doc("B.kd3.part-l1vew4s0n3"));
    ASSERT_TRUE(live.open(QIODevice::ReadWrite));
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = off_t{1} << 40;
    mark.l_len = 1;
    ASSERT_EQ(fcntl(live.handle(), F_OFD_SETLK, &mark), 0);
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(Content(Doc("B.kd3")), "New project with 2 matrices");
    EXPECT_EQ(QDir(Docs).entryList({"B.kd3*"}, QDir::Files | QDir::Hidden), QStringList({"B.kd3", "B.kd3.part-l1vew4s0n3"}));
}

}  // namespace
