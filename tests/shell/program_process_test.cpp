// The real programs as processes: one instance per program file, the two programs side by side.
#include <QDir>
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
    QProcess* Start(const QString& Program)
    {
        Started.push_back(std::make_unique<QProcess>());
        QProcess* p = Started.back().get();
        p->setProcessEnvironment(Env);
        p->start(Programs + Program, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // The show handler has run once the settings folder holds what it opens.
    bool WaitUntilUp(const QString& Marker)
    {
        for (int i = 0; i < 200; ++i) {
            if (QFileInfo::exists(Marker))
                return true;
            QThread::msleep(50);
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
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The first instance was asked to come to the front (the headless platform says it cannot).
    first->waitForReadyRead(2000);
    EXPECT_TRUE(first->readAllStandardError().contains("raise"));
}

TEST_F(ProgramProcess, TerminationClosesTheWindowAndKeepsTheSettings)
{
    QProcess* program = Start("ORMALIX");
    const QString folder = Home.path() + "/.local/share/ORMALIX/";
    ASSERT_TRUE(WaitUntilUp(folder + "conductors.kd3"));
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    QFile ini(folder + "ORMALIX.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[frmMain]"));
    EXPECT_TRUE(text.contains("Build="));
}

TEST_F(ProgramProcess, BothProgramsRunSideBySide)
{
    QProcess* first = Start("ORMALIX");
    QProcess* second = Start("ORMALIX_QL2");
    EXPECT_TRUE(WaitUntilUp(Home.path() + "/.local/share/ORMALIX/conductors.kd3"));
    EXPECT_TRUE(WaitUntilUp(Home.path() + "/.local/share/ORMALIX_QL2"));
    EXPECT_FALSE(second->waitForFinished(1000));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
}

}  // namespace
