#include "project/database/database_file_write.h"

#include "project/database/edit_session.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
        FailWith("Cannot flush \"" + Path + "\"", errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        FailWith("Cannot flush \"" + Path + "\"", error);
}

// A page-for-page copy of a project read from a file in write-ahead-log mode carries that mode in
// its header (the file format versions at offset 18); every file this program writes is one file
// with a rollback journal. Patched while the new file is still this process's alone.
void MarkRollbackJournalMode(const std::string& Part)
{
    const int fd = ::open(Part.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        FailWith("Cannot write \"" + Part + "\"", errno);
    unsigned char versions[2] = {};
    const bool logMode = ::pread(fd, versions, sizeof versions, 18) == 2 && (versions[0] == 2 || versions[1] == 2);
    static const unsigned char rollback[2] = {1, 1};
    const bool written = !logMode || ::pwrite(fd, rollback, sizeof rollback, 18) == 2;
    const int error = errno;
    ::close(fd);
    if (!written)
        FailWith("Cannot write \"" + Part + "\"", error);
}

void RemoveWithJournal(const std::string& File)
{
    std::remove(File.c_str());
    std::remove((File + "-journal").c_str());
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

void ReplaceWhole(const std::string& Target, const std::function<void(const std::string& Part)>& WritePart)
{
    // The rename would replace even a write-protected file: its protection is respected here.
    if (const std::string why = WhyNotWritable(Target); !why.empty())
        throw EDatabaseError(why);
    const std::string real = RealFile(Target);
    const std::string part = real + ".part";
    RemoveWithJournal(part);
    try {
        WritePart(part);
        TakeOverAccess(real, part);
        Flush(part, O_RDONLY);
        // A journal left beside the target by an older crash would be played back into the new file.
        std::remove((real + "-journal").c_str());
        if (std::rename(part.c_str(), real.c_str()) != 0)
            FailWith("Cannot replace \"" + real + "\"", errno);
    } catch (...) {
        RemoveWithJournal(part);
        throw;
    }
    // The rename itself reaches the disk only with its folder.
    try {
        Flush(FolderOf(real), O_RDONLY | O_DIRECTORY);
    } catch (const EDatabaseError& e) {
        throw EWriteNotConfirmed(e.what());
    }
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
void WriteSaveStamp(TDatabase& File)
{
    static std::mt19937 generator{std::random_device{}()};
    const std::int32_t stamp = static_cast<std::int32_t>(generator() | 1u);
    File.Exec("PRAGMA user_version=" + std::to_string(stamp));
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
    struct statvfs volume {};
    const bool full = (Error.IsWriteRefused() || (Error.Code() & 0xff) == SQLITE_FULL) &&
                      ::statvfs(FolderOf(RealFile(File)).c_str(), &volume) == 0 &&
                      (volume.f_bavail == 0 || volume.f_favail == 0);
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

}  // namespace

std::string WhyNotWritable(const std::string& File)
{
    // The journal (and a whole new file) is written beside the file: its folder must take it.
    const std::string real = RealFile(File);
    const std::string folder = FolderOf(real);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return "The folder \"" + folder + "\" cannot be written (" + std::strerror(errno) + ")";
    if (::access(real.c_str(), F_OK) == 0 && ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0)
        return "The file \"" + File + "\" cannot be written (" + std::strerror(errno) + ")";
    return {};
}

void WriteDatabaseFile(const std::string& Target, const std::function<void(TDatabase&)>& Fill)
{
    ReplaceWhole(Target, [&Fill](const std::string& Part) {
        {
            // The rename makes the new file appear whole; a journal of its own would only cost time.
            TDatabase db(Part, TOpenMode::NewCopy);
            Fill(db);
        }
        MarkRollbackJournalMode(Part);
    });
}

void WriteDatabaseCopy(TDatabase& Source, const std::string& Target)
{
    WriteDatabaseFile(Target, [&Source](TDatabase& Part) {
        Source.CopyInto(Part);
        WriteSaveStamp(Part);
    });
}

void SaveChangesInto(const std::string& File, std::string& Version, const TBytes& Changes, TDatabase& Working,
                     std::chrono::milliseconds LockWait)
{
    if (::access(File.c_str(), F_OK) != 0)
        throw EFileGone("The file is no longer there: it was moved, renamed or deleted, or its medium was "
                        "removed, since it was opened");
    if (const std::string why = WhyNotWritable(File); !why.empty())
        throw EDatabaseError(why);
    const std::unique_ptr<TDatabase> connection = OpenForSave(File, LockWait);
    TDatabase& file = *connection;
    try {
        LeaveWriteAheadLog(file, Version);
        file.Begin();
    } catch (const EDatabaseError& e) {
        if (e.IsBusy())
            FailInUse(e);
        throw;
    }
    try {
        if (ContentVersion(file) != Version)
            throw ChangedMeanwhile();
        ApplyEdits(file, Changes, Working);
    } catch (const EDatabaseError& e) {
        file.Rollback();
        RethrowNamingAFullVolume(e, File);
    } catch (...) {
        file.Rollback();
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
        const std::string message = e.what();
        std::string now;
        try {
            now = ContentVersion(File);
        } catch (const EDatabaseError&) {
            throw EDatabaseError(message, e.Code());
        }
        if (now != Version) {
            Version = now;
            throw EWriteNotConfirmed(message);
        }
        throw;
    }
    Version = ContentVersion(file);
}

std::string ContentVersion(TDatabase& File)
{
    unsigned char header[100] = {};
    const TReadLock lock(File);
    File.ReadFileBytes(header, sizeof header, 0);
    // Change counter and page count; schema cookie; save stamp.
    std::string version = Hex(header + 24, 8) + ":" + Hex(header + 40, 4) + ":" + Hex(header + 60, 4);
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
