// The disk of the working copy failing (full, or unreadable) is said as such: never as the user's
// file failing, as want of memory or as damage; and the way on that is said works.
#include "failing_vfs.h"
#include "project_file_fixture.h"
#include "records/shown_text.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

class WorkingCopyDisk : public LifeCycle {
protected:
    QString Volume = QDir(Dir.path()).filePath("small-cache");
    bool Mounted = false;

    void TearDown() override
    {
        TFailingVfs::Instance().Clear();
        if (Mounted)
            ::umount2(QFile::encodeName(Volume).constData(), MNT_DETACH);
    }

    // What storing a matrix under recorder 1 came to: "stored", or the refusal.
    std::string StoreMatrix()
    {
        try {
            AddMatrix("1");
            return "stored";
        } catch (const EDatabaseError& e) {
            DM.nxTMatrices.Cancel();
            return e.what();
        }
    }
};

}  // namespace

TEST_F(WorkingCopyDisk, AFullDiskRefusesWhatIsStoredNamingTheFolderAndFreeingItStoresAndSaves)
{
    QDir().mkpath(Volume);
    Mounted = ::mount("tmpfs", QFile::encodeName(Volume).constData(), "tmpfs", 0, "size=4m") == 0;
    if (!Mounted)
        GTEST_SKIP() << "no small volume can be mounted here";
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Volume));
    ASSERT_TRUE(Project.OpenProject(file));
    ASSERT_EQ(StoreMatrix(), "stored");
    // The disk fills while the user works.
    const QString filler = Volume + "/filler";
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
    }
    const std::string refused = StoreMatrix();
    EXPECT_NE(refused.find("There is no room left in the folder \"" + Native(Volume) +
                           "/ORMALIX\" for the copy of the project that the program works on (less than 1 MB free "
                           "on its disk), so this was not stored. The project file itself and everything stored "
                           "before are untouched. Free some space on that disk, then store this again and save."),
              std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("database or disk is full"), std::string::npos) << refused;
    EXPECT_EQ(OpenMatrices(), 3);
    EXPECT_EQ(Content(file), "New project with 2 matrices");

    // The way on followed.
    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_EQ(StoreMatrix(), "stored");
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Content(file), "New project with 4 matrices");
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    EXPECT_EQ(Content(file), "New project with 4 matrices");
}

// Every read of the working copy failing from one on, at each step of opening: the copy's folder is
// named, and the file is not called unreadable, damaged or too big for memory.
TEST_F(WorkingCopyDisk, ACopyThatCannotBeReadIsSaidWithItsFolderAndNeverAsTheFileMemoryOrDamage)
{
    MakeSavedProject();
    for (int i = 0; i < 20; ++i)
        AddMatrix("1");
    ASSERT_TRUE(Project.SaveProject());
    // Pages given back to the file: its quick check reads the list of free pages too.
    DM.nxTMatrices.First();
    for (int i = 0; i < 5; ++i)
        DM.nxTMatrices.Delete();
    ASSERT_TRUE(Project.SaveProject());
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    const QString folder = Cache + "/ORMALIX";
    int refused = 0;
    for (int read = 1;; ++read) {
        SCOPED_TRACE(read);
        TFailingVfs::Instance().SetAtRead(TFailingVfs::TFault::IoErrorFromRead, Native(folder), read);
        const bool opened = Project.OpenProject(file);
        TFailingVfs::Instance().Clear();
        if (opened)
            break;
        ++refused;
        const QString message = Project.CannotOpenMessage(file);
        EXPECT_TRUE(message.contains("The copy of the project that the program works on, in the folder \"" + folder +
                                     "\", cannot be used ("))
            << message.toStdString();
        EXPECT_TRUE(message.contains("The project file itself was left as it is. Check that folder's disk"))
            << message.toStdString();
        for (const char* untrue : {"memory", "damaged", "It cannot be read"})
            EXPECT_FALSE(message.contains(untrue)) << message.toStdString();
        EXPECT_TRUE(Project.IsScratchProject());
        ASSERT_LT(read, 2000);
    }
    EXPECT_GT(refused, 3);
    EXPECT_EQ(Project.OpenFileName(), file);
}
