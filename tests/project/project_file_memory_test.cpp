// Memory refused anywhere in opening a project ends in the project opened or in a message that says
// so, never in an abort, an escaped exception or a sound file called damaged; and what a project
// costs of memory does not grow with it.
#include "another_process.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/mount.h>

namespace {

// AddressSanitizer reserves its shadow memory up front: under a lowered address-space limit its own
// allocations fail before the program's do.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// What the crash writer in Mode makes of File, in a child process.
std::string Child(const QString& File, const QString& Mode, const QString& Argument)
{
    QProcess child;
    child.start(PROJECT_CRASH_WRITER, {File, Mode, Argument});
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return child.readAllStandardOutput().trimmed().toStdString();
}

const std::string NotEnoughMemory = "There was not enough memory to open the project. The file itself is not damaged";

// Opened, or refused for want of memory in the program's words; nothing else.
void ExpectOpenedOrTooLittleMemory(const std::string& Outcome, const std::string& File)
{
    if (Outcome == "opened")
        return;
    EXPECT_EQ(Outcome.rfind("refused: Cannot open database: " + File + " " + NotEnoughMemory, 0), 0u) << Outcome;
    EXPECT_EQ(Outcome.find("damaged ("), std::string::npos) << Outcome;
}

// SQLite's memory refused from the first statement whose text holds Marker on, in the connections
// opened while it is installed.
class TMemoryRefusedFrom {
public:
    explicit TMemoryRefusedFrom(const char* Marker)
    {
        Text = Marker;
        Reached = false;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install));
    }
    ~TMemoryRefusedFrom()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Install));
        sqlite3_hard_heap_limit64(0);
    }
    static bool WasReached() { return Reached; }

private:
    static int Install(sqlite3* Db, char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(Db, SQLITE_TRACE_STMT, &Started, nullptr);
        return SQLITE_OK;
    }
    static int Started(unsigned, void*, void* Statement, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(Statement));
        if (!Reached && sql && std::string(sql).find(Text) != std::string::npos) {
            Reached = true;
            sqlite3_hard_heap_limit64(std::max<sqlite3_int64>(1, sqlite3_memory_used()));
        }
        return 0;
    }
    static inline std::string Text;
    static inline bool Reached = false;
};

}  // namespace

TEST_F(LifeCycle, MemoryRefusedInTheChecksOfAFileIsSaidAsSuchAndNeverAsDamage)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const std::string file = Doc("A.kd3").toStdString();
    // The quick check, the check of the tables, of the row IDs and of the rows' links.
    for (const char* step : {"quick_check", "pragma_table_info", "FROM sqlite_sequence WHERE seq", "NOT IN (SELECT"}) {
        SCOPED_TRACE(step);
        std::string outcome;
        {
            const TMemoryRefusedFrom refused(step);
            outcome = Project.OpenProject(Doc("A.kd3"))
                ? "opened"
                : "refused: " + Project.CannotOpenMessage(Doc("A.kd3")).simplified().toStdString();
            EXPECT_TRUE(TMemoryRefusedFrom::WasReached());
        }
        EXPECT_EQ(outcome.rfind("refused: Cannot open database: " + file + " " + NotEnoughMemory, 0), 0u) << outcome;
        EXPECT_TRUE(Project.IsScratchProject());
    }
    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
}

TEST_F(LifeCycle, MemoryRefusedInTheCheckOfALargeFileIsSaidAsSuchAndNeverAsDamage)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    // Large enough that it is checked while it is copied.
    OtherProgram(file, "UPDATE project SET REMARK = zeroblob(20 * 1024 * 1024)");
    std::string outcome;
    {
        const TMemoryRefusedFrom refused("quick_check");
        outcome = Project.OpenProject(file) ? "opened"
                                            : "refused: " + Project.CannotOpenMessage(file).simplified().toStdString();
        EXPECT_TRUE(TMemoryRefusedFrom::WasReached());
    }
    EXPECT_EQ(outcome.rfind("refused: Cannot open database: " + file.toStdString() + " " + NotEnoughMemory, 0), 0u)
        << outcome;
    ASSERT_TRUE(Project.OpenProject(file));
}

TEST_F(LifeCycle, MemoryRefusedAtAnyStepOfOpeningIsSaidAsSuchAndNeverAsDamage)
{
    // SQLite's own allocations refused past a limit, raised step by step: each step of opening (the
    // copy, the quick check, the schema and content checks, the tables) is reached by one of them.
    MakeSavedProject();
    for (int i = 0; i < 40; ++i)
        AddMatrix("1");
    ASSERT_TRUE(Project.SaveProject());
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const std::string file = Doc("A.kd3").toStdString();
    int refused = 0, opened = 0;
    const auto openWithin = [&](sqlite3_int64 Room) {
        sqlite3_hard_heap_limit64(sqlite3_memory_used() + Room);
        const bool open = Project.OpenProject(Doc("A.kd3"));
        const std::string outcome =
            open ? "opened" : "refused: " + Project.CannotOpenMessage(Doc("A.kd3")).simplified().toStdString();
        sqlite3_hard_heap_limit64(0);
        SCOPED_TRACE(Room);
        ExpectOpenedOrTooLittleMemory(outcome, file);
        (open ? opened : refused) += 1;
        if (open)
            EXPECT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        return open;
    };
    // In large steps up to the least room that opens it, then in small ones below that: the last
    // steps of opening need the least memory beyond what the first ones left.
    sqlite3_int64 least = 0;
    while (least <= 4 << 20 && !openWithin(least))
        least += 16 << 10;
    for (sqlite3_int64 room = std::max<sqlite3_int64>(0, least - (32 << 10)); room < least; room += 128)
        openWithin(room);
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
    // With the memory there, the same file opens whole.
    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    EXPECT_EQ(std::get<std::int64_t>(DM.ProjectDatabase()->Scalar("SELECT count(*) FROM matrices")), 42);
}

TEST_F(LifeCycle, AProjectOpensUnderAddressSpaceAndThreadLimitsOrSaysWhatItNeeds)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    OtherProgram(file, "UPDATE project SET REMARK = zeroblob(160 * 1024 * 1024)");
    struct TRow {
        const char* Mode;
        int Limit;
        bool MustOpen;
    };
    // A project far larger than the memory left opens all the same; so does one whose program may
    // start no thread.
    const std::vector<TRow> rows = {
        {"open-within", 2, false}, {"open-within", 8, false}, {"open-within", 24, false},
        {"open-within", 64, true}, {"open-within", 2048, true}, {"open-with-threads", 1, true},
        {"open-with-threads", 8, true},
    };
    // Root's processes are never held to the thread limit: that child goes on as an ordinary user, who
    // must reach the file, its log and the cache folder.
    for (const QString& path : {Dir.path(), Docs})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    for (const bool writeAheadLog : {false, true}) {
        if (writeAheadLog)
            OtherProgram(file, "PRAGMA journal_mode=WAL");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        for (const TRow& row : rows) {
            SCOPED_TRACE(std::string(writeAheadLog ? "write-ahead log, " : "rollback journal, ") + row.Mode + " " +
                         std::to_string(row.Limit));
            if (UnderAddressSanitizer && std::string(row.Mode) == "open-within")
                continue;  // a lowered address-space limit stops the sanitizer itself
            const std::string outcome = Child(file, row.Mode, QString::number(row.Limit));
            if (row.MustOpen)
                EXPECT_EQ(outcome, "opened");
            else
                ExpectOpenedOrTooLittleMemory(outcome, file.toStdString());
        }
    }
}

TEST_F(LifeCycle, AProjectIsNotHeldInMemoryWhileOpenedEditedSavedAndSavedAs)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    // The same steps on the small project measure what the program takes whatever the project.
    ASSERT_TRUE(QFile::copy(file, Doc("small.kd3")));
    // 300 MB of stored blobs in rows of 1 MB.
    OtherProgram(file, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                       "INSERT INTO matrices (DEVICEID, DESC, DATA) SELECT (SELECT min(ID) FROM devices), 'filler', "
                       "zeroblob(1000000) FROM n");
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 300'000'000);
    const auto peakKilobytes = [this](const QString& File, const QString& Target) {
        const std::string outcome = Child(File, "peak", Doc(Target));
        EXPECT_EQ(outcome.rfind("peak ", 0), 0u) << outcome;
        return outcome.rfind("peak ", 0) == 0 ? std::stoll(outcome.substr(5)) : -1;
    };
    const long long small = peakKilobytes(Doc("small.kd3"), "C.kd3");
    const long long big = peakKilobytes(file, "B.kd3");
    ASSERT_GT(small, 0);
    EXPECT_LT((big - small) * 1024, size / 10) << big << " KiB at most against " << small << " KiB for a small one";
    EXPECT_GT(QFileInfo(Doc("B.kd3")).size(), size);
}

TEST_F(LifeCycle, ACacheFolderWithoutRoomIsSaidWithTheRoomNeededAndFreeingItOpensTheProject)
{
    const QString volume = QDir(Dir.path()).filePath("small-cache");
    QDir().mkpath(volume);
    if (::mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no small volume can be mounted here";
    struct TUnmount {
        QString Path;
        ~TUnmount() { ::umount2(QFile::encodeName(Path).constData(), MNT_DETACH); }
    } unmount{volume};
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    OtherProgram(file, "UPDATE project SET REMARK = zeroblob(3 * 1000 * 1000)");
    const qint64 needed = (QFileInfo(file).size() + 999999) / 1000000;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(volume));
    const QString filler = volume + "/filler";
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2 << 20, 'x'));
    }
    EXPECT_FALSE(Project.OpenProject(file));
    EXPECT_TRUE(Project.CannotOpenMessage(file).contains(
        "There is not enough room in the folder \"" + volume + "/ORMALIX\" for the copy of the project that the "
        "program works on: it needs " + QString::number(needed) + " MB"))
        << Project.CannotOpenMessage(file).toStdString();
    EXPECT_TRUE(Project.CannotOpenMessage(file).contains("Free some space there and try again"));
    EXPECT_FALSE(Project.CannotOpenMessage(file).contains("damaged"));
    EXPECT_TRUE(Project.IsScratchProject());

    // The advice followed.
    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(Project.OpenProject(file));
    EXPECT_EQ(Project.OpenFileName(), file);
}
