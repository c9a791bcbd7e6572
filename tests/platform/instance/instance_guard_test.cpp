/*
 * Checks TInstanceGuard by running the instance_probe program, whose path INSTANCE_PROBE gives, as
 * child processes. A second start of the same executable should exit with code 3 and make the
 * first print RAISED. A copy at another path should run beside the first. An instance killed with
 * SIGKILL should not block the next start. Each test gives its children a fresh temporary
 * XDG_RUNTIME_DIR, and TearDown kills and deletes every process Start created. WaitForLine reads
 * the probes' output line by line. Two tests build guards inside the test process, passing the
 * lock folder themselves.
 */
#include "platform/instance/instance_guard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class InstanceGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder must exist before its path is handed to the children.
        ASSERT_TRUE(Runtime.isValid());
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("XDG_RUNTIME_DIR", Runtime.path());
    }

    void TearDown() override
    {
        // Every process started is ended and deleted here, including those a failed assertion left
        // running.
        for (QProcess* p : Started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
    }

    // The process is owned by Started. A failed start is recorded with EXPECT and is not fatal, so
    // the caller still gets the pointer.
    QProcess* Start(const QString& Program)
    {
        auto* p = new QProcess;
        Started.push_back(p);
        p->setProcessEnvironment(Env);
        p->start(Program, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Waits up to 100 rounds of at most 100 ms, about 10 s, for a line equal to Line once its
    // newline is trimmed; any other lines read on the way are discarded.
    static bool WaitForLine(QProcess* P, const QByteArray& Line)
    {
        for (int i = 0; i < 100; ++i) {
            if (P->canReadLine() || P->waitForReadyRead(100)) {
                while (P->canReadLine())
                    if (P->readLine().trimmed() == Line)
                        return true;
            }
            // Stops early once the process has ended and no complete line remains, because no more
            // output can come.
            if (P->state() == QProcess::NotRunning && !P->canReadLine())
                return false;
        }
        return false;
    }

    QTemporaryDir Runtime;
    QProcessEnvironment Env;
    std::vector<QProcess*> Started;
};

TEST_F(InstanceGuard, SecondStartEndsAndRaisesTheFirst)
{
    QProcess* first = Start(INSTANCE_PROBE);
    ASSERT_TRUE(WaitForLine(first, "RUNNING"));

    QProcess* second = Start(INSTANCE_PROBE);
    ASSERT_TRUE(second->waitForFinished(10000));
    // Code 3 is what the probe returns when CheckPreviousInstance reports another instance.
    EXPECT_EQ(second->exitCode(), 3);
    EXPECT_FALSE(second->readAllStandardOutput().contains("RUNNING"));
    // The first instance keeps running and is told to come to the front.
    EXPECT_TRUE(WaitForLine(first, "RAISED"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(InstanceGuard, CopyInAnotherFolderRunsBesideTheFirst)
{
    QTemporaryDir other;
    const QString copy = other.path() + "/instance_probe";
    ASSERT_TRUE(QFile::copy(INSTANCE_PROBE, copy));
    // The copy gets the original's permissions so that it can be executed.
    QFile::setPermissions(copy, QFile::permissions(INSTANCE_PROBE));

    QProcess* first = Start(INSTANCE_PROBE);
    ASSERT_TRUE(WaitForLine(first, "RUNNING"));
    QProcess* second = Start(copy);
    EXPECT_TRUE(WaitForLine(second, "RUNNING"));
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST_F(InstanceGuard, KilledInstanceNeverBlocksTheNextStart)
{
    QProcess* first = Start(INSTANCE_PROBE);
    ASSERT_TRUE(WaitForLine(first, "RUNNING"));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(5000));

    QProcess* next = Start(INSTANCE_PROBE);
    ASSERT_TRUE(WaitForLine(next, "RUNNING"));
    // and that instance in turn guards: its socket is fresh, not the dead one's
    QProcess* third = Start(INSTANCE_PROBE);
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_EQ(third->exitCode(), 3);
    EXPECT_TRUE(WaitForLine(next, "RAISED"));
}

TEST_F(InstanceGuard, InProcessGuardsReleaseOnDestruction)
{
    const QString program = QString::fromUtf8(INSTANCE_PROBE);
    {
        TInstanceGuard first(program, Runtime.path());
        // False means no other instance holds the lock; the socket file then exists for as long as
        // the guard lives.
        ASSERT_FALSE(first.CheckPreviousInstance());
        EXPECT_TRUE(QFile::exists(first.SocketPath()));
    }
    // The first guard was destroyed at the closing brace, so a new guard for the same program is
    // not blocked.
    TInstanceGuard again(program, Runtime.path());
    EXPECT_FALSE(again.CheckPreviousInstance());
}

TEST_F(InstanceGuard, UnwritableLockFolderFailsLoudly)
{
    // The lock folder does not exist, so the check is expected to throw instead of reporting that
    // no instance runs.
    TInstanceGuard guard(INSTANCE_PROBE, Runtime.path() + "/missing/folder");
    EXPECT_THROW(guard.CheckPreviousInstance(), std::system_error);
}

}  // namespace
