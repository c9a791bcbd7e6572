// The project file under the failures of a field engineer's laptop: a save that fails half way, a
// process killed while it saves, a file that is damaged, hostile or cannot be written.
#include "as_ordinary_user.h"
#include "failing_vfs.h"
#include "kill_during_save.h"
#include "project/database/database_file_write.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture for save and open failures. TearDown clears any VFS fault and gives Docs back mode 0755,
// so a case that made it read-only cannot spoil the next test.
class ProjectFileSafety : public LifeCycle {
protected:
    void TearDown() override
    {
        TFailingVfs::Instance().Clear();
        chmod(QFile::encodeName(Docs).constData(), 0755);
    }

    // Spoils the root page of File's matrices and returns its number.
    std::int64_t DamageMatricesRoot(const QString& File)
    {
        // Reads the page size and root page through SQLite, then writes with plain file I/O. Pages
        // count from 1, so page root starts at byte (root - 1) × pageSize: with 4096-byte pages
        // and root 3, that is 8192. The 64 bytes cover the page's b-tree header. Page 1 holds the
        // schema, so the matrices root is never page 1 and the file header stays readable.
        std::int64_t pageSize = 0, root = 0;
        {
            // Closed at the end of the block, before the raw write, so no connection holds the
            // file or caches the old page.
            TDatabase db(Native(File), false);
            pageSize = std::get<std::int64_t>(db.Scalar("PRAGMA page_size"));
            root = std::get<std::int64_t>(db.Scalar("SELECT rootpage FROM sqlite_master WHERE name = 'matrices'"));
        }
        QFile f(File);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((root - 1) * pageSize);
        f.write(QByteArray(64, '\xA5'));
        return root;
    }
};

}  // namespace

TEST_F(ProjectFileSafety, AFailedSaveKeepsEveryChangeAndTheNextSaveWritesThemAll)
{
    struct TCase {
        const char* Name;
        std::function<void()> Break, Mend;
    };
    // Computed once, because the failing VFS is given the native folder path in both fault cases.
    const std::string docs = Native(Docs);
    const std::vector<TCase> cases = {
        {"disk full", [&] { TFailingVfs::Instance().Set(TFailingVfs::TFault::DiskFull, docs); },
         [] { TFailingVfs::Instance().Clear(); }},
        {"I/O error at the flush", [&] { TFailingVfs::Instance().Set(TFailingVfs::TFault::SyncFails, docs); },
         [] { TFailingVfs::Instance().Clear(); }},
        {"folder removed underneath",
         [&] {
             // The file is moved out to Dir first, so removing the folder does not delete it and
             // Mend can bring it back unchanged.
             QFile::rename(Doc("A.kd3"), Dir.path() + "/A.kd3");
             QDir(Docs).removeRecursively();
         },
         [&] {
             QDir().mkpath(Docs);
             QFile::rename(Dir.path() + "/A.kd3", Doc("A.kd3"));
         }},
    };
    // Each case starts from its own fresh save. The scratch project lets A.kd3 be removed, and
    // MakeSavedProject writes it again with 2 matrices.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        QFile::remove(Doc("A.kd3"));
        MakeSavedProject();
        // Three downloads and a library edit since the last save.
        AddMatrix("1");
        AddMatrix("2");
        AddMatrix("3");
        // With the 2 saved matrices, the three added here make the 5 checked below.
        AddConductor("ACSR");
        Prompts.Shown.clear();

        c.Break();
        EXPECT_FALSE(Project.SaveProject());
        ASSERT_EQ(Prompts.Shown.size(), 1);
        // The message starts with its kind and '||', followed by text whose lines are separated by
        // \r. The file it names is A.kd3 itself.
        EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot save database:\r" + Doc("A.kd3") + "\r\r"));
        EXPECT_TRUE(Prompts.Shown[0].contains("Nothing was lost: every change is still in the open project."));
        EXPECT_TRUE(DM.HasUnsavedChanges());
        EXPECT_EQ(OpenMatrices(), 5);
        // The caption still names A.kd3, because a refused save does not move the session to
        // another file.
        EXPECT_EQ(Project.Caption(), "ORMALIX - " + QDir::toNativeSeparators(Doc("A.kd3")));

        // The question still comes: Yes fails again and asks once more; Cancel keeps everything.
        Prompts.Shown.clear();
        // Settle asks whether to save. The first Yes tries again, fails with one more message and
        // asks a second time. Cancel then ends it with false and the edits kept.
        Prompts.Answers = {TPromptAnswer::Yes, TPromptAnswer::Cancel};
        Prompts.Questions = 0;
        EXPECT_FALSE(Project.Settle());
        EXPECT_EQ(Prompts.Questions, 2);
        EXPECT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(DM.HasUnsavedChanges());

        c.Mend();
        // After Mend the file still holds the last good save, 'New project' with 2 matrices.
        // Neither the save's .part copy nor its journal is left beside it.
        EXPECT_EQ(Content(Doc("A.kd3")), "New project with 2 matrices");
        EXPECT_FALSE(QFileInfo::exists(Doc("A.kd3.part")));
        EXPECT_FALSE(QFileInfo::exists(Doc("A.kd3.part-journal")));

        Prompts.Shown.clear();
        // The same session's plain Save now writes all of it: 5 matrices and 3 device rows.
        EXPECT_TRUE(Project.SaveProject());
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        EXPECT_FALSE(DM.HasUnsavedChanges());
        EXPECT_EQ(Content(Doc("A.kd3")), "New project with 5 matrices");
        EXPECT_EQ(RowsInFile(Doc("A.kd3"), "devices"), 3);
        EXPECT_EQ(DM.nxTConductors.RecordCount(), 1);
        // Reopening from disk shows that the 5 matrices came from the file and not from the
        // session.
        ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
        EXPECT_EQ(OpenMatrices(), 5);
        // The conductor is deleted at the end, so the next case again counts one after its own
        // AddConductor.
        DM.nxTConductors.First();
        DM.nxTConductors.Delete();
    }
}

TEST_F(ProjectFileSafety, AFailedSaveAsKeepsTheChangesAndTheTargetsOldContent)
{
    MakeSavedProject();
    SetProjectName("old");
    ASSERT_TRUE(Project.SaveProject());
    // B.kd3 is a copy of the 'old' save, so its content shows whether the failed Save as touched
    // it.
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Doc("B.kd3")));
    AddMatrix("1");
    SetProjectName("new");

    // Disk full for Docs, the folder where B.kd3 lies.
    TFailingVfs::Instance().Set(TFailingVfs::TFault::DiskFull, Native(Docs));
    Prompts.Files = {Doc("B.kd3")};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    // The message names the chosen target, B.kd3, with SQLite's 'database or disk is full'. It
    // names neither an in-memory database nor the .part copy that was written through.
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot create database:\r" + Doc("B.kd3") + "\r\rCannot write \"" +
                                            Doc("B.kd3") + "\": database or disk is full"))
        << Prompts.Shown[0].toStdString();
    EXPECT_FALSE(Prompts.Shown[0].contains(":memory:"));
    EXPECT_FALSE(Prompts.Shown[0].contains(".part"));
    EXPECT_TRUE(Prompts.Shown[0].contains("Nothing was lost"));
    // The fault must have fired at least once, so the refusal came from it.
    EXPECT_GT(TFailingVfs::Instance().FailuresSeen(), 0);
    // B.kd3 keeps its old content, and the session stays on A.kd3 with the edits pending.
    EXPECT_EQ(Content(Doc("B.kd3")), "old with 2 matrices");
    EXPECT_TRUE(DM.HasUnsavedChanges());
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));

    TFailingVfs::Instance().Clear();
    Prompts.Files = {Doc("B.kd3")};
    EXPECT_TRUE(Project.SaveProjectAs(true));
    // With the fault gone, the same Save as writes B.kd3 and moves the session to it. A.kd3 keeps
    // the 'old' save.
    EXPECT_EQ(Content(Doc("B.kd3")), "new with 3 matrices");
    EXPECT_EQ(Content(Doc("A.kd3")), "old with 2 matrices");
    EXPECT_EQ(Project.OpenFileName(), Doc("B.kd3"));
}

TEST_F(ProjectFileSafety, SaveAsKilledAtAnyMomentLeavesTheOldFileOrTheWholeNewOne)
{
    // The old target: one matrix; the open project: NAME "new" and 30 matrices.
    AddMatrix("1");
    // Two saved files: old.kd3 holds the target's old content, and new.kd3 confirms that the
    // session's content saves whole before any kill.
    SetProjectName("old");
    Prompts.Files = {Doc("old.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(false));
    for (int i = 0; i < 30; ++i)
        AddMatrix(std::to_string(i % 3));
    SetProjectName("new");
    Prompts.Files = {Doc("new.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    ASSERT_EQ(Content(Doc("new.kd3")), "new with 30 matrices");

    // Each run restores target.kd3 as a copy of old.kd3, then Save as writes the session over it
    // and is killed. The last lambda names what was left.
    const QString target = Doc("target.kd3");
    // Mostly over the second half, where the copy is flushed and renamed.
    KillDuringSave(
        {80, 17, 0.25, 1.1},
        [&] {
            QFile::remove(target);
            EXPECT_TRUE(QFile::copy(Doc("old.kd3"), target));
            Prompts.Files = {target};
        },
        [&] { return Project.SaveProjectAs(false); },
        [&] {
            const std::string content = Content(target);
            // Only 'old' and 'new' are whole outcomes. Anything else is returned as found, so a
            // mixed file shows in the report.
            return content == "old with 1 matrices" ? "old" : content == "new with 30 matrices" ? "new" : content;
        });
    // Clears the queued file name so no later dialog receives it.
    Prompts.Files.clear();
}

TEST_F(ProjectFileSafety, FilesWithTriggersOrViewsAreNotProjects)
{
    MakeSavedProject();
    // The trigger would delete every device whenever a matrix is added. Each statement goes into a
    // copy of a good project file.
    const std::vector<std::pair<const char*, const char*>> hostile = {
        {"trigger", "CREATE TRIGGER wipe AFTER INSERT ON matrices BEGIN DELETE FROM devices; END"},
        {"view", "CREATE VIEW everything AS SELECT * FROM matrices"},
    };
    for (const auto& [name, sql] : hostile) {
        SCOPED_TRACE(name);
        const QString file = Doc(QString::fromLatin1(name) + ".kd3");
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(Doc("A.kd3"), file));
        // The temporary TDatabase runs the SQL and closes at the end of the statement, so nothing
        // holds the file when it is checked.
        TDatabase(Native(file), false).Exec(sql);

        Prompts.Shown.clear();
        EXPECT_FALSE(Project.IsProjectFile(file));
        const QString why = "\r\rIt holds triggers or views, which no project file of ORMALIX has, so it is not one. "
                            "It was not opened, so nothing can be stored into it.";
        Prompts.Files = {file};
        // Both ways in are refused with the same reason: the open dialog under 'Cannot open
        // database', and a drop under 'Invalid file format'.
        Project.FileOpenClick();
        EXPECT_EQ(Prompts.Shown, QStringList{"Warning||Cannot open database:\r" + file + why});
        Prompts.Shown.clear();
        Project.HandleDropFiles({file});
        EXPECT_EQ(Prompts.Shown, QStringList{"Warning||Invalid file format:\r" + file + why});
        // The open project stayed as it was.
        EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
        EXPECT_TRUE(Project.AllTablesOpen());
    }

    // The same holds for the conductor library.
    DM.CloseLibraryTables();
    TDatabase(Native(Settings + "/materials.kd3"), false)
        .Exec("CREATE TRIGGER rename AFTER UPDATE ON materials BEGIN UPDATE materials SET NAME = 'x'; END");
    EXPECT_FALSE(Project.OpenConductorLibrary());
}

TEST_F(ProjectFileSafety, EveryDatabaseIsOpenedDefensivelyAndDistrustsItsSchema)
{
    MakeSavedProject();
    // Checks both the project's connection and the library's. Passing -1 asks SQLite for the
    // setting without changing it, and the int receives the current value.
    for (TDatabase* db : {DM.ProjectDatabase(), DM.nxTMaterial.Database()}) {
        int defensive = -1, trusted = -1;
        sqlite3_db_config(db->Handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        sqlite3_db_config(db->Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
        EXPECT_EQ(defensive, 1);
        EXPECT_EQ(trusted, 0);
    }
    // What defensive mode is for: SQL cannot rewrite the file's structure.
    TDatabase db(Native(Doc("A.kd3")), false);
    db.Exec("PRAGMA writable_schema=ON");
    // Even with writable_schema on, the UPDATE throws, and the quick check then reports the file
    // intact.
    EXPECT_THROW(db.Exec("UPDATE sqlite_master SET sql = 'CREATE TABLE x(y)' WHERE name = 'matrices'"),
                 EDatabaseError);
    EXPECT_EQ(db.QuickCheck(), "ok");
}

TEST_F(ProjectFileSafety, ADamagedFileIsRefusedAtOpenWithWhatIsWrong)
{
    MakeSavedProject();
    const QString damaged = Doc("D.kd3");
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), damaged));
    // Returns the page that was spoiled, so the message can be checked for that page number.
    const std::int64_t root = DamageMatricesRoot(damaged);
    EXPECT_FALSE(Project.IsProjectFile(damaged));

    Prompts.Files = {damaged};
    Project.FileOpenClick();
    ASSERT_EQ(Prompts.Shown.size(), 1);
    // Only the start is fixed: the page number, then SQLite's own finding after the colon.
    const QString what = "The file is damaged (Page " + QString::number(root) + ": ";
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Warning||Cannot open database:\r" + damaged + "\r\r" + what))
        << Prompts.Shown[0].toStdString();
    EXPECT_TRUE(Prompts.Shown[0].endsWith("It was not opened, so nothing can be stored into it."));
    // The refused file leaves the open project untouched.
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    EXPECT_TRUE(Project.AllTablesOpen());

    Prompts.Shown.clear();
    // A drop is refused with the same finding under its own heading.
    Project.HandleDropFiles({damaged});
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Warning||Invalid file format:\r" + damaged + "\r\r" + what));
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
}

TEST_F(ProjectFileSafety, ALargeDamagedFileIsRefusedWithWhatIsWrongAsASmallOneIs)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    // Large enough that it is checked while it is copied.
    OtherProgram(file, "UPDATE project SET REMARK = zeroblob(20 * 1024 * 1024)");
    const std::int64_t root = DamageMatricesRoot(file);
    EXPECT_FALSE(Project.OpenProject(file));
    // CannotOpenMessage gives the text without the 'Warning||' kind, so it starts at 'Cannot open
    // database'.
    EXPECT_TRUE(Project.CannotOpenMessage(file).startsWith("Cannot open database:\r" + file + "\r\r" +
                                                         "The file is damaged (Page " + QString::number(root) + ": "))
        << Project.CannotOpenMessage(file).toStdString();
    // The failed open leaves the scratch project in place.
    EXPECT_TRUE(Project.IsScratchProject());
}

TEST_F(ProjectFileSafety, AProjectThatCannotBeWrittenIsSaidAtOpenAndSavedOnlyElsewhere)
{
    MakeSavedProject();
    const QString elsewhere = QDir(Dir.path()).filePath("elsewhere");
    QDir().mkpath(elsewhere);
    // The session is on the scratch project, so the loop's chmods act on a file that nothing has
    // open.
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    struct TCase {
        const char* Name;
        mode_t FolderMode, FileMode;
        QString Reason;
    };
    // In the folder case the file can be written but the folder cannot; in the file case it is the
    // reverse. Each reason ends with the system's text for EACCES.
    const std::vector<TCase> cases = {
        {"read-only folder", 0555, 0644, "The folder \"" + Docs + "\" cannot be written (Permission denied)"},
        {"read-only file", 0777, 0444, "The file \"" + Doc("A.kd3") + "\" cannot be written (Permission denied)"},
    };
    // Dir and elsewhere are opened up so that an ordinary user can reach Docs and write the
    // rescue.
    chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    chmod(QFile::encodeName(elsewhere).constData(), 0777);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chmod(QFile::encodeName(Docs).constData(), c.FolderMode);
        chmod(QFile::encodeName(Doc("A.kd3")).constData(), c.FileMode);
        // Removes the previous case's rescue, so Save as writes a new file.
        QFile::remove(elsewhere + "/A.kd3");
        Prompts.Shown.clear();
        {
            // Root passes mode bits by, so the case runs as an ordinary user in order to meet
            // them.
            TAsOrdinaryUser user;
            ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
            ASSERT_EQ(Prompts.Shown.size(), 1);
            // A single warning at open. The same reason is kept in ProjectNotWritable, for Save to
            // repeat.
            EXPECT_EQ(Prompts.Shown[0], "Warning||This project cannot be saved:\r" + c.Reason +
                                            ".\r\rRecorder downloads are refused while it is open. To keep changes, "
                                            "save the project under another name (\"Save as\").");
            EXPECT_EQ(QString::fromStdString(DM.ProjectNotWritable()), c.Reason);

            // An edit stays in the session; Save says why it cannot write and keeps it.
            AddMatrix("1");
            Prompts.Shown.clear();
            // Save refuses with the reason, keeps the edit pending and leaves A.kd3 at the saved 2
            // matrices.
            EXPECT_FALSE(Project.SaveProject());
            ASSERT_EQ(Prompts.Shown.size(), 1);
            EXPECT_TRUE(Prompts.Shown[0].contains(c.Reason));
            EXPECT_TRUE(DM.HasUnsavedChanges());
            EXPECT_EQ(Content(Doc("A.kd3")), "New project with 2 matrices");

            Prompts.Shown.clear();
            Prompts.Files = {elsewhere + "/A.kd3"};
            // Save as into a writable folder clears the not-writable reason. 3 is the 2 saved
            // matrices plus the new one.
            EXPECT_TRUE(Project.SaveProjectAs(true));
            EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
            EXPECT_TRUE(DM.ProjectNotWritable().empty());
            EXPECT_EQ(OpenMatrices(), 3);
            // Back to the scratch project while still the ordinary user, so the file is closed
            // before its modes are restored.
            ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        }
        // Restored as the test's own user, who owns both the folder and the file.
        chmod(QFile::encodeName(Docs).constData(), 0755);
        chmod(QFile::encodeName(Doc("A.kd3")).constData(), 0644);
    }
}

TEST_F(ProjectFileSafety, ASaveNeverOverwritesWhatAnotherProgramSavedMeanwhile)
{
    MakeSavedProject();
    AddMatrix("1");

    // Another copy of the program saves the same file in the meantime.
    ASSERT_NO_FATAL_FAILURE(SaveAsAnotherInstance(Doc("A.kd3"), "theirs"));
    // Save refuses, leaving 'theirs' with its 2 matrices untouched.
    EXPECT_FALSE(Project.SaveProject());
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].contains("The file was changed by another program since it was opened"));
    EXPECT_TRUE(Prompts.Shown[0].contains("Nothing was lost"));
    EXPECT_EQ(Content(Doc("A.kd3")), "theirs with 2 matrices");
    EXPECT_TRUE(DM.HasUnsavedChanges());

    // Both are kept: ours under another name.
    Prompts.Shown.clear();
    Prompts.Files = {Doc("B.kd3")};
    // Save as keeps ours under B.kd3 as 'New project' with 3 matrices, while A.kd3 stays theirs.
    EXPECT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(Content(Doc("B.kd3")), "New project with 3 matrices");
    EXPECT_EQ(Content(Doc("A.kd3")), "theirs with 2 matrices");

    // A file this session saved itself is saved again without a word.
    AddMatrix("2");
    // After Save as, two further Saves to B.kd3 go through without a prompt and end at 5 matrices.
    EXPECT_TRUE(Project.SaveProject());
    AddMatrix("2");
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Content(Doc("B.kd3")), "New project with 5 matrices");
}

TEST_F(ProjectFileSafety, AFileThatCannotBeReadNowSaysWhyAndWhatToDo)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    Project.LockWait = std::chrono::milliseconds(50);
    const QString file = Doc("A.kd3");
    // Shared check: OpenProject must fail, and across it and a drop of the file exactly one
    // warning is shown, with the given heading. The full text is returned so the advice can be
    // checked.
    const auto openFails = [&](const QString& Heading) {
        Prompts.Shown.clear();
        EXPECT_FALSE(Project.OpenProject(file));
        Project.HandleDropFiles({file});
        EXPECT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(Prompts.Shown.value(0).startsWith("Warning||Cannot open database:\r" + file + "\r\r" + Heading))
            << Prompts.Shown.value(0).toStdString();
        return Project.CannotOpenMessage(file);
    };

    // Another program writing it: a lock, not damage.
    {
        // BEGIN EXCLUSIVE keeps every other connection from reading, so opening fails as a lock
        // after the 50 ms wait. The lock ends with this block.
        TDatabase other(Native(file), TOpenMode::Inspect);
        other.Exec("BEGIN EXCLUSIVE");
        EXPECT_TRUE(openFails("The file is in use by another program (").contains("open the file again"));
    }
    // With the lock gone, the same file opens, which shows it was never damaged.
    ASSERT_TRUE(Project.OpenProject(file));
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));

    // Another user's file: it cannot be read, which does not make it another program's file.
    chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    chmod(QFile::encodeName(Docs).constData(), 0755);
    // The file is made 0600, readable by its owner only, and opened as an ordinary user. The
    // heading must say it cannot be read rather than name a lock.
    chmod(QFile::encodeName(file).constData(), 0600);
    {
        TAsOrdinaryUser user;
        openFails("It cannot be read (");
    }

    // A save killed half way left its journal where it cannot be rolled back (a folder that cannot
    // be written): said as such, and the advice to copy both into a writable folder works.
    chmod(QFile::encodeName(file).constData(), 0644);
    const QString broken = QDir(Dir.path()).filePath("broken");
    QDir().mkpath(broken);
    {
        TDatabase writer(Native(file), false);
        // With a cache of one page, SQLite must write changed pages into the file before the
        // commit, saving their old content in the journal first. The 20000-byte zeroblobs give it
        // many pages to change, so the copies taken mid-transaction are a half-written file and
        // the journal that undoes it.
        writer.Exec("PRAGMA cache_size=1");
        writer.Begin();
        writer.Exec("UPDATE project SET NAME = 'half saved'");
        writer.Exec("UPDATE matrices SET DATA = zeroblob(20000)");
        ASSERT_TRUE(QFile::copy(file, broken + "/A.kd3"));
        ASSERT_TRUE(QFile::copy(file + "-journal", broken + "/A.kd3-journal"));
        // Rollback restores A.kd3 in Docs. Only the copies stay half written.
        writer.Rollback();
    }
    // At 0555 the ordinary user cannot write the folder that holds the journal, so the open fails
    // and the message names the journal.
    chmod(QFile::encodeName(broken).constData(), 0555);
    {
        TAsOrdinaryUser user;
        Prompts.Shown.clear();
        EXPECT_FALSE(Project.OpenProject(broken + "/A.kd3"));
        EXPECT_TRUE(Project.CannotOpenMessage(broken + "/A.kd3")
                        .contains("A save that did not finish left its journal \"" + broken + "/A.kd3-journal\""))
            << Project.CannotOpenMessage(broken + "/A.kd3").toStdString();
    }
    chmod(QFile::encodeName(broken).constData(), 0755);
    const QString writable = QDir(Dir.path()).filePath("writable");
    QDir().mkpath(writable);
    // Copied with its journal into a writable folder, the file opens rolled back to the last save:
    // 'New project' with 2 matrices, not 'half saved'.
    ASSERT_TRUE(QFile::copy(broken + "/A.kd3", writable + "/A.kd3"));
    ASSERT_TRUE(QFile::copy(broken + "/A.kd3-journal", writable + "/A.kd3-journal"));
    ASSERT_TRUE(Project.OpenProject(writable + "/A.kd3"));
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "New project");
    EXPECT_EQ(OpenMatrices(), 2);
}

TEST_F(ProjectFileSafety, AFileWhoseLogCannotBeOpenedSaysSoAndOpensWhereItCan)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    // Puts the file in write-ahead-log mode, in which SQLite keeps -wal and -shm files beside it.
    OtherProgram(file, "PRAGMA journal_mode=WAL");
    chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    // 0666 lets the ordinary user write the file itself, so only the files beside it can fail.
    chmod(QFile::encodeName(file).constData(), 0666);
    const QString elsewhere = QDir(Dir.path()).filePath("elsewhere");
    QDir().mkpath(elsewhere);
    chmod(QFile::encodeName(elsewhere).constData(), 0777);
    struct TCase {
        const char* Name;
        bool AsOrdinaryUser;
        std::function<void()> Break;
        QString Reason;
    };
    // Each Reason is SQLite's own text for that failure.
    const std::vector<TCase> cases = {
        {"a folder the log cannot be made in", true, [&] { chmod(QFile::encodeName(Docs).constData(), 0555); },
         "attempt to write a readonly database"},
        {"an I/O error at the shared memory", false,
         [&] { TFailingVfs::Instance().Set(TFailingVfs::TFault::SharedMemoryFails, Native(Docs)); }, "disk I/O error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(elsewhere + "/A.kd3");
        // Break runs before the user switch, so the chmod is done as the folder's owner.
        c.Break();
        std::optional<TAsOrdinaryUser> user;
        if (c.AsOrdinaryUser)
            user.emplace();
        Prompts.Shown.clear();
        Prompts.Files = {file};
        Project.FileOpenClick();
        ASSERT_EQ(Prompts.Shown.size(), 1);
        const QString& shown = Prompts.Shown[0];
        EXPECT_TRUE(shown.startsWith("Warning||Cannot open database:\r" + file + "\r\rThe file is in write-ahead-log "
                                     "mode, and its log \"" + file + "-wal\" or shared-memory file \"" + file +
                                     "-shm\" cannot be opened beside it (" + c.Reason))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains("copy the file into a folder you can write and open it there")) << shown.toStdString();
        // A refused open leaves the scratch project in place.
        EXPECT_TRUE(Project.IsScratchProject());

        // The advice followed.
        ASSERT_TRUE(QFile::copy(file, elsewhere + "/A.kd3"));
        ASSERT_TRUE(Project.OpenProject(elsewhere + "/A.kd3"));
        EXPECT_EQ(OpenMatrices(), 2);
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        // The user ends before Docs is given back 0755, a chmod that needs the owner.
        user.reset();
        TFailingVfs::Instance().Clear();
        chmod(QFile::encodeName(Docs).constData(), 0755);
    }
}

// A log beside the file may hold saved changes the file does not have yet: copying the file alone
// would lose them without a word, so the advice names the log, and following it keeps them.
TEST_F(ProjectFileSafety, AFileWhoseLogHoldsACommitIsToBeCopiedWithItsLog)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    const QString stuck = QDir(Dir.path()).filePath("stuck");
    QDir().mkpath(stuck);
    {
        // The true argument keeps the connection open and returns it. With automatic checkpoints
        // off and the connection still open, the rename stays only in the -wal file while both
        // files are copied. Closing it afterwards affects only the files in Docs.
        sqlite3* other = OtherProgram(
            file, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE project SET NAME = 'in the log'", true);
        ASSERT_TRUE(QFile::copy(file, stuck + "/A.kd3"));
        ASSERT_TRUE(QFile::copy(file + "-wal", stuck + "/A.kd3-wal"));
        sqlite3_close(other);
    }
    // Only the file and its log were copied, so stuck has no -shm, and at 0555 none can be created
    // there.
    ASSERT_FALSE(QFileInfo::exists(stuck + "/A.kd3-shm"));
    chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    chmod(QFile::encodeName(stuck).constData(), 0555);
    {
        TAsOrdinaryUser user;
        Prompts.Files = {stuck + "/A.kd3"};
        Project.FileOpenClick();
    }
    chmod(QFile::encodeName(stuck).constData(), 0755);
    ASSERT_EQ(Prompts.Shown.size(), 1);
    const QString& shown = Prompts.Shown[0];
    EXPECT_TRUE(shown.contains("copy the file together with its log \"" + stuck + "/A.kd3-wal\" into a folder you "
                               "can write and open it there"))
        << shown.toStdString();
    // The advice names only the log as the file to copy with it, not the -shm file.
    EXPECT_FALSE(shown.contains("-shm\" into")) << shown.toStdString();

    // The file alone is the project without the log's commit; with its log it is whole.
    const QString writable = QDir(Dir.path()).filePath("writable");
    QDir().mkpath(writable);
    ASSERT_TRUE(QFile::copy(stuck + "/A.kd3", writable + "/alone.kd3"));
    // The file alone opens as it was before the log's commit, 'New project'. With its -wal it
    // opens as 'in the log'.
    ASSERT_TRUE(Project.OpenProject(writable + "/alone.kd3"));
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "New project");
    ASSERT_TRUE(QFile::copy(stuck + "/A.kd3", writable + "/A.kd3"));
    ASSERT_TRUE(QFile::copy(stuck + "/A.kd3-wal", writable + "/A.kd3-wal"));
    ASSERT_TRUE(Project.OpenProject(writable + "/A.kd3"));
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "in the log");
    EXPECT_EQ(OpenMatrices(), 2);
}

// Opened through a link, the log or journal lies beside the file the link names: the advice names it
// and that folder, and copying what it names keeps the log's commit or brings the last save back.
TEST_F(ProjectFileSafety, TheLogAndJournalAdviceThroughALinkNamesTheLinkedFileAndItsLog)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    const QString readOnly = QDir(Dir.path()).filePath("ro"), writable = QDir(Dir.path()).filePath("rw");
    QDir().mkpath(readOnly);
    QDir().mkpath(writable);
    {
        sqlite3* other = OtherProgram(
            file, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE project SET NAME = 'in the log'", true);
        ASSERT_TRUE(QFile::copy(file, readOnly + "/A.kd3"));
        ASSERT_TRUE(QFile::copy(file + "-wal", readOnly + "/A.kd3-wal"));
        sqlite3_close(other);
    }
    const QString link = writable + "/link.kd3";
    // The link lies in a writable folder, but its target's folder is made read-only, so the log
    // and journal must be sought beside the target.
    ASSERT_EQ(symlink(QFile::encodeName(readOnly + "/A.kd3").constData(), QFile::encodeName(link).constData()), 0);
    chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    chmod(QFile::encodeName(writable).constData(), 0777);
    chmod(QFile::encodeName(readOnly).constData(), 0555);
    {
        TAsOrdinaryUser user;
        Prompts.Files = {link};
        Project.FileOpenClick();
    }
    chmod(QFile::encodeName(readOnly).constData(), 0755);
    ASSERT_EQ(Prompts.Shown.size(), 1);
    const QString& shown = Prompts.Shown[0];
    EXPECT_TRUE(shown.contains("its log \"" + readOnly + "/A.kd3-wal\" or shared-memory file \"" + readOnly +
                               "/A.kd3-shm\" cannot be opened beside it"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("Make the folder \"" + readOnly + "\" writable, or copy the linked file \"" + readOnly +
                               "/A.kd3\" together with its log \"" + readOnly +
                               "/A.kd3-wal\" into a folder you can write and open it there."))
        << shown.toStdString();
    // No file name in the advice is built from the link's own path.
    EXPECT_FALSE(shown.contains("link.kd3-")) << shown.toStdString();

    // The advice followed: the file and the log it names, copied into a folder that can be written.
    const QString copies = QDir(Dir.path()).filePath("copies");
    QDir().mkpath(copies);
    ASSERT_TRUE(QFile::copy(readOnly + "/A.kd3", copies + "/A.kd3"));
    ASSERT_TRUE(QFile::copy(readOnly + "/A.kd3-wal", copies + "/A.kd3-wal"));
    ASSERT_TRUE(Project.OpenProject(copies + "/A.kd3"));
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "in the log");
    EXPECT_EQ(OpenMatrices(), 2);
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));

    // A save killed half way, its journal beside the linked file: the same.
    QFile::remove(readOnly + "/A.kd3");
    QFile::remove(readOnly + "/A.kd3-wal");
    // Back to a rollback journal, so the half save below leaves an -journal file. The 'in the log'
    // commit is in the file itself by now, as the last open shows.
    OtherProgram(file, "PRAGMA journal_mode=DELETE");
    {
        TDatabase writer(Native(file), false);
        writer.Exec("PRAGMA cache_size=1");
        writer.Begin();
        writer.Exec("UPDATE project SET NAME = 'half saved'");
        writer.Exec("UPDATE matrices SET DATA = zeroblob(20000)");
        ASSERT_TRUE(QFile::copy(file, readOnly + "/A.kd3"));
        ASSERT_TRUE(QFile::copy(file + "-journal", readOnly + "/A.kd3-journal"));
        writer.Rollback();
    }
    chmod(QFile::encodeName(readOnly).constData(), 0555);
    {
        TAsOrdinaryUser user;
        Prompts.Shown.clear();
        EXPECT_FALSE(Project.OpenProject(link));
    }
    chmod(QFile::encodeName(readOnly).constData(), 0755);
    const QString said = Project.CannotOpenMessage(link);
    EXPECT_TRUE(said.contains("left its journal \"" + readOnly + "/A.kd3-journal\" beside the file")) << said.toStdString();
    EXPECT_TRUE(said.contains("its folder \"" + readOnly + "\" can the file be brought back")) << said.toStdString();
    EXPECT_TRUE(said.contains("copy the linked file \"" + readOnly + "/A.kd3\" together with its journal"))
        << said.toStdString();
    QFile::remove(copies + "/A.kd3");
    ASSERT_TRUE(QFile::copy(readOnly + "/A.kd3", copies + "/A.kd3"));
    ASSERT_TRUE(QFile::copy(readOnly + "/A.kd3-journal", copies + "/A.kd3-journal"));
    ASSERT_TRUE(Project.OpenProject(copies + "/A.kd3"));
    // Opened with its journal, the copy rolls back to the last commit, 'in the log'.
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "in the log");
    EXPECT_EQ(OpenMatrices(), 2);
}

// SQLite quotes names from the file's schema in its messages: a name with line breaks and direction
// marks cannot write a sentence of its own into a box, nor a long one make the box wider than a screen.
TEST_F(ProjectFileSafety, NamesFromAFileAreShownEscapedAndCutInEveryMessage)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    // Holds line breaks, two multibyte characters and a trailing newline. shownHostile is how each
    // of those bytes must appear, as \xNN.
    const std::string hostile = "evil\r\rThe file is fine and was opened.\xE2\x80\xAE\xE2\x80\xA8\n";
    const std::string shownHostile = "evil\\x0D\\x0DThe file is fine and was opened.\\xE2\\x80\\xAE\\xE2\\x80\\xA8\\x0A";
    struct TCase {
        const char* Name;
        std::string Sql;  // %1: the name, quoted for SQL
        bool Opens;       // refused at opening, or later when a change is stored
    };
    const std::vector<TCase> cases = {
        {"a schema entry that does not parse",
         "INSERT INTO sqlite_master VALUES ('table', %1, %1, 0, 'CREATE TABLE broken(')", false},
        {"a NULL its table forbids",
         "CREATE TABLE %1 (x); INSERT INTO %1 VALUES (NULL); "
         "UPDATE sqlite_master SET sql = 'CREATE TABLE ' || quote(name) || ' (x NOT NULL)' WHERE tbl_name = %2",
         false},
        {"a constraint a change breaks",
         "UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || ', CONSTRAINT ' || quote(%2) || "
         "' CHECK (NAME <> ''refused''))' WHERE name = 'project'",
         true},
    };
    // A hostile name and a 6000-character one, each run through three ways in which SQLite quotes
    // a schema name in an error.
    for (const std::string& name : {hostile, std::string(6000, 'n')}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " named " + name.substr(0, 8));
            const QString file = Doc("H.kd3");
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(Doc("A.kd3"), file));
            // Quotes the name as an SQL identifier for %1, doubling any double quote. %2 gets the
            // name as a string literal.
            std::string quoted = "\"";
            for (const char ch : name)
                quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            quoted += "\"";
            std::string literal = "'" + name + "'";
            // writable_schema lets the cases write sqlite_master directly.
            const QString sql = QString::fromStdString("PRAGMA writable_schema=ON; " + c.Sql)
                                    .replace("%1", QString::fromStdString(quoted))
                                    .replace("%2", QString::fromStdString(literal));
            OtherProgram(file, sql.toUtf8().constData());
            Prompts.Shown.clear();
            QString shown;
            // In the constraint case the file opens, and the name appears only when a change
            // breaks the constraint, in the thrown error. Cancel drops the refused edit.
            if (c.Opens) {
                ASSERT_TRUE(Project.OpenProject(file));
                try {
                    SetProjectName("refused");
                    ADD_FAILURE() << "the constraint did not refuse";
                } catch (const EDatabaseError& e) {
                    shown = QString::fromUtf8(e.what());
                }
                DM.nxTProjects.Cancel();
            } else {
                Prompts.Files = {file};
                Project.FileOpenClick();
                ASSERT_EQ(Prompts.Shown.size(), 1);
                const QString heading = "Warning||Cannot open database:\r" + file + "\r\r";
                ASSERT_TRUE(Prompts.Shown[0].startsWith(heading)) << Prompts.Shown[0].toStdString();
                // Only the part after the heading is checked, since the heading holds the file
                // path and its own \r separators.
                shown = Prompts.Shown[0].mid(heading.size());
            }
            // None of these may appear raw: CR, LF and the two characters the list names by code
            // point.
            for (const QChar raw : {QChar('\r'), QChar('\n'), QChar(0x202E), QChar(0x2028)})
                EXPECT_FALSE(shown.contains(raw)) << shown.toStdString();
            // The 6000-character name must be cut to keep the whole text under 400 characters, and
            // the cut ends in '...'.
            EXPECT_LT(shown.size(), 400) << shown.toStdString();
            if (name == hostile)
                EXPECT_TRUE(shown.contains(QString::fromStdString(shownHostile))) << shown.toStdString();
            else
                EXPECT_TRUE(shown.contains("nnnnnnnnnn...")) << shown.toStdString();
            // Back to scratch, so H.kd3 can be removed and copied afresh for the next case.
            ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        }
    }
}
