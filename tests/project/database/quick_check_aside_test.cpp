/*
 * Tests that a quick integrity check run on a second connection reports finding nothing only for a
 * large, undamaged file in rollback-journal mode, and that it leaves the shared lock held by
 * another reader on the same file. Test databases are built on disk holding one zero blob; a
 * damaged one has the start of its table's root page overwritten. The lock is probed from a forked
 * child process, because fcntl's F_GETLK never reports locks held by the asking process itself.
 */
#include "project/database/quick_check_aside.h"
#include "tests/project/project_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A database of Megabytes of one stored blob; Damaged spoils its table's root page.
std::string MakeDatabase(const QTemporaryDir& Dir, int Megabytes, bool Damaged, bool WriteAheadLog)
{
    const std::string path = TempPath(Dir, "d.db");
    std::int64_t pageSize = 0, root = 0;
    {
        TDatabase db(path, TOpenMode::Create);
        if (WriteAheadLog)
            db.Exec("PRAGMA journal_mode=WAL");
        db.Exec("CREATE TABLE t(x)");
        db.Exec("INSERT INTO t VALUES (zeroblob(" + std::to_string(Megabytes) + " * 1024 * 1024))");
        pageSize = std::get<std::int64_t>(db.Scalar("PRAGMA page_size"));
        root = std::get<std::int64_t>(db.Scalar("SELECT rootpage FROM sqlite_master WHERE name = 't'"));
    }
    if (Damaged) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string spoilt(64, '\xA5');
        // Pages are numbered from 1, so page root starts at (root - 1) * pageSize; with root 2 and
        // 4096-byte pages the 64 bytes land at offset 4096.
        EXPECT_EQ(::pwrite(fd, spoilt.data(), spoilt.size(), (root - 1) * pageSize), 64);
        ::close(fd);
    }
    return path;
}

// Whether another process finds the file's shared range locked, as SQLite's readers lock it.
bool LockedForOthers(const std::string& Path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // SQLite's shared byte range starts two bytes past the pending byte at 0x40000000; any
        // reader's shared lock there conflicts with this write lock, so F_GETLK reports a lock
        // type other than F_UNLCK and the child exits 0.
        lock.l_start = 0x40000000 + 2;
        lock.l_len = 510;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(QuickCheckAside, VouchesOnlyForALargeWholeFileWithARollbackJournal)
{
    struct TCase {
        const char* Name;
        int Megabytes;
        bool Damaged, WriteAheadLog, FoundNothing;
    };
    for (const TCase& c : {TCase{"whole", 20, false, false, true}, TCase{"damaged", 20, true, false, false},
                           TCase{"small", 1, false, false, false}, TCase{"write-ahead log", 20, false, true, false}}) {
        SCOPED_TRACE(c.Name);
        const QTemporaryDir dir;
        const std::string path = MakeDatabase(dir, c.Megabytes, c.Damaged, c.WriteAheadLog);
        TDatabase disk(path, TOpenMode::Inspect);
        const TReadLock lock(disk);
        {
            TQuickCheckAside check(disk);
            EXPECT_EQ(check.FoundNothing(), c.FoundNothing);
        }
        // The check's connection is gone; the reader's lock is not.
        EXPECT_TRUE(LockedForOthers(path));
    }
}

TEST(QuickCheckAside, ACheckNotWaitedForIsStoppedAndLeavesTheLock)
{
    const QTemporaryDir dir;
    const std::string path = MakeDatabase(dir, 64, false, false);
    TDatabase disk(path, TOpenMode::Inspect);
    {
        const TReadLock lock(disk);
        { const TQuickCheckAside check(disk); }
        EXPECT_TRUE(LockedForOthers(path));
    }
    // Once TReadLock is gone the range is free, so the probe tells a held lock from a released one
    // rather than always answering true.
    EXPECT_FALSE(LockedForOthers(path));
}
