// Save writes into the file the user keeps: links, owner, group and mode stay, rows nobody edited
// stay byte for byte, a change is told by content and not by time stamps, and every refusal of a
// file says why.
#include "failing_vfs.h"
#include "kill_during_save.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <climits>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

struct stat StatOf(const QString& File)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(File).constData(), &st), 0) << File.toStdString();
    return st;
}

class ProjectFileSave : public LifeCycle {
protected:
    void TearDown() override { TFailingVfs::Instance().Clear(); }

    // The project A.kd3 ("old" with 2 matrices) left for the scratch project.
    void MakeSavedProjectAndLeaveIt()
    {
        MakeSavedProject();
        SetProjectName("old");
        ASSERT_TRUE(Project.SaveProject());
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    }

    // A change of every kind: a new matrix (a new row), the project's name (an edited row).
    void ChangeToNew()
    {
        AddMatrix("1");
        SetProjectName("new");
    }

    // Saves the new changes to A.kd3 while Fault fails its files: the save fails with one message.
    void SaveNewUnder(TFailingVfs::TFault Fault)
    {
        MakeSavedProjectAndLeaveIt();
        ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
        ChangeToNew();
        Prompts.Shown.clear();
        TFailingVfs::Instance().Set(Fault, Native(Docs));
        EXPECT_FALSE(Project.SaveProject());
        EXPECT_GT(TFailingVfs::Instance().FailuresSeen(), 0);
        TFailingVfs::Instance().Clear();
        ASSERT_EQ(Prompts.Shown.size(), 1);
    }
};

}  // namespace

TEST_F(ProjectFileSave, SaveWritesIntoTheFileTheUserKeeps)
{
    MakeSavedProjectAndLeaveIt();
    const QString real = Doc("A.kd3");
    struct TCase {
        const char* Name;
        QString Opened;                // the name the project is opened by
        std::function<void()> Before;  // what happens to the file while it is open
        QStringList SameContent;       // every name that must show the saved project
    };
    const gid_t group = geteuid() == 0 ? 50 : getegid();  // "staff" on Debian
    const std::vector<TCase> cases = {
        {"opened through a symbolic link", Doc("link.kd3"), [] {}, {Doc("link.kd3"), real}},
        {"a hard link's other name", real, [] {}, {real, Doc("hard.kd3")}},
        {"a group-shared file", real, [] {}, {real}},
        {"touched meanwhile", real,
         [&] {
             const utimbuf later{time(nullptr) + 3600, time(nullptr) + 3600};
             ASSERT_EQ(utime(QFile::encodeName(real).constData(), &later), 0);
         },
         {real}},
        {"rewritten with the same bytes by a sync tool", real,
         [&] {
             ASSERT_TRUE(QFile::copy(real, Doc("synced")));
             const struct stat st = StatOf(real);  // a sync tool keeps mode and group
             ASSERT_EQ(chown(QFile::encodeName(Doc("synced")).constData(), static_cast<uid_t>(-1), st.st_gid), 0);
             ASSERT_EQ(chmod(QFile::encodeName(Doc("synced")).constData(), st.st_mode & 07777), 0);
             ASSERT_EQ(std::rename(QFile::encodeName(Doc("synced")).constData(), QFile::encodeName(real).constData()), 0);
         },
         {real}},
    };
    ASSERT_EQ(symlink("A.kd3", QFile::encodeName(Doc("link.kd3")).constData()), 0);
    ASSERT_EQ(link(QFile::encodeName(real).constData(), QFile::encodeName(Doc("hard.kd3")).constData()), 0);
    ASSERT_EQ(chown(QFile::encodeName(real).constData(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0664), 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Shown.clear();
        ASSERT_TRUE(Project.OpenProject(c.Opened));
        // A first save, whose connection to the file the next one goes on with.
        SetProjectName("first");
        ASSERT_TRUE(Project.SaveProject());
        c.Before();
        const struct stat before = StatOf(real);
        ChangeToNew();
        EXPECT_TRUE(Project.SaveProject());
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        for (const QString& name : c.SameContent)
            EXPECT_EQ(Content(name), "new with 3 matrices") << name.toStdString();
        const struct stat after = StatOf(real);
        EXPECT_EQ(after.st_ino, before.st_ino);  // written into, not replaced
        EXPECT_EQ(after.st_mode & 07777, 0664u);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_TRUE(QFileInfo(Doc("link.kd3")).isSymLink());
        EXPECT_EQ(QDir(Docs).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList({"A.kd3", "hard.kd3", "link.kd3"}));

        // Back to the old project for the next case, through the file itself.
        SetProjectName("old");
        DM.nxTMatrices.Last();
        DM.nxTMatrices.Delete();
        ASSERT_TRUE(Project.SaveProject());
        ASSERT_EQ(Content(real), "old with 2 matrices");
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    }
}

TEST_F(ProjectFileSave, SaveLeavesTextNobodyEditedByteForByte)
{
    MakeSavedProjectAndLeaveIt();
    // Written by another tool: text no 8-bit code page holds.
    const std::string foreign = "Leitung \xE2\x82\xAC \xE4\xB8\xAD \xC5\x81\xC3\xB3\x64\xC5\xBA \xF0\x9F\x98\x80";
    {
        TDatabase db(Native(Doc("A.kd3")), false);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.Handle(), "UPDATE devices SET \"DESC\" = ?1, COMMENTS = ?1 WHERE SERIALNO IN ('1', '2')",
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, foreign.data(), static_cast<int>(foreign.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    const auto stored = [&](const QString& File) {
        TDatabase db(Native(File), false);
        return std::get<std::string>(db.Scalar("SELECT group_concat(hex(\"DESC\") || '/' || hex(COMMENTS)) FROM devices "
                                               "WHERE SERIALNO IN ('1', '2') ORDER BY SERIALNO"));
    };
    const std::string before = stored(Doc("A.kd3"));

    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    ChangeToNew();  // a new matrix of recorder 1
    ASSERT_TRUE(DM.nxTDevices.Locate("SERIALNO", std::string("2")));
    DM.nxTDevices.Edit();  // another field of the row that holds the text
    DM.nxTDevices.SetValue("DIST", 91.0);
    DM.nxTDevices.Post();
    ASSERT_TRUE(Project.SaveProject());
    EXPECT_EQ(Content(Doc("A.kd3")), "new with 3 matrices");
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "devices WHERE DIST = 91"), 1);
    EXPECT_EQ(stored(Doc("A.kd3")), before);

    // A whole copy is page for page.
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(stored(Doc("B.kd3")), before);
}

TEST_F(ProjectFileSave, AFailedFolderFlushAfterTheCommitIsToldAndSavingGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(SaveNewUnder(TFailingVfs::TFault::FolderSyncFails));
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot confirm that the project was saved:\r" + Doc("A.kd3")))
        << Prompts.Shown[0].toStdString();
    EXPECT_TRUE(Prompts.Shown[0].contains("The file holds every change"));
    EXPECT_FALSE(Prompts.Shown[0].contains("Nothing was lost"));
    EXPECT_EQ(Content(Doc("A.kd3")), "new with 3 matrices");
    EXPECT_FALSE(DM.HasUnsavedChanges());

    // The file is this session's own: the next change saves without a word.
    Prompts.Shown.clear();
    AddMatrix("2");
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Content(Doc("A.kd3")), "new with 4 matrices");
}

TEST_F(ProjectFileSave, KilledAtAnyMomentOfTheSaveTheFileIsTheOldOrTheNewProjectWhole)
{
    MakeSavedProjectAndLeaveIt();
    const QString folder = QDir(Dir.path()).filePath("kill");
    QDir().mkpath(folder);
    const QString target = folder + "/target.kd3";
    // The session to be saved: 30 new matrices, one deleted, the name changed.
    const auto prepare = [&] {
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Doc("A.kd3"), target));
        EXPECT_TRUE(Project.OpenProject(target));
        for (int i = 0; i < 30; ++i)
            AddMatrix(std::to_string(i % 3));
        DM.nxTMatrices.First();
        DM.nxTMatrices.Delete();
        SetProjectName("new");
    };
    KillDuringSave({60, 23, 0, 1.1}, [&] {
        // The last round's session, whatever became of its save, is not this round's.
        Project.DiscardChanges();
        prepare();
    },
                   [&] { return Project.SaveProject(); },
                   [&] {
                       // Reading the file plays a killed commit's journal back. A journal killed before
                       // it counted may stay beside the file until the next save; nothing else may.
                       const std::string content = Content(target);
                       QStringList beside = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
                       beside.removeAll("target.kd3-journal");
                       EXPECT_EQ(beside, QStringList{"target.kd3"});
                       return content == "old with 2 matrices" ? "old" : content == "new with 31 matrices" ? "new" : content;
                   });
    prepare();
    ASSERT_TRUE(Project.SaveProject());
    EXPECT_EQ(Content(target), "new with 31 matrices");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"target.kd3"});
}

TEST_F(ProjectFileSave, EveryRefusedFileSaysWhy)
{
    MakeSavedProjectAndLeaveIt();
    const QString source = Doc("A.kd3");
    const QString notOpened = " It was not opened, so nothing can be stored into it.";
    struct TCase {
        const char* Name;
        std::function<void(const QString& File)> Spoil;
        QString Why;  // how the message's reason begins
    };
    const auto exec = [](const QString& File, const std::string& Sql) { TDatabase(Native(File), false).Exec(Sql); };
    const std::vector<TCase> cases = {
        {"cut in half",
         [](const QString& File) { ASSERT_EQ(truncate(QFile::encodeName(File).constData(), QFileInfo(File).size() / 2), 0); },
         "The file is damaged ("},
        {"a page count beyond the file",
         [](const QString& File) {
             QFile f(File);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(28);
             f.write(QByteArray("\x00\x01\x00\x00", 4));
         },
         "The file is damaged ("},
        {"a trigger", [&](const QString& File) { exec(File, "CREATE TRIGGER t AFTER INSERT ON matrices BEGIN SELECT 1; END"); },
         "It holds triggers or views, which no project file of ORMALIX has, so it is not one." + notOpened},
        {"row IDs beyond 32 bits",
         [&](const QString& File) { exec(File, "UPDATE matrices SET ID = 4294967296 WHERE ID = (SELECT max(ID) FROM matrices)"); },
         "Its row IDs reach 4294967296 or more, beyond what this program can address." + notOpened},
        {"a counter beyond 32 bits",
         [&](const QString& File) { exec(File, "UPDATE sqlite_sequence SET seq = 4294967296 WHERE name = 'devices'"); },
         "Its row IDs reach 4294967296 or more, beyond what this program can address." + notOpened},
        {"row IDs below 1",
         [&](const QString& File) { exec(File, "UPDATE matrices SET ID = -5 WHERE ID = (SELECT max(ID) FROM matrices)"); },
         "Its table matrices has row IDs below 1, which this program cannot address." + notOpened},
        {"a table without its primary key",
         [&](const QString& File) {
             exec(File, "ALTER TABLE matrices RENAME TO old; CREATE TABLE matrices AS SELECT * FROM old; DROP TABLE old");
         },
         "Its tables are not those of a project file of ORMALIX. Its table matrices does not have the column ID as "
         "its INTEGER PRIMARY KEY, so its changes could not be saved." + notOpened},
        {"an ID of another type",
         [&](const QString& File) {
             exec(File, "PRAGMA foreign_keys=OFF; ALTER TABLE timehist RENAME TO old; CREATE TABLE timehist (ID TEXT "
                        "PRIMARY KEY, DATAVERSION INTEGER, DEVICEID INTEGER, DATE REAL, MAXDIFF INTEGER, TEMP REAL, "
                        "WIND REAL, DESC VARCHAR(80), DATA BLOB); DROP TABLE old");
         },
         "Its tables are not those of a project file of ORMALIX. Its table timehist does not have the column ID as "
         "its INTEGER PRIMARY KEY"},
        // A name from the file is shown, never taken raw: its escape sequence and line end would act.
        {"a column of another name",
         [&](const QString& File) { exec(File, "ALTER TABLE timehist RENAME COLUMN WIND TO \"W\x1B[2J\r\nX\""); },
         "Its tables are not those of a project file of ORMALIX. Its table timehist has the column "
         "'W\\x1B[2J\\x0D\\x0AX' where a project file has WIND." + notOpened},
        {"no project row", [&](const QString& File) { exec(File, "PRAGMA foreign_keys=OFF; DELETE FROM project"); },
         "It holds no project row, so its recorders and measurements could not be shown." + notOpened},
        {"measurements of no recorder",
         [&](const QString& File) { exec(File, "PRAGMA foreign_keys=OFF; UPDATE matrices SET DEVICEID = 99"); },
         "2 rows of its table matrices belong to no row of its table devices, so they could not be shown." + notOpened},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Doc(QString::fromLatin1(c.Name).replace(' ', '_') + ".kd3");
        ASSERT_TRUE(QFile::copy(source, file));
        c.Spoil(file);
        Prompts.Shown.clear();
        Prompts.Files = {file};
        Project.FileOpenClick();
        ASSERT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(Prompts.Shown[0].startsWith("Warning||Cannot open database:\r" + file + "\r\r" + c.Why))
            << Prompts.Shown[0].toStdString();
        Prompts.Shown.clear();
        Project.HandleDropFiles({file});
        ASSERT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(Prompts.Shown[0].startsWith("Warning||Invalid file format:\r" + file + "\r\r" + c.Why))
            << Prompts.Shown[0].toStdString();
        EXPECT_TRUE(Project.IsScratchProject());
    }
}

TEST_F(ProjectFileSave, OpeningAProjectInWriteAheadLogModeLeavesItAsItIs)
{
    MakeSavedProjectAndLeaveIt();
    const QString file = Doc("A.kd3");
    TDatabase(Native(file), false).Exec("PRAGMA journal_mode=WAL");
    const QByteArray bytes = Bytes(file);
    const QStringList files = QDir(Docs).entryList(QDir::Files | QDir::System | QDir::Hidden);

    ASSERT_TRUE(Project.OpenProject(file));
    EXPECT_EQ(OpenMatrices(), 2);
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    EXPECT_EQ(Bytes(file), bytes);
    EXPECT_EQ(QDir(Docs).entryList(QDir::Files | QDir::System | QDir::Hidden), files);

    // A save may change it: it writes the changes as any other.
    ASSERT_TRUE(Project.OpenProject(file));
    ChangeToNew();
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_EQ(Content(file), "new with 3 matrices");
}

TEST_F(ProjectFileSave, AFullDiskIsNamedAsTheReason)
{
    ASSERT_NO_FATAL_FAILURE(SaveNewUnder(TFailingVfs::TFault::DiskFull));
    EXPECT_TRUE(Prompts.Shown[0].contains("database or disk is full")) << Prompts.Shown[0].toStdString();
    EXPECT_EQ(Content(Doc("A.kd3")), "old with 2 matrices");
}

// A real volume that runs full, of space or of files: the save says so, keeps every change, and saves
// once the volume has room again.
TEST_F(ProjectFileSave, AFullVolumeIsNamedAndSavingWorksOnceThereIsRoom)
{
    const QString volume = QDir(Dir.path()).filePath("stick");
    QDir().mkpath(volume);
    if (::mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=1m,nr_inodes=32") != 0)
        GTEST_SKIP() << "no small volume can be mounted here";
    struct TUnmount {
        QString Path;
        ~TUnmount() { ::umount2(QFile::encodeName(Path).constData(), MNT_DETACH); }
    } unmount{volume};
    const QString file = volume + "/A.kd3";
    Prompts.Files = {file};
    AddMatrix("1");
    ASSERT_TRUE(Project.SaveProjectAs(true));

    struct TFiller {
        const char* Name;
        std::function<void(const QString& Folder)> Fill;
    };
    const std::vector<TFiller> fillers = {
        {"no space left",
         [](const QString& Folder) {
             QFile f(Folder + "/filler");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             const QByteArray block(4096, 'x');
             while (f.write(block) == block.size() && f.flush()) {
             }
         }},
        {"no file left",
         [](const QString& Folder) {
             for (int i = 0; QFile(Folder + "/filler" + QString::number(i)).open(QIODevice::WriteOnly); ++i) {
             }
         }},
    };
    int matrices = 1;
    for (const TFiller& filler : fillers) {
        SCOPED_TRACE(filler.Name);
        const QString folder = volume + "/fillers";
        QDir().mkpath(folder);
        filler.Fill(folder);
        AddMatrix("1");
        DM.nxTMatrices.Edit();
        DM.nxTMatrices.SetValue("DATA", RandomBytes(64 * 1024, 3));
        DM.nxTMatrices.Post();
        Prompts.Shown.clear();
        EXPECT_FALSE(Project.SaveProject());
        ASSERT_EQ(Prompts.Shown.size(), 1);
        const QString& shown = Prompts.Shown[0];
        EXPECT_TRUE(shown.contains("(No space left on device)")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("Free some space")) << shown.toStdString();
        EXPECT_TRUE(DM.HasUnsavedChanges());
        EXPECT_EQ(Content(file), "New project with " + std::to_string(matrices) + " matrices");

        // The advice followed: room made, saved again.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        Prompts.Shown.clear();
        EXPECT_TRUE(Project.SaveProject());
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        EXPECT_EQ(Content(file), "New project with " + std::to_string(++matrices) + " matrices");
    }
}

namespace {

// A volume of 16 MB mounted for the test's lifetime, where the system lets it be.
struct TSmallVolume {
    QString Path;
    bool Mounted;

    explicit TSmallVolume(const QString& Folder) : Path(Folder)
    {
        QDir().mkpath(Path);
        Mounted = ::mount("tmpfs", QFile::encodeName(Path).constData(), "tmpfs", 0, "size=16m") == 0;
    }
    ~TSmallVolume()
    {
        if (Mounted)
            ::umount2(QFile::encodeName(Path).constData(), MNT_DETACH);
    }
    // Takes all room but Bytes.
    void FillLeaving(qint64 Bytes) const
    {
        QFile filler(Path + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        for (const QByteArray block(1 << 16, 'x'); filler.write(block) > 0 && filler.flush();) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - Bytes)));
    }
    void Empty() const { QFile::remove(Path + "/filler"); }
};

class ProjectFileFailedSave : public ProjectFileSave {
protected:
    QString File = Doc("A.kd3");
    QString Saved = Doc("saved.kd3");

    // The file alone, as one copies it without what lies beside it, or with its journal.
    static std::string ContentOfACopy(const QString& File, const QString& Folder, bool WithJournal)
    {
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        const QString copy = Folder + "/copy.kd3";
        EXPECT_TRUE(QFile::copy(File, copy));
        if (WithJournal) {
            EXPECT_TRUE(QFile::copy(File + "-journal", copy + "-journal"));
        }
        return Content(copy);
    }

    // A.kd3 "old" with 2 matrices, kept as Saved; opened with the changes to "new" with 3.
    void OpenWithChanges(bool First)
    {
        if (First) {
            MakeSavedProjectAndLeaveIt();
            ASSERT_TRUE(QFile::copy(File, Saved));
        } else {
            Project.DiscardChanges();
            ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
            QFile::remove(File);
            QFile::remove(File + "-journal");
            ASSERT_TRUE(QFile::copy(Saved, File));
        }
        ASSERT_TRUE(Project.OpenProject(File));
        ChangeToNewWithGrownMatrices();
    }

    // The changes to "new" with 2 + Count matrices, the new ones large enough that the file grows.
    void ChangeToNewWithGrownMatrices(int Count = 1)
    {
        SetProjectName("new");
        for (int i = 0; i < Count; ++i) {
            AddMatrix("1");
            DM.nxTMatrices.Edit();
            DM.nxTMatrices.SetValue("DATA", RandomBytes(64 * 1024, 5 + i));
            DM.nxTMatrices.Post();
        }
    }

    // How many writes a whole save of the changes takes.
    int WritesOfASave()
    {
        EXPECT_NO_FATAL_FAILURE(OpenWithChanges(true));
        TFailingVfs::Instance().SetAtWrite(TFailingVfs::TFault::IoErrorAtWrite, Native(Docs), INT_MAX);
        EXPECT_TRUE(Project.SaveProject());
        const int writes = TFailingVfs::Instance().WritesSeen();
        TFailingVfs::Instance().Clear();
        EXPECT_EQ(Content(File), "new with 3 matrices");
        return writes;
    }
};

}  // namespace

// A full disk or an error of the medium at any write of a Save: the save is refused with every change
// kept, and the file alone, copied without anything beside it, is the project as last saved. Where
// even setting it back fails (the medium refuses every write), the box says that the journal must
// stay with the file, and the two together are the project as last saved.
TEST_F(ProjectFileFailedSave, AtAnyWriteTheFileAloneIsTheProjectAsLastSaved)
{
    const int writes = WritesOfASave();
    ASSERT_GT(writes, 3);
    const QString elsewhere = QDir(Dir.path()).filePath("elsewhere");
    const QString journalStays = "\r\rThe file could not be set back to the project as last saved: the journal \"" +
                                 File + "-journal\" beside it holds the way back and must stay with it.";
    int journalsLeft = 0;
    for (const auto fault : {TFailingVfs::TFault::DiskFullFromWrite, TFailingVfs::TFault::IoErrorAtWrite,
                             TFailingVfs::TFault::IoErrorFromWrite}) {
        for (int write = 1; write <= writes; ++write) {
            SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " at write " + std::to_string(write));
            ASSERT_NO_FATAL_FAILURE(OpenWithChanges(false));
            Prompts.Shown.clear();
            TFailingVfs::Instance().SetAtWrite(fault, Native(Docs), write);
            const bool saved = Project.SaveProject();
            const bool failed = TFailingVfs::Instance().FailuresSeen() > 0;
            TFailingVfs::Instance().Clear();
            if (!failed) {
                // Writes that only grow nothing any more: the save went through.
                EXPECT_TRUE(saved);
                EXPECT_EQ(Content(File), "new with 3 matrices");
                continue;
            }
            EXPECT_FALSE(saved);
            ASSERT_EQ(Prompts.Shown.size(), 1);
            EXPECT_TRUE(DM.HasUnsavedChanges());
            const bool journalLeft = QFileInfo::exists(File + "-journal");
            EXPECT_EQ(Prompts.Shown[0].contains(journalStays), journalLeft) << Prompts.Shown[0].toStdString();
            if (fault != TFailingVfs::TFault::IoErrorFromWrite) {
                EXPECT_FALSE(journalLeft);
            }
            if (journalLeft) {
                ++journalsLeft;
                // The advice followed: the file copied together with its journal.
                EXPECT_EQ(ContentOfACopy(File, elsewhere, true), "old with 2 matrices");
            } else {
                EXPECT_EQ(ContentOfACopy(File, elsewhere, false), "old with 2 matrices");
            }
            // The medium sound again: saved.
            Prompts.Shown.clear();
            EXPECT_TRUE(Project.SaveProject());
            EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
            EXPECT_EQ(Content(File), "new with 3 matrices");
        }
    }
    EXPECT_GT(journalsLeft, 0);
}

// A real volume that fills during the save, at every amount of room left: a refused save leaves the
// file alone as last saved, with nothing beside it.
TEST_F(ProjectFileFailedSave, AVolumeThatFillsDuringTheSaveLeavesTheFileAloneAsLastSaved)
{
    const TSmallVolume volume(QDir(Dir.path()).filePath("stick"));
    if (!volume.Mounted)
        GTEST_SKIP() << "no small volume can be mounted here";
    ASSERT_NO_FATAL_FAILURE(OpenWithChanges(true));
    Project.DiscardChanges();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    File = volume.Path + "/A.kd3";
    int refused = 0;
    // More than SQLite keeps in memory: part of it reaches the file before the commit.
    const int matrices = 60;
    for (const int room : {64, 512, 1024, 2048, 3072}) {
        SCOPED_TRACE(room);
        QFile::remove(File);
        ASSERT_TRUE(QFile::copy(Saved, File));
        ASSERT_TRUE(Project.OpenProject(File));
        ChangeToNewWithGrownMatrices(matrices);
        ASSERT_NO_FATAL_FAILURE(volume.FillLeaving(room * 1024));
        Prompts.Shown.clear();
        const bool saved = Project.SaveProject();
        volume.Empty();
        if (saved) {
            EXPECT_EQ(Content(File), "new with " + std::to_string(2 + matrices) + " matrices");
        } else {
            ++refused;
            EXPECT_TRUE(DM.HasUnsavedChanges());
            EXPECT_FALSE(QFileInfo::exists(File + "-journal"));
            EXPECT_EQ(ContentOfACopy(File, QDir(Dir.path()).filePath("elsewhere"), false), "old with 2 matrices");
        }
        Project.DiscardChanges();
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    }
    EXPECT_GT(refused, 0);
}
