// When Save is refused, its advice works: "Save as" writes every unsaved edit from the open project
// alone, whatever happened to the file it came from, and the rescued file opens whole in another
// process.
#include "another_process.h"
#include "as_ordinary_user.h"
#include "failing_vfs.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Fixture for the rescue cases: each case breaks A.kd3 after unsaved edits, and the work then goes
// into a separate rescue folder through Save as.
class ProjectFileRescue : public LifeCycle {
public:
    // Kept in the fixture so that a lock taken inside a refusal lambda outlives the lambda and
    // stays held through the failing Save. TearDown releases it.
    std::unique_ptr<TDatabase> LockHolder;  // another program's connection, holding its lock
    // Lets the refusal lambdas, which get the fixture only by reference, aim the failing VFS at
    // the documents folder in native form.
    std::string NativeDocs() const { return Native(Docs); }

protected:
    // Lies outside Docs, the folder the refusals remove, chmod or aim their fault at, so a Save as
    // into it is not hit by the same refusal.
    QString Rescue = QDir(Dir.path()).filePath("rescue");

    void SetUp() override
    {
        LifeCycle::SetUp();
        QDir().mkpath(Rescue);
        // Room for an ordinary user where a case needs one.
        chmod(QFile::encodeName(Dir.path()).constData(), 0755);
        // With Dir at 0755 an ordinary user can pass through to the folders. With Docs and Rescue
        // at 0777 that user can create files in them, so in the Mode000 case only the file's own
        // mode stops the save.
        chmod(QFile::encodeName(Docs).constData(), 0777);
        chmod(QFile::encodeName(Rescue).constData(), 0777);
        // Kept short, so a Save that meets LockHolder's lock is refused after 50 ms of waiting
        // rather than stalling the test.
        Project.LockWait = std::chrono::milliseconds(50);
    }
    void TearDown() override
    {
        // Clears any fault first so it cannot reach the next test, then drops the other connection
        // and its lock with it.
        TFailingVfs::Instance().Clear();
        LockHolder.reset();
    }

    // Every rescue writes this same name, so SaveAs and CheckRescued agree on where to look.
    QString Rescued() const { return QDir(Rescue).filePath("R.kd3"); }

    // Follows Save's advice: "Save as" into another folder.
    void SaveAs()
    {
        // Clears earlier prompts so the check below sees only what Save as showed. Prompts.Files
        // gives the name the Save as dialog returns.
        Prompts.Shown.clear();
        Prompts.Files = {Rescued()};
        EXPECT_TRUE(Project.SaveProjectAs(true));
        // An empty list means Save as succeeded without any message. On failure, the joined text
        // shows each message that was shown.
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        // The session now follows the rescued file, so later saves go there and not to the broken
        // one.
        EXPECT_EQ(Project.OpenFileName(), Rescued());
        EXPECT_FALSE(DM.HasUnsavedChanges());
    }

    // The rescued file holds every edit, also for another process that opens it.
    void CheckRescued()
    {
        // Content reports the project NAME and its matrix count. Both 'renamed' and 3 come only
        // from the unsaved edits, so a match shows that the edits were written and not just the
        // last save.
        EXPECT_EQ(Content(Rescued()), "renamed with 3 matrices");
        // The file is read in a separate process, so only what reached the file counts. The three
        // fields are NAME, matrix count and the edited device description.
        EXPECT_EQ(DescribedByAnotherProcess(Rescued()), "renamed|3|described");
    }
};

// One way to make Save refuse. Break runs on the saved file after the edits. WriteAheadLog is
// passed to OpenSavedProject. AsOrdinaryUser runs the failing Save without root, whose rights
// would pass a mode of 0 by.
struct TRefusal {
    const char* Name;
    bool WriteAheadLog;
    bool AsOrdinaryUser;
    // Gets the fixture so that a refusal can keep state in it, as LockHolder does, or reach
    // NativeDocs.
    std::function<void(ProjectFileRescue&, const QString& File)> Break;
};

class SaveRefusals : public ProjectFileRescue, public testing::WithParamInterface<TRefusal> {};

TEST_P(SaveRefusals, SaveAsRescuesEveryUnsavedEdit)
{
    const TRefusal& refusal = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(refusal.WriteAheadLog));
    EditUnsaved();
    // Broken only after EditUnsaved, so the edits exist in the open project alone and in no file.
    refusal.Break(*this, Doc("A.kd3"));
    {
        // Engaged only for the cases that need it, and ended with this block, so CheckRescued
        // reads the rescued file as the test's own user.
        std::optional<TAsOrdinaryUser> user;
        if (refusal.AsOrdinaryUser)
            user.emplace();
        Prompts.Shown.clear();
        EXPECT_FALSE(Project.SaveProject());
        // Exactly one message: the refusal itself, with advice naming Save as.
        ASSERT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(Prompts.Shown[0].contains("Nothing was lost")) << Prompts.Shown[0].toStdString();
        EXPECT_TRUE(Prompts.Shown[0].contains("(\"Save as\")")) << Prompts.Shown[0].toStdString();
        EXPECT_TRUE(DM.HasUnsavedChanges());
        // Removes the DiskFull fault before the rescue, so Save as is judged on its own. Cases
        // without a fault are not changed by this.
        TFailingVfs::Instance().Clear();
        SaveAs();
    }
    CheckRescued();
}

// Each Name becomes part of a test name, so it must stay unique and be made only of letters,
// digits and underscores.
const TRefusal Refusals[] = {
    {"ChangedByAnotherProgram", false, false,
     [](ProjectFileRescue&, const QString& File) { OtherProgram(File, "UPDATE devices SET DIST = 90"); }},
    {"ChangedByAnotherProgramInWriteAheadLogMode", true, false,
     [](ProjectFileRescue&, const QString& File) {
         // The TRUNCATE checkpoint copies the other program's change from the log into the file
         // and empties the log, so the change is in the file itself.
         OtherProgram(File, "UPDATE devices SET DIST = 90; PRAGMA wal_checkpoint(TRUNCATE)");
     }},
    {"Deleted", false, false, [](ProjectFileRescue&, const QString& File) { ASSERT_TRUE(QFile::remove(File)); }},
    {"Moved", false, false,
     [](ProjectFileRescue&, const QString& File) { ASSERT_TRUE(QFile::rename(File, File + ".moved")); }},
    {"FolderRemoved", false, false,
     [](ProjectFileRescue&, const QString& File) { ASSERT_TRUE(QFileInfo(File).dir().removeRecursively()); }},
    {"Mode000", false, true,
     [](ProjectFileRescue&, const QString& File) { ASSERT_EQ(chmod(QFile::encodeName(File).constData(), 0), 0); }},
    {"ReplacedByAnotherFile", false, false,
     [](ProjectFileRescue&, const QString& File) {
         // Builds a complete project with another NAME beside the file, then swaps it in under the
         // same path.
         const QString other = File + ".other";
         {
             // Closed at the end of this block, before the rename, so the swapped-in file has no
             // open connection.
             TDatabase db(QFile::encodeName(other).toStdString(), true);
             CreateProjectTables(db, OrmalixVariant());
             // The doubled quote is SQL's escape, so the stored name is someone else's.
             db.Exec("INSERT INTO project (NAME) VALUES ('someone else''s')");
         }
         ASSERT_TRUE(QFile::remove(File));
         ASSERT_TRUE(QFile::rename(other, File));
     }},
    {"LockedByAnotherProgram", false, false,
     [](ProjectFileRescue& Test, const QString& File) {
         // BEGIN IMMEDIATE takes SQLite's reserved lock, which only one connection can hold at a
         // time. The project's write therefore fails until TearDown resets LockHolder.
         Test.LockHolder = std::make_unique<TDatabase>(QFile::encodeName(File).toStdString(), TOpenMode::Inspect);
         Test.LockHolder->Exec("BEGIN IMMEDIATE");
     }},
    {"DiskFull", false, false,
     [](ProjectFileRescue& Test, const QString&) {
         // The fault is set for the documents folder only. The rescue folder lies outside it.
         TFailingVfs::Instance().Set(TFailingVfs::TFault::DiskFull, Test.NativeDocs());
     }},
};

// Names each instance after its Name, so a failure report points at the refusal.
INSTANTIATE_TEST_SUITE_P(EveryRefusal, SaveRefusals, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<TRefusal>& Info) { return std::string(Info.param.Name); });

// The rescue that comes first to mind: "Save as" proposes the file's own name, and where that place
// is still there to be written, the project is written there anew.
class SaveAsOntoItsOwnName : public SaveRefusals {};

TEST_P(SaveAsOntoItsOwnName, WritesEveryUnsavedEditWhereTheFileWas)
{
    const TRefusal& refusal = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(refusal.WriteAheadLog));
    EditUnsaved();
    refusal.Break(*this, Doc("A.kd3"));
    EXPECT_FALSE(Project.SaveProject());
    // The refusal's own message is not checked here. It is cleared so that only what Save as shows
    // is seen.
    Prompts.Shown.clear();
    // Gives Save as the file's own name, A.kd3, rather than the rescue folder.
    Prompts.Files = {Doc("A.kd3")};
    EXPECT_TRUE(Project.SaveProjectAs(true));
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    EXPECT_FALSE(DM.HasUnsavedChanges());
    EXPECT_EQ(DescribedByAnotherProcess(Doc("A.kd3")), "renamed|3|described");
    // The session goes on with the new file.
    AddMatrix("2");
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(DescribedByAnotherProcess(Doc("A.kd3")), "renamed|4|described");
}

// Keeps the order of Refusals, not of Names. A name that matches no entry is dropped without a
// word.
std::vector<TRefusal> RefusalsNamed(const std::vector<std::string>& Names)
{
    std::vector<TRefusal> named;
    for (const TRefusal& refusal : Refusals)
        if (std::find(Names.begin(), Names.end(), refusal.Name) != Names.end())
            named.push_back(refusal);
    return named;
}

// Only refusals after which the own name can be written again. The others leave the folder gone,
// the file at mode 0, a lock held, or the disk-full fault still set, since this test never clears
// it.
INSTANTIATE_TEST_SUITE_P(WhereTheFileWas, SaveAsOntoItsOwnName,
                         testing::ValuesIn(RefusalsNamed({"ChangedByAnotherProgram",
                                                          "ChangedByAnotherProgramInWriteAheadLogMode", "Deleted",
                                                          "Moved", "ReplacedByAnotherFile"})),
                         [](const testing::TestParamInfo<TRefusal>& Info) { return std::string(Info.param.Name); });

TEST_F(ProjectFileRescue, AFileThatIsPutBackIsSavedAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(false));
    EditUnsaved();
    ASSERT_TRUE(QFile::rename(Doc("A.kd3"), Doc("A.moved")));
    EXPECT_FALSE(Project.SaveProject());
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("put the file back and save again"));
    // Following the advice: once the file is back at its own name, the same session's Save
    // succeeds and writes every edit.
    ASSERT_TRUE(QFile::rename(Doc("A.moved"), Doc("A.kd3")));
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_EQ(DescribedByAnotherProcess(Doc("A.kd3")), "renamed|3|described");
}

TEST_F(ProjectFileRescue, ChangesDiscardedAfterARefusalLeaveTheProjectAsTheFileHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(false));
    EditUnsaved();
    OtherProgram(Doc("A.kd3"), "UPDATE project SET NAME = 'theirs'");
    EXPECT_FALSE(Project.SaveProject());
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("or discard the changes and open the file again"));
    // Discarding returns to the project as this session last had it saved, 'New project' with 2
    // matrices, and not to the other program's name. 'theirs' appears only once the file is opened
    // again.
    Project.DiscardChanges();
    EXPECT_FALSE(DM.HasUnsavedChanges());
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "New project");
    EXPECT_EQ(OpenMatrices(), 2);
    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "theirs");
}

TEST_F(ProjectFileRescue, MoreChangesThanThePageCacheHoldAreAllSavedAsACopy)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(false));
    // Some 6 MB of new blobs and every row edited: far beyond SQLite's 2 MB page cache.
    const TBytes big = RandomBytes(12000, 7);
    // 500 rows of 12000 bytes make 6,000,000 bytes, the 6 MB above. Every row gets the same
    // buffer, so the copy can be checked by value.
    for (int i = 0; i < 500; ++i) {
        AddMatrix("1");
        DM.nxTMatrices.Edit();
        DM.nxTMatrices.SetValue("DATA", big);
        DM.nxTMatrices.Post();
    }
    SetProjectName("renamed");
    // Finds the device with serial 1 to set its DESC, which DescribedByAnotherProcess reports as
    // its third field.
    ASSERT_TRUE(DM.nxTDevices.Locate("SERIALNO", std::string("1")));
    DM.nxTDevices.Edit();
    DM.nxTDevices.SetValue("DESC", std::string("described"));
    DM.nxTDevices.Post();
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true)) << Prompts.Shown.join("\n").toStdString();
    // 502 is the 2 matrices of the saved project plus the 500 added here.
    EXPECT_EQ(Content(Doc("B.kd3")), "renamed with 502 matrices");
    TDatabase copy(Native(Doc("B.kd3")), TOpenMode::Inspect);
    // Counts the rows whose DATA equals the buffer byte for byte, so all 500 blobs must have
    // arrived whole.
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM matrices WHERE DATA = ?", {big}), TValue{std::int64_t{500}});
    EXPECT_EQ(DescribedByAnotherProcess(Doc("B.kd3")), "renamed|502|described");
}

}  // namespace
