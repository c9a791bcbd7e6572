#include "project/dm.h"
#include "project_fixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

namespace {

struct TFileState {
    std::string Name;
    std::int64_t Matrices;
    std::int64_t MatchingBatches;  // matrices whose DESC belongs to a batch at or below NAME's
    std::string Integrity;
};

TFileState ReadState(const std::string& File)
{
    TDatabase db(File, false);  // opening rolls a hot journal back
    TFileState s;
    s.Name = std::get<std::string>(db.Scalar("SELECT NAME FROM project"));
    s.Matrices = std::get<std::int64_t>(db.Scalar("SELECT COUNT(*) FROM matrices"));
    const std::int64_t batch = std::stoll(s.Name.substr(6));
    s.MatchingBatches = std::get<std::int64_t>(db.Scalar(
        "SELECT COUNT(*) FROM matrices WHERE CAST(substr(DESC, 7) AS INTEGER) BETWEEN 1 AND ? AND length(DATA) = 13792",
        {batch}));
    s.Integrity = std::get<std::string>(db.Scalar("PRAGMA integrity_check"));
    return s;
}

// Starts the writer and reads its lines until Until says stop; returns the last line read.
std::string RunUntil(QProcess& Child, const std::string& File, const char* Mode,
                     const std::function<bool(const std::string&)>& Until)
{
    Child.start(PROJECT_CRASH_WRITER, {QString::fromStdString(File), Mode});
    EXPECT_TRUE(Child.waitForStarted(5000));
    std::string line;
    while (Child.state() == QProcess::Running || Child.canReadLine()) {
        if (!Child.canReadLine() && !Child.waitForReadyRead(10000))
            break;
        while (Child.canReadLine()) {
            line = Child.readLine().trimmed().toStdString();
            if (Until(line))
                return line;
        }
    }
    ADD_FAILURE() << "writer ended early: " << Child.readAllStandardError().toStdString();
    return line;
}

}  // namespace

TEST(CrashSafety, AKilledWriterLeavesExactlyTheLastCommittedState)
{
    QTemporaryDir dir;
    const std::string file = TempPath(dir, "crash.kd3");
    {
        TDM dm(OrmalixVariant());
        OpenNewProject(dm, file, OrmalixVariant());
        AddDevice(dm, "1");
        dm.nxTProjects.Edit();
        dm.nxTProjects.SetValue("NAME", std::string("batch 0"));
        dm.nxTProjects.Post();
        dm.TakeEditsAsSaved();
    }

    // Killed with a batch in its working copy, not saved: nothing of it reaches the file.
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        RunUntil(child, file, "hold", [](const std::string& l) { return l == "written"; });
        child.kill();
        child.waitForFinished(5000);
        const TFileState s = ReadState(file);
        EXPECT_EQ(s.Name, "batch 0");
        EXPECT_EQ(s.Matrices, 0);
        EXPECT_EQ(s.Integrity, "ok");
    }

    // Killed while committing one batch after another: a whole number of batches, the last one
    // reported or the one whose commit was under way.
    int reported = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        const int wanted = reported + 1 + round % 3;
        const std::string last = RunUntil(child, file, "commit", [&](const std::string& l) {
            return l == "committed " + std::to_string(wanted);
        });
        if (round % 2)
            usleep(static_cast<useconds_t>(300 * round));
        child.kill();
        child.waitForFinished(5000);
        // The writer may have run ahead of what was read so far: its last report decides.
        int committed = std::stoi(last.substr(10));
        while (child.canReadLine()) {
            const std::string line = child.readLine().trimmed().toStdString();
            if (line.rfind("committed ", 0) == 0)
                committed = std::stoi(line.substr(10));
        }
        const TFileState s = ReadState(file);
        const int batch = std::stoi(s.Name.substr(6));
        EXPECT_TRUE(batch == committed || batch == committed + 1) << s.Name << " after committed " << committed;
        EXPECT_EQ(s.Matrices, 5 * batch);
        EXPECT_EQ(s.MatchingBatches, s.Matrices);
        EXPECT_EQ(s.Integrity, "ok");
        reported = batch;
    }
}
