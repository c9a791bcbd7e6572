// A refused save names its true reason and a way out that works: each box's advice is followed here,
// and the save then succeeds.
#include "as_ordinary_user.h"
#include "failing_vfs.h"
#include "project_file_fixture.h"
#include "records/shown_text.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A rename onto a name under this folder fails as on a failing medium.
std::string RenameFailsUnder;

}  // namespace

// Every rename of the process comes here first.
extern "C" int rename(const char* From, const char* To) noexcept
{
    // Only a destination under RenameFailsUnder followed by a slash fails, so a sibling folder
    // whose name merely begins with the same text is spared; an empty RenameFailsUnder lets every
    // rename through. Testing To rather than From makes the failure strike just as a new file
    // takes the chosen name's place.
    if (!RenameFailsUnder.empty() && std::string(To).rfind(RenameFailsUnder + "/", 0) == 0) {
        // -1 with errno set is how the C library's rename reports failure; the Save as case for a
        // failing rename expects EIO's text, "Input/output error", in its box.
        errno = EIO;
        return -1;
    }
    // Every other rename goes to renameat relative to the current directory, which behaves as
    // rename does without calling back into this override.
    return ::renameat(AT_FDCWD, From, AT_FDCWD, To);
}

namespace {

// Returns chmod's own result, 0 or -1, so callers can assert on it; the Break and Mend steps
// ignore it.
int Chmod(const QString& Path, mode_t Mode)
{
    return ::chmod(QFile::encodeName(Path).constData(), Mode);
}

// Each test starts with the fixture's saved A.kd3 and a scratch project open; the stick, Own and
// Elsewhere folders are writable by all, while the temporary and documents folders are writable by
// their owner only.
class SaveRefusal : public LifeCycle {
protected:
    // A small volume that counts no files, as FAT and exFAT sticks do: it reports none free.
    QString Stick = QDir(Dir.path()).filePath("stick");
    // False when the tmpfs mount is refused, for instance without the right to mount; the cases
    // needing the stick are then skipped and TearDown leaves it alone.
    bool StickMounted = false;
    // Folders an ordinary user may write.
    QString Own = QDir(Dir.path()).filePath("own");
    QString Elsewhere = QDir(Dir.path()).filePath("elsewhere");

    void SetUp() override
    {
        LifeCycle::SetUp();
        // Set after the base SetUp but before MakeSavedProject, so every open and save in these
        // tests uses the 50 ms wait.
        Project.LockWait = std::chrono::milliseconds(50);
        for (const QString& folder : {Stick, Own, Elsewhere}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(Chmod(folder, 0777), 0);
        }
        // Owner-only writing keeps an ordinary user out of Docs while still letting them reach the
        // files inside, which the unwritable-folder case of Save as relies on until its Mend opens
        // Docs to all.
        ASSERT_EQ(Chmod(Dir.path(), 0755), 0);
        ASSERT_EQ(Chmod(Docs, 0755), 0);
        // nr_inodes=0 sets no limit on files, so the volume has no free-file count to report, as
        // the field's comment describes; size=2m keeps it small enough to fill quickly.
        StickMounted = ::mount("tmpfs", QFile::encodeName(Stick).constData(), "tmpfs", 0, "size=2m,nr_inodes=0") == 0;
        MakeSavedProject();
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    }
    void TearDown() override
    {
        // The VFS fault is cleared even when a case failed before its Mend, so a later test never
        // starts with a failing write.
        TFailingVfs::Instance().Clear();
        // MNT_DETACH unmounts even while a file on the stick is still open.
        if (StickMounted)
            ::umount2(QFile::encodeName(Stick).constData(), MNT_DETACH);
    }
    void Remount(unsigned long Flags)
    {
        // MS_REMOUNT changes the mounted stick's flags in place and keeps its files: MS_RDONLY
        // makes it read-only, 0 makes it writable again; the options repeat those of the first
        // mount.
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Stick).constData(), "tmpfs", MS_REMOUNT | Flags,
                          "size=2m,nr_inodes=0"),
                  0);
    }
    // Nothing left on the stick.
    void FillStick()
    {
        QFile f(Stick + "/filler");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 KiB blocks until a write or flush comes up short, at most about 512 blocks on a
        // 2 MiB volume; the flush is needed because a buffered write can succeed while the disk is
        // already full.
        while (f.write(block) == block.size() && f.flush()) {
        }
    }
};

// One refusal and the way out its box names.
struct TRefusal {
    const char* Name;
    bool NeedsStick;
    bool AsOrdinaryUser;
    QString File;  // Save: the open project's file; Save as: the name chosen
    // Break causes the refusal before the save and Mend undoes it; Save as calls Mend a second
    // time after its retry, so each Mend must be harmless to run twice.
    std::function<void()> Break, Mend;
    // Reason may appear anywhere in the box; Advice must end it, right after the "Nothing was
    // lost" sentence.
    QString Reason, Advice;
    QString Retry = {};  // Save as: the name chosen after the advice, when it names another
};

}  // namespace

// Save writes into the open project's file: the advice is to mend the cause and save again, or to
// save the project elsewhere.
TEST_F(SaveRefusal, SaveSaysWhyAndItsAdviceWorks)
{
    const QString onStick = Stick + "/A.kd3", own = Own + "/A.kd3";
    const std::vector<TRefusal> cases = {
        {"an I/O error on a volume that counts no files", true, false, onStick,
         [&] { TFailingVfs::Instance().Set(TFailingVfs::TFault::WriteFails, Native(Stick)); },
         [] { TFailingVfs::Instance().Clear(); }, "disk I/O error",
         "Check the medium and its connection and save again, or save the project on another medium (\"Save as\")."},
        {"a read-only volume", true, false, onStick, [&] { Remount(MS_RDONLY); }, [&] { Remount(0); },
         "(Read-only file system)",
         "Its medium is read-only (write-protected, or mounted for reading only): make it writable and save again, or "
         "save the project on another medium (\"Save as\")."},
        {"a file that cannot be written", false, true, own, [&] { Chmod(own, 0444); }, [&] { Chmod(own, 0666); },
         "The file \"" + own + "\" cannot be written (Permission denied)",
         "Make the file writable, or ask its owner to, and save again; or save the project under another name "
         "(\"Save as\")."},
        {"a folder that cannot be written", false, true, own, [&] { Chmod(Own, 0555); }, [&] { Chmod(Own, 0777); },
         "The folder \"" + Own + "\" cannot be written (Permission denied)",
         "Make the folder writable, or ask its owner to, and save again; or save the project into another folder "
         "(\"Save as\")."},
    };
    // Each case runs twice: once mending the cause and saving into the same file again, once
    // saving elsewhere while the cause is still there.
    for (const TRefusal& c : cases) {
        for (const bool elsewhere : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (elsewhere ? ", saved elsewhere" : ", saved again"));
            if (c.NeedsStick && !StickMounted)
                continue;
            // The project file is recopied from A.kd3 for each pass and opened to all, so the
            // ordinary user of the permission cases can write it until Break takes that away;
            // removing it first matters because QFile::copy refuses an existing destination.
            QFile::remove(c.File);
            ASSERT_TRUE(QFile::copy(Doc("A.kd3"), c.File));
            ASSERT_EQ(Chmod(c.File, 0666), 0);
            ASSERT_TRUE(Project.OpenProject(c.File));
            // A third matrix against A.kd3's two lets the final content check tell whether the
            // changed project or the untouched file ended up on disk.
            AddMatrix("1");
            c.Break();
            Prompts.Shown.clear();
            // The user switch lives in an optional so it can be reset before Mend, which then runs
            // its chmod with the test's own rights.
            std::optional<TAsOrdinaryUser> user;
            if (c.AsOrdinaryUser)
                user.emplace();
            EXPECT_FALSE(Project.SaveProject());
            // A refused save shows exactly one box.
            ASSERT_EQ(Prompts.Shown.size(), 1);
            const QString& shown = Prompts.Shown[0];
            // Carriage returns separate the heading, the file name, a blank line, and then the
            // reason and advice.
            EXPECT_TRUE(shown.startsWith("Error||Cannot save database:\r" + c.File + "\r\r")) << shown.toStdString();
            EXPECT_TRUE(shown.contains(c.Reason)) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(".\r\rNothing was lost: every change is still in the open project. " + c.Advice))
                << shown.toStdString();
            // A volume with no free-file count must not be mistaken for a full one: none of these
            // causes may be described as a lack of space.
            EXPECT_FALSE(shown.contains("No space left on device")) << shown.toStdString();
            EXPECT_TRUE(DM.HasUnsavedChanges());

            Prompts.Shown.clear();
            // The Save as runs as the same user and before Mend, which shows the advice works
            // while the cause still stands.
            if (elsewhere) {
                Prompts.Files = {Elsewhere + "/A.kd3"};
                EXPECT_TRUE(Project.SaveProjectAs(true));
                user.reset();
                c.Mend();
                EXPECT_EQ(Content(Elsewhere + "/A.kd3"), "New project with 3 matrices");
                QFile::remove(Elsewhere + "/A.kd3");
            } else {
                // Without Mend first, a retry under the same name as the same user would meet the
                // same cause again.
                user.reset();
                c.Mend();
                if (c.AsOrdinaryUser)
                    user.emplace();
                EXPECT_TRUE(Project.SaveProject());
                user.reset();
            }
            EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
            EXPECT_FALSE(DM.HasUnsavedChanges());
            // Saved again, the file holds the new matrix; saved elsewhere, the refused file was
            // never written and keeps A.kd3's two.
            EXPECT_EQ(Content(c.File), elsewhere ? "New project with 2 matrices" : "New project with 3 matrices");
            // Closing the project lets the next pass remove and recopy the file.
            ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        }
    }
}

// Save as puts a new file in the chosen name's place: the advice is to mend the cause and save under
// this name again, or to choose another name, folder or medium. A project without changes loses none.
TEST_F(SaveRefusal, SaveAsSaysWhyAndItsAdviceWorks)
{
    const QString shared = QDir(Dir.path()).filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    // 01777 adds the sticky bit: only a file's owner, the folder's owner or root may remove or
    // rename over a file there, which the case for another user's file needs.
    ASSERT_EQ(Chmod(shared, 01777), 0);
    const QString onStick = Stick + "/t.kd3", missing = Docs + "/missing/t.kd3";
    // The stem plus ".kd3" is 248 characters, under the 255 a Linux file name may have, while
    // SQLite's "-journal" file beside it would need 256.
    const QString tooLong = Own + "/" + QString(244, 'n') + ".kd3";
    std::vector<TRefusal> cases = {
        {"an I/O error on a volume that counts no files", true, false, onStick,
         [&] { TFailingVfs::Instance().Set(TFailingVfs::TFault::WriteFails, Native(Stick)); },
         [] { TFailingVfs::Instance().Clear(); }, "disk I/O error",
         "Check the medium and its connection and save under this name again, or choose a folder on another medium."},
        {"a read-only volume", true, false, onStick, [&] { Remount(MS_RDONLY); }, [&] { Remount(0); },
         "(Read-only file system)",
         "Its medium is read-only (write-protected, or mounted for reading only): make it writable and save under "
         "this name again, or choose a folder on another medium."},
        {"a full volume", true, false, onStick, [&] { FillStick(); }, [&] { QFile::remove(Stick + "/filler"); },
         "(No space left on device)",
         "Free some space on its medium and save under this name again, or choose a folder on another medium."},
        {"an I/O error as the new file takes the name's place", false, false, Own + "/t.kd3",
         [&] { RenameFailsUnder = Native(Own); }, [] { RenameFailsUnder.clear(); }, "Input/output error",
         "Check the medium and its connection and save under this name again, or choose a folder on another medium."},
        {"a missing folder", false, false, missing, [] {}, [&] { QDir().mkpath(Docs + "/missing"); },
         "(No such file or directory)", "Create the folder and save under this name again, or choose another folder."},
        {"a name too long for its journal", false, true, tooLong, [] {}, [] {}, "is too long",
         "Choose a shorter name.", Own + "/short.kd3"},
        {"a folder that cannot be written", false, true, Docs + "/t.kd3", [] {}, [&] { Chmod(Docs, 0777); },
         "The folder \"" + Docs + "\" cannot be written (Permission denied)",
         "Make the folder writable, or ask its owner to, and save under this name again; or choose another folder."},
        {"a file that cannot be written", false, true, Own + "/t.kd3",
         [&] {
             QFile::copy(Doc("A.kd3"), Own + "/t.kd3");
             Chmod(Own + "/t.kd3", 0444);
         },
         [&] { Chmod(Own + "/t.kd3", 0666); }, "The file \"" + Own + "/t.kd3\" cannot be written (Permission denied)",
         "Make the file writable, or ask its owner to, and save under this name again; or choose another name."},
    };
    // The sticky-folder case is added only when running as root; its Break copies the file as
    // root, so the ordinary user meets "Operation not permitted" when replacing it.
    if (geteuid() == 0)
        cases.push_back({"another user's file in a folder where only a file's owner may replace it", false, true,
                         shared + "/t.kd3",
                         [&] {
                             QFile::copy(Doc("A.kd3"), shared + "/t.kd3");
                             Chmod(shared + "/t.kd3", 0666);
                         },
                         [&] { QFile::remove(shared + "/t.kd3"); }, "Operation not permitted",
                         "The file is another user's, and in this folder only its owner may replace it: ask the owner "
                         "to remove it and save under this name again, or choose another name."});
    // Each case runs four times: with or without unsaved changes, and either retried under its own
    // name after Mend or saved elsewhere without mending.
    for (const TRefusal& c : cases) {
        for (const bool changes : {true, false}) {
            for (const bool elsewhere : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + (changes ? ", with changes" : ", unchanged") +
                             (elsewhere ? ", saved elsewhere" : ", saved again"));
                if (c.NeedsStick && !StickMounted)
                    continue;
                // Docs goes back to owner-only writing on every pass, because the
                // unwritable-folder case's Mend opens it to all.
                ASSERT_EQ(Chmod(Docs, 0755), 0);
                ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
                if (changes)
                    AddMatrix("1");
                c.Break();
                Prompts.Shown.clear();
                Prompts.Files = {c.File};
                std::optional<TAsOrdinaryUser> user;
                if (c.AsOrdinaryUser)
                    user.emplace();
                EXPECT_FALSE(Project.SaveProjectAs(true));
                ASSERT_EQ(Prompts.Shown.size(), 1);
                const QString& shown = Prompts.Shown[0];
                // Unlike Save's box, this heading gives the file through ShownFileName rather than
                // as the raw path.
                EXPECT_TRUE(shown.startsWith("Error||Cannot create database:\r" + ShownFileName(c.File) + "\r\r"))
                    << shown.toStdString();
                EXPECT_TRUE(shown.contains(c.Reason)) << shown.toStdString();
                // Without changes, the box reassures that the open project is as it was, not that
                // the changes are kept.
                const QString nothingLost = changes ? "Nothing was lost: every change is still in the open project. "
                                                    : "Nothing was lost: the open project is as it was. ";
                EXPECT_TRUE(shown.endsWith(".\r\r" + nothingLost + c.Advice)) << shown.toStdString();
                // A refused Save as keeps A.kd3 as the open file and leaves its changed state
                // untouched.
                EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
                EXPECT_EQ(DM.HasUnsavedChanges(), changes);

                Prompts.Shown.clear();
                // The retry goes to Elsewhere without mending, to the case's own name after Mend,
                // or to Retry when the advice is to pick another name, as for the over-long one.
                const QString saved = elsewhere ? Elsewhere + "/t.kd3" : c.Retry.isEmpty() ? c.File : c.Retry;
                Prompts.Files = {saved};
                if (!elsewhere) {
                    user.reset();
                    c.Mend();
                    if (c.AsOrdinaryUser)
                        user.emplace();
                }
                EXPECT_TRUE(Project.SaveProjectAs(true));
                user.reset();
                EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
                // Even an unchanged project is written whole under the new name: three matrices
                // with changes, A.kd3's two without.
                EXPECT_EQ(Content(saved), changes ? "New project with 3 matrices" : "New project with 2 matrices");
                // Mend runs here on every pass because a pass saved elsewhere has not yet undone
                // Break, and the next pass must start from a sound volume and folders.
                c.Mend();
                ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
                // Both names are removed, along with the created missing folder, so the next
                // pass's Break meets its cause anew.
                for (const QString& file : {saved, c.File})
                    QFile::remove(file);
                QDir(Docs + "/missing").removeRecursively();
            }
        }
    }
}
