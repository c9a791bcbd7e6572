#include "project/database/database_file_write.h"

#include "project/database/edit_session.h"
#include "project/database/file_locks.h"
#include "project/database/part_file.h"
#include "project/database/save_as_moments.h"
#include "project/database/write_refusal.h"
#include "project/database/working_copy.h"
#include "records/shown_bytes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& File)
{
    const std::filesystem::path folder = std::filesystem::path(File).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// A link is written through: the file it names is the one the user keeps.
std::string RealFile(const std::string& File)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(File, error);
    return error ? File : real.string();
}

[[noreturn]] void FailWith(const std::string& What, int Error)
{
    throw EDatabaseError(What + ": " + std::strerror(Error));
}

void Flush(const std::string& Path, int Flags)
{
    const int fd = ::open(Path.c_str(), Flags | O_CLOEXEC);
    if (fd < 0)
        FailWith("Cannot flush \"" + ShownFileName(Path) + "\"", errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        FailWith("Cannot flush \"" + ShownFileName(Path) + "\"", error);
}

// An existing target's mode and group stay with the new file (a group-shared project stays shared).
void TakeOverAccess(const std::string& Target, const std::string& Part)
{
    struct stat st {};
    if (::stat(Target.c_str(), &st) != 0)
        return;
    if (::chown(Part.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not a member of the target's group: the file keeps the user's own group.
    }
    ::chmod(Part.c_str(), st.st_mode & 07777);
}

EFileInUse InUseByAnotherProgram(const std::string& File)
{
    return EFileInUse("The file \"" + ShownFileName(File) + "\" is in use by another program (it has the file open)");
}

// Files SQLite reads together with Real: a log or journal left there, by a writer killed or still at
// work, would be played over the new file by its next reader. In the order they are moved aside; the
// first that cannot be is the one named.
const char* const FilesBeside[] = {"-wal", "-shm", "-journal"};

// A log or a hot journal beside the target is part of what the target reads as. Played into it the
// way any reader does (SQLite rolls a hot journal back, and the last connection moves the log into
// the file and removes it), the target alone reads as before wherever this write stops from here on.
// What cannot be played back is moved aside as it is, and put back the same.
void PlayLeftoversIntoTarget(const std::string& Real)
{
    struct stat st {};
    const auto holds = [&](const std::string& File) {
        return ::lstat(File.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    };
    if (!holds(Real) || (!holds(Real + "-wal") && !holds(Real + "-journal")))
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Real.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Moved aside, not removed: should the new file not take the target's place, they go back, and the
// target reads as before.
void ClearTheWayFor(TPartFile& Part, const std::string& Real, const std::string& Shown)
{
    AtSaveAsMoment(TSaveAsMoment::BeforeLastLook, Real);
    if (HeldByAConnection(Real))
        throw InUseByAnotherProgram(Shown);
    PlayLeftoversIntoTarget(Real);
    for (const char* beside : FilesBeside) {
        if (const int error = Part.MoveAside(Real, beside); error != 0)
            throw ELeftoverInTheWay("\"" + ShownFileName(Real + beside) + "\" lies beside the file and cannot be removed (" +
                                    std::strerror(error) + "); the new file would be read together with it");
    }
}

// The file the rename replaces, held open so that it is known after it lost its name.
class TReplacedFile {
public:
    explicit TReplacedFile(const std::string& Real)
        : Fd(::open(Real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
    {
    }
    ~TReplacedFile()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;

    bool LockedByAConnection() const { return Fd >= 0 && DatabaseLockedThrough(Fd); }

private:
    int Fd;
};

// Another program that opened the target before the rename goes on with the file it replaced, but
// finds its log, shared memory and journal by the target's name, beside the new file, where the next
// reader would lay them over it. In log mode it holds a lock on the replaced file from its first read
// for as long as it has it open, and once closed it leaves its log behind (SQLite does not move the
// log of a moved file into it); in rollback-journal mode SQLite refuses it a journal for a moved file.
// So it is seen by a lock on the replaced file, looked at first, or by a file beside the new one; one
// that put a file of its own in the target's place, by that file.
void CheckNobodyCameInMeanwhile(const TPartFile& Part, const TReplacedFile& Replaced, const std::string& Real,
                                const std::string& Shown)
{
    bool cameIn = !Part.IsNamed(Real) || Replaced.LockedByAConnection();
    struct stat st {};
    for (const char* beside : FilesBeside)
        cameIn = cameIn || ::lstat((Real + beside).c_str(), &st) == 0;
    if (cameIn)
        throw EFileInUse("Another program opened the file \"" + ShownFileName(Shown) +
                         "\" while it was being saved, so it may not hold the project");
}

std::string Hex(const unsigned char* Bytes, std::size_t Size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < Size; ++i) {
        text += digits[Bytes[i] >> 4];
        text += digits[Bytes[i] & 15];
    }
    return text;
}

// The log is never locked by SQLite, so reading it through a descriptor of our own is harmless.
std::string LogVersion(const std::string& Log)
{
    const int fd = ::open(Log.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "none";
    unsigned char header[32] = {};
    struct stat st {};
    const ssize_t got = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::pread(fd, header, sizeof header, 0) : 0;
    ::close(fd);
    // A log without its header holds nothing: a reader leaves such an empty one behind.
    if (got < static_cast<ssize_t>(sizeof header))
        return "none";
    return Hex(header, sizeof header) + ":" + std::to_string(st.st_size);
}

// A digest of the file's bytes, read in pieces through the connection.
std::string FileDigest(TDatabase& File, std::int64_t Size)
{
    constexpr std::int64_t piece = std::int64_t{1} << 20;
    std::vector<std::uint64_t> words(piece / 8);
    std::uint64_t digest = 0x9e3779b97f4a7c15ULL;
    for (std::int64_t at = 0; at < Size; at += piece) {
        const std::int64_t n = std::min(piece, Size - at);
        std::fill(words.begin(), words.end(), 0);
        File.ReadFileBytes(words.data(), n, at);
        for (std::int64_t w = 0; w < (n + 7) / 8; ++w) {
            digest = (digest ^ words[static_cast<std::size_t>(w)]) * 0x100000001b3ULL;
            digest ^= digest >> 29;
        }
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&digest);
    return Hex(bytes, sizeof digest);
}

// Each save leaves a stamp of its own in the header's user version, which no tool of SQLite's
// touches: a copy with another history then differs even where its counters agree.
std::int32_t NewSaveStamp()
{
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<std::int32_t>(generator() | 1u);
}

void WriteSaveStamp(TDatabase& File)
{
    File.Exec("PRAGMA user_version=" + std::to_string(NewSaveStamp()));
}

// Change counter and page count; schema cookie; save stamp.
std::string HeaderVersion(const unsigned char* Header)
{
    return Hex(Header + 24, 8) + ":" + Hex(Header + 40, 4) + ":" + Hex(Header + 60, 4);
}

EFileChangedMeanwhile ChangedMeanwhile()
{
    return EFileChangedMeanwhile("The file was changed by another program since it was opened; saving would "
                                 "overwrite those changes");
}

void CopySequences(TDatabase& From, TDatabase& To)
{
    TStatement read(From.Handle(), "SELECT name, seq FROM sqlite_sequence");
    TStatement write(To.Handle(), "UPDATE sqlite_sequence SET seq = ? WHERE name = ?");
    TStatement add(To.Handle(), "INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE changes() = 0");
    while (read.Step()) {
        write.Reset();
        write.Bind(1, read.Column(1));
        write.Bind(2, read.Column(0));
        write.Step();
        add.Reset();
        add.Bind(1, read.Column(0));
        add.Bind(2, read.Column(1));
        add.Step();
    }
}

// The edits into File, inside its open transaction.
void ApplyEdits(TDatabase& File, const TBytes& Changes, TDatabase& Working)
{
    try {
        ApplyChangeset(File, Changes);
    } catch (const EChangesetConflict&) {
        // Rows the edits were made on are no longer as they were read: another program changed them.
        throw ChangedMeanwhile();
    }
    CopySequences(Working, File);
    WriteSaveStamp(File);
}

// SQLite says "unable to open database file" when a full volume keeps it from making its journal:
// a refused write on a volume without room says so. Called inside a catch block.
[[noreturn]] void RethrowNamingAFullVolume(const EDatabaseError& Error, const std::string& File)
{
    const bool full = (Error.IsWriteRefused() || (Error.Code() & 0xff) == SQLITE_FULL) &&
                      VolumeFull(FolderOf(RealFile(File)));
    const std::string reason = std::strerror(ENOSPC);
    if (!full || std::string(Error.what()).find(reason) != std::string::npos)
        throw;
    throw EDatabaseError(std::string(Error.what()) + " (" + reason + ")", Error.Code());
}

[[noreturn]] void FailInUse(const EDatabaseError& Error)
{
    throw EFileInUse(std::string("The file is in use by another program (") + Error.what() + ")");
}

// The connection a save writes through, opened for this save only.
std::unique_ptr<TDatabase> OpenForSave(const std::string& File, std::chrono::milliseconds LockWait)
{
    std::unique_ptr<TDatabase> db;
    try {
        db = std::make_unique<TDatabase>(File, TOpenMode::Inspect, static_cast<int>(LockWait.count()));
    } catch (const EDatabaseError& e) {
        if (e.IsBusy())
            FailInUse(e);
        if ((e.Code() & 0xff) == SQLITE_NOTADB)
            throw ChangedMeanwhile();
        throw;
    }
    // The journal's removal commits; only with its folder flushed is the commit on the disk.
    db->Exec("PRAGMA synchronous=EXTRA");
    // The changes hold every row a cascade touched: the file must not cascade a second time.
    db->Exec("PRAGMA foreign_keys=OFF");
    return db;
}

// A file another tool put into write-ahead-log mode becomes one file with a rollback journal again;
// Version follows at once, so a save that fails after this still knows the file.
void LeaveWriteAheadLog(TDatabase& File, std::string& Version)
{
    if (File.Scalar("PRAGMA journal_mode") != TValue{std::string("wal")})
        return;
    if (ContentVersion(File) != Version)
        throw ChangedMeanwhile();
    // SQLite leaves the mode as it is while another connection has the file open.
    if (File.Scalar("PRAGMA journal_mode=DELETE") != TValue{std::string("delete")})
        throw EFileInUse("The file is in use by another program (it has the file open)");
    Version = ContentVersion(File);
}

// A write that failed half way leaves the file with part of the save, and beside it the journal that
// takes it back, which SQLite plays back at the file's next opening for writing. Done at once, the
// file alone is the project as last saved, whoever copies it; where that fails too, Error is thrown
// as EJournalLeft. No connection of this process may have File open.
void SetBackAsLastSaved(const std::string& File, const EDatabaseError& Error)
{
    const std::string journal = RealFile(File) + "-journal";
    if (::access(journal.c_str(), F_OK) != 0)
        return;
    try {
        TDatabase(File, TOpenMode::Inspect);
    } catch (const EDatabaseError&) {
    }
    // The journal of a transaction another program holds is that program's.
    if (::access(journal.c_str(), F_OK) == 0 && !HeldByAConnection(File))
        throw EJournalLeft(Error.what(), Error.Code(), journal);
}

}  // namespace

std::string WhyNotWritable(const std::string& File)
{
    // The journal (and a whole new file) is written beside the file: its folder must take it.
    const std::string real = RealFile(File);
    const std::string folder = FolderOf(real);
    const std::string name = std::filesystem::path(real).filename().string();
    const std::size_t longest = LongestProjectFileName;
    if (name.size() > longest)
        return "The name \"" + ShownFileName(name) + "\" is too long: a project file's name has at most " + std::to_string(longest) +
               " bytes";
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return "The folder \"" + ShownFileName(folder) + "\" cannot be written (" + std::strerror(errno) + ")";
    if (::access(real.c_str(), F_OK) == 0 && ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0)
        return "The file \"" + ShownFileName(File) + "\" cannot be written (" + std::strerror(errno) + ")";
    return {};
}

void WriteDatabaseCopy(TDatabase& Source, const std::string& Target, std::string& Version)
{
    // The rename would replace even a write-protected file: its protection is respected here.
    if (const std::string why = WhyNotWritable(Target); !why.empty())
        throw EDatabaseError(why);
    const std::string real = RealFile(Target);
    // Said before the whole file is written for nothing.
    if (HeldByAConnection(real))
        throw InUseByAnotherProgram(Target);
    RemoveLeftoverParts(real);
    constexpr std::int64_t headerSize = 100;
    unsigned char header[headerSize] = {};
    try {
        TPartFile part(real, Target);
        std::int64_t written = 0;
        ReadDatabaseInPieces(Source, [&](const unsigned char* Data, std::int64_t Size, std::int64_t At) {
            if (At == 0 && Size >= headerSize) {
                std::memcpy(header, Data, sizeof header);
                // Every file this program writes is one file with a rollback journal (the file format
                // versions), with a save stamp of its own.
                header[18] = header[19] = 1;
                const auto stamp = static_cast<std::uint32_t>(NewSaveStamp());
                for (int i = 0; i < 4; ++i)
                    header[60 + i] = static_cast<unsigned char>(stamp >> (24 - 8 * i));
                part.Write(header, headerSize, 0);
                part.Write(Data + headerSize, Size - headerSize, headerSize);
            } else if (At > 0) {
                part.Write(Data, Size, At);
            }
            written += Size;
        });
        if (written < headerSize)
            throw EDatabaseError("Cannot write \"" + Target + "\": the project is empty");
        TakeOverAccess(real, part.Name());
        part.Flush();
        const TReplacedFile replaced(real);
        ClearTheWayFor(part, real, Target);
        AtSaveAsMoment(TSaveAsMoment::BeforeRename, real);
        part.RenameOver(real);
        AtSaveAsMoment(TSaveAsMoment::Renamed, real);
        CheckNobodyCameInMeanwhile(part, replaced, real, Target);
        Version = HeaderVersion(header);
        // The rename itself reaches the disk only with its folder.
        try {
            Flush(FolderOf(real), O_RDONLY | O_DIRECTORY);
        } catch (const EDatabaseError& e) {
            throw EWriteNotConfirmed(e.what());
        }
        AtSaveAsMoment(TSaveAsMoment::Flushed, real);
        // Once more, a flush later: a program that had opened the replaced file but not yet read it
        // at the first look has taken its lock or written its log by now.
        CheckNobodyCameInMeanwhile(part, replaced, real, Target);
    } catch (const EFileInUse&) {
        throw;
    } catch (const ELeftoverInTheWay&) {
        throw;
    } catch (const EWriteNotConfirmed&) {
        throw;
    } catch (const EDatabaseError& e) {
        RethrowNamingAFullVolume(e, Target);
    }
}

void SaveChangesInto(const std::string& File, std::string& Version, const TBytes& Changes, TDatabase& Working,
                     std::chrono::milliseconds LockWait)
{
    if (::access(File.c_str(), F_OK) != 0)
        throw EFileGone("The file is no longer there: it was moved, renamed or deleted, or its medium was "
                        "removed, since it was opened");
    if (const std::string why = WhyNotWritable(File); !why.empty())
        throw EDatabaseError(why);
    std::unique_ptr<TDatabase> connection = OpenForSave(File, LockWait);
    TDatabase& file = *connection;
    try {
        LeaveWriteAheadLog(file, Version);
        file.Begin();
    } catch (const EDatabaseError& e) {
        if (e.IsBusy())
            FailInUse(e);
        throw;
    }
    // A connection that met an error of the disk keeps the file as far as it got until it is gone.
    const auto giveUp = [&] {
        try {
            file.Rollback();
        } catch (const EDatabaseError&) {
        }
        connection.reset();
    };
    try {
        if (ContentVersion(file) != Version)
            throw ChangedMeanwhile();
        ApplyEdits(file, Changes, Working);
    } catch (const EDatabaseError& e) {
        giveUp();
        try {
            RethrowNamingAFullVolume(e, File);
        } catch (const EDatabaseError& named) {
            SetBackAsLastSaved(File, named);
            throw;
        }
    } catch (...) {
        giveUp();
        throw;
    }
    try {
        file.Commit();
    } catch (const EDatabaseError& e) {
        if (file.InTransaction()) {
            // Readers of another program hold the commit up past the wait: the file stays as it was.
            file.Rollback();
            FailInUse(e);
        }
        // SQLite gave the transaction up, or the commit landed and only its confirmation failed:
        // the file's content decides, once a crash's journal has been played back.
        connection.reset();
        const EDatabaseError failed(e.what(), e.Code());
        std::string now;
        try {
            now = ContentVersion(File);
        } catch (const EDatabaseError&) {
            SetBackAsLastSaved(File, failed);
            throw failed;
        }
        if (now != Version) {
            Version = now;
            throw EWriteNotConfirmed(failed.what());
        }
        SetBackAsLastSaved(File, failed);
        throw;
    }
    Version = ContentVersion(file);
}

std::string ContentVersion(TDatabase& File)
{
    unsigned char header[100] = {};
    const TReadLock lock(File);
    File.ReadFileBytes(header, sizeof header, 0);
    std::string version = HeaderVersion(header);
    // A write-ahead log keeps its commits out of the header, and a checkpoint moves them into the
    // file without a trace there: the log's own header and the pages tell them.
    if (header[18] == 2 || header[19] == 2) {
        const std::int64_t sizeField = header[16] * 256 + header[17];
        const std::int64_t pageSize = sizeField == 1 ? 65536 : sizeField;
        const std::int64_t pages =
            (std::int64_t{header[28]} << 24) | (header[29] << 16) | (header[30] << 8) | header[31];
        version += ":" + LogVersion(File.FileName() + "-wal") + ":" + FileDigest(File, pageSize * pages);
    }
    return version;
}

std::string ContentVersion(const std::string& File)
{
    TDatabase db(File, TOpenMode::Inspect);
    return ContentVersion(db);
}
