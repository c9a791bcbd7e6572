// The real programs as processes: one instance per program file, the two programs side by side, the
// project named on the command line.
#include "project/dm.h"
#include "project/project_file.h"
#include "shell/main_settings.h"
#include "tests/shell/fake_prompts.h"
#include "variant/variant.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString Programs = QStringLiteral(ORMALIX_BINARY_DIR "/shell/main/");

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("HOME", Home.path());
        Env.insert("XDG_DATA_HOME", Home.path() + "/.local/share");
        Env.insert("XDG_CONFIG_HOME", Home.path() + "/.config");
        Env.insert("XDG_RUNTIME_DIR", Runtime.path());
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("ORMALIX_NO_SPLASH", "1");
        Env.insert("ORMALIX_SIMULATOR", "none");
    }
    void TearDown() override
    {
        for (auto& p : Started) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    QProcess* Start(const QString& Program, const QStringList& Arguments = {}, const QString& StartFolder = {})
    {
        Started.push_back(std::make_unique<QProcess>());
        QProcess* p = Started.back().get();
        p->setProcessEnvironment(Env);
        p->setWorkingDirectory(StartFolder);
        p->start(Programs + Program, Arguments);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // The main window's FormShow has run once the settings folder holds what it opens. Start-up of two
    // programs at once under a loaded sanitizer build can take far longer than on a desk, so the
    // guard is generous; it returns as soon as the marker is there.
    bool WaitUntilUp(const QString& Marker)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            if (QFileInfo::exists(Marker))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Standard error arrives in pieces; collects it until it holds Text.
    static bool WaitForError(QProcess& Process, const QByteArray& Text)
    {
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            Process.waitForReadyRead(200);
            seen += Process.readAllStandardError();
            if (seen.contains(Text))
                return true;
        }
        return false;
    }

    QTemporaryDir Home, Runtime;
    QProcessEnvironment Env;
    std::vector<std::unique_ptr<QProcess>> Started;
};

TEST_F(ProgramProcess, SecondStartOfTheSameProgramEndsAndTheFirstRuns)
{
    QProcess* first = Start("ORMALIX");
    ASSERT_TRUE(WaitUntilUp(Home.path() + "/.local/share/ORMALIX/conductors.kd3"));
    QProcess* second = Start("ORMALIX");
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The first instance was asked to come to the front (the headless platform says it cannot).
    EXPECT_TRUE(WaitForError(*first, "raise"));
}

TEST_F(ProgramProcess, TerminationClosesTheWindowAndKeepsTheSettings)
{
    QProcess* program = Start("ORMALIX");
    const QString folder = Home.path() + "/.local/share/ORMALIX/";
    ASSERT_TRUE(WaitUntilUp(folder + "conductors.kd3"));
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    QFile ini(folder + "ORMALIX.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[frmMain]"));
    EXPECT_TRUE(text.contains("Build="));
}

// A logout while the start-up's refusal of a damaged project is up: the box only informs, so it is
// closed as if OK was pressed, and the program ends (it stayed with the box until killed).
TEST_F(ProgramProcess, TerminationWhileTheRefusalOfADamagedProjectShowsEndsTheProgram)
{
    struct TCase {
        const char* Program;
        const char* Marker;  // what the settings folder holds before the project is opened
        const char* File;
        QByteArray Bytes;
    };
    const TCase cases[] = {
        {"ORMALIX", "ORMALIX/conductors.kd3", "damaged.kd3", "not a project at all\n"},
        {"ORMALIX", "ORMALIX/conductors.kd3", "cut.kd3", QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0')},
        {"ORMALIX_QL2", "ORMALIX_QL2", "damaged.ql2", QByteArray(4096, '\xA5')},
    };
    for (const TCase& c : cases) {
        QDir(Home.path() + "/.local/share").removeRecursively();
        QDir(Home.path() + "/Documents").removeRecursively();  // each run makes its marker anew
        QFile file(Home.filePath(c.File));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        QProcess* program = Start(c.Program, {file.fileName()});
        ASSERT_TRUE(WaitUntilUp(Home.path() + "/.local/share/" + c.Marker)) << c.File;
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(60000)) << c.File << " did not end";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << c.File;
        EXPECT_EQ(program->exitCode(), 0) << c.File;
        EXPECT_TRUE(QFileInfo::exists(Home.path() + "/.local/share/" + c.Program + "/" + c.Program + ".ini")) << c.File;
        Started.clear();
    }
}

// A logout while the start-up's box about a settings folder that cannot be made is up (a file where
// the data folder should be): the box only informs, so it is closed, what it said goes to the session's
// log, and the program ends (it stayed with the box until killed).
TEST_F(ProgramProcess, TerminationWhileTheSettingsFolderBoxShowsEndsTheProgram)
{
    QFile blocker(Home.path() + "/.local/share");
    ASSERT_TRUE(QDir().mkpath(Home.path() + "/.local"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const char* name : {"ORMALIX", "ORMALIX_QL2"}) {
        QProcess* program = Start(name);
        // The signal is the program's own once its instance lock is there; the box follows at once.
        QElapsedTimer clock;
        clock.start();
        const QStringList lock{QString::fromLatin1(name) + "-*"};
        while (QDir(Runtime.path()).entryList(lock, QDir::Files | QDir::System | QDir::Hidden).isEmpty() &&
               clock.elapsed() < 60000)
            QThread::msleep(20);
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(60000)) << name << " did not end";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << name;
        EXPECT_TRUE(program->readAllStandardError().contains("Cannot create")) << name;
        Started.clear();
    }
}

// An empty project file of Variant's program at File.
void MakeProjectFile(const TVariant& Variant, const QString& File)
{
    QTemporaryDir library;  // the first program's library, needed to open a project
    TDM dm(Variant);
    TFakePrompts prompts;
    TProjectFile project(dm, prompts);
    project.DatabaseFolder = library.path();
    project.ProgramFileName = QString::fromStdString(Variant.ProgramName);
    ASSERT_TRUE(project.OpenConductorLibrary());
    ASSERT_TRUE(project.CreateProjectFile(File));
}

// "cd ~/projects && ORMALIX mine.kd3": the project is the start folder's, also when the settings
// folder, where the program moves at start, holds one of the same name. The program tells which one it
// had open in its settings when it ends.
TEST_F(ProgramProcess, RelativeProjectNameIsTheStartFoldersProject)
{
    struct TCase {
        const TVariant* Variant;
        const char* Marker;  // below HOME, made at start before the project is opened
        bool NamesakeInSettingsFolder;
    };
    const TCase cases[] = {
        {&OrmalixVariant(), ".local/share/ORMALIX/conductors.kd3", true},
        {&OrmalixVariant(), ".local/share/ORMALIX/conductors.kd3", false},
        {&OrmalixQL2Variant(), "Documents/ORMALIX_QL2", true},
        {&OrmalixQL2Variant(), "Documents/ORMALIX_QL2", false},
    };
    for (const TCase& c : cases) {
        const QString program = QString::fromStdString(c.Variant->ProgramName);
        const QString file = QStringLiteral("mine.") + QString::fromStdString(c.Variant->DataFileExtension);
        SCOPED_TRACE(program.toStdString() + (c.NamesakeInSettingsFolder ? " with namesake" : " alone"));
        const QString settings = Home.path() + "/.local/share/" + program + "/";
        QDir(Home.path() + "/.local/share").removeRecursively();
        QDir(Home.path() + "/Documents").removeRecursively();
        QTemporaryDir projects;
        ASSERT_NO_FATAL_FAILURE(MakeProjectFile(*c.Variant, projects.filePath(file)));
        if (c.NamesakeInSettingsFolder) {
            ASSERT_TRUE(QDir().mkpath(settings));
            ASSERT_TRUE(QFile::copy(projects.filePath(file), settings + file));
        }
        QProcess* started = Start(program, {file}, projects.path());
        ASSERT_TRUE(WaitUntilUp(Home.filePath(c.Marker)));
        started->terminate();
        ASSERT_TRUE(started->waitForFinished(60000));
        EXPECT_EQ(started->exitCode(), 0);
        EXPECT_EQ(ReadMainSettings(settings + program + ".ini").ProjectName.toStdString(),
                  projects.filePath("mine").toStdString());
        Started.clear();
    }
}

TEST_F(ProgramProcess, BothProgramsRunSideBySide)
{
    QProcess* first = Start("ORMALIX");
    QProcess* second = Start("ORMALIX_QL2");
    ASSERT_TRUE(WaitUntilUp(Home.path() + "/.local/share/ORMALIX/conductors.kd3"));
    ASSERT_TRUE(WaitUntilUp(Home.path() + "/.local/share/ORMALIX_QL2"));
    EXPECT_FALSE(second->waitForFinished(1000));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
}

}  // namespace
