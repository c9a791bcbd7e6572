// The working copies of open projects: each program's own, in the cache folder, gone with its
// project, and those of a killed program removed by the next one.
#include "project/database/working_copy.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

namespace {

// The files of the working copies in the cache folder, their journals with them.
QStringList WorkingCopies(const QString& Cache, bool WithJournals = false)
{
    QStringList files = QDir(Cache + "/ORMALIX").entryList(QDir::Files, QDir::Name);
    if (!WithJournals)
        files.removeIf([](const QString& Name) { return Name.endsWith("-journal"); });
    return files;
}

// A program with File open and an unsaved edit in its working copy, until it is killed.
class THoldingProgram {
public:
    explicit THoldingProgram(const QString& File)
    {
        Child.start(PROJECT_CRASH_WRITER, {File, "hold"});
        while (!Child.canReadLine() && Child.waitForReadyRead(10000)) {
        }
        Line = Child.readLine().trimmed().toStdString();
    }
    ~THoldingProgram() { Kill(); }
    void Kill()
    {
        Child.kill();
        Child.waitForFinished(5000);
    }
    std::string Line;

private:
    QProcess Child;
};

}  // namespace

TEST_F(LifeCycle, AWorkingCopyLivesInTheCacheFolderWhileItsProjectIsOpenAndThoseOfKilledProgramsGo)
{
    MakeSavedProject();
    // A project made from nothing is no more held in memory than one read from a file.
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QStringList scratch = WorkingCopies(Cache);
    EXPECT_EQ(scratch.size(), 1);
    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    // Never beside the user's file, which may be on a stick.
    const QStringList opened = WorkingCopies(Cache);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_NE(opened, scratch);
    EXPECT_EQ(QDir(Docs).entryList(QDir::Files), QStringList{"A.kd3"});
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QStringList own = WorkingCopies(Cache);
    ASSERT_EQ(own.size(), 1);
    EXPECT_NE(own, opened);

    // A new project saved under a name goes on in the working copy it was made in.
    AddMatrix("1");
    Prompts.Files = {Doc("new.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(WorkingCopies(Cache), own);
    EXPECT_EQ(Project.OpenFileName(), Doc("new.kd3"));

    OtherProgram(Doc("A.kd3"), "UPDATE project SET NAME = 'batch 0'");
    THoldingProgram killed(Doc("A.kd3")), running(Doc("A.kd3"));
    ASSERT_EQ(killed.Line, "written");
    ASSERT_EQ(running.Line, "written");
    ASSERT_EQ(WorkingCopies(Cache).size(), 3);
    killed.Kill();
    RemoveLeftoverWorkingCopies();
    // This program and the running one keep their own; the killed one's, with its journal, is gone.
    QStringList left = WorkingCopies(Cache);
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    ASSERT_TRUE(left.contains(own[0]));
    left.removeOne(own[0]);
    EXPECT_TRUE(WorkingCopies(Cache, true).filter(left[0]).size() + WorkingCopies(Cache, true).filter(own[0]).size() ==
                WorkingCopies(Cache, true).size());
    running.Kill();
    RemoveLeftoverWorkingCopies();
    EXPECT_EQ(WorkingCopies(Cache), own);
}

TEST(WorkingCopyFolder, IsTheCacheFolderOfTheBaseDirectoryRulesAndNeverARelativeOne)
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME"), home = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CACHE_HOME", "/var/cache/someone");
    EXPECT_EQ(WorkingCopyFolder(), "/var/cache/someone/ORMALIX");
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(WorkingCopyFolder(), "/home/someone/.cache/ORMALIX");
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(WorkingCopyFolder(), "/home/someone/.cache/ORMALIX");
    qputenv("HOME", home);
    if (cache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cache);
}
