#include "project/database/working_copy.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char* const NamePrefix = "working-copy-";
const char* const NameDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t SuffixLength = 12;
const char* const JournalSuffix = "-journal";
// Large enough that a system call's cost vanishes beside the bytes it moves, small beside a project
// and few pages to take from the system for its buffer.
constexpr std::int64_t Piece = std::int64_t{1} << 20;

std::string RandomName()
{
    static std::mt19937_64 generator{std::random_device{}()};
    std::string name = NamePrefix;
    for (std::size_t i = 0; i < SuffixLength; ++i)
        name += NameDigits[generator() % 36];
    return name;
}

bool IsWorkingCopyName(const std::string& Name)
{
    const std::size_t prefix = std::strlen(NamePrefix);
    return Name.size() == prefix + SuffixLength && Name.compare(0, prefix, NamePrefix) == 0 &&
           Name.find_first_not_of(NameDigits, prefix) == std::string::npos;
}

bool SameFile(int Fd, const std::string& Path)
{
    struct stat open {}, named {};
    return ::fstat(Fd, &open) == 0 && ::lstat(Path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

std::string Megabytes(std::int64_t Bytes)
{
    return std::to_string((Bytes + 999999) / 1000000) + " MB";
}

std::int64_t FreeBytes(const std::string& Folder)
{
    struct statvfs volume {};
    if (::statvfs(Folder.c_str(), &volume) != 0)
        return -1;
    return static_cast<std::int64_t>(volume.f_bavail) * static_cast<std::int64_t>(volume.f_frsize);
}

[[noreturn]] void NoRoom(const std::string& Folder, std::int64_t Needed)
{
    const std::int64_t free = FreeBytes(Folder);
    throw EWorkingCopyNotMade("There is not enough room in the folder \"" + Folder +
                                    "\" for the copy of the project that the program works on: it needs " +
                                    Megabytes(Needed) + (free >= 0 ? ", " + Megabytes(free) + " are free" : "") +
                                    ". Free some space there and try again",
                                SQLITE_FULL);
}

// The room free, as little as it may be: rounded down.
std::string FreeRoom(const std::string& Folder)
{
    const std::int64_t free = FreeBytes(Folder);
    if (free < 0)
        return {};
    return free < 1000000 ? std::string("less than 1 MB") : std::to_string(free / 1000000) + " MB";
}

// Said when the working copy cannot grow: it is not the user's file that has no room.
std::string NoRoomToStore(const std::string& Folder)
{
    const std::string free = FreeRoom(Folder);
    return "There is no room left in the folder \"" + Folder +
           "\" for the copy of the project that the program works on" +
           (free.empty() ? std::string() : " (" + free + " free on its disk)") +
           ", so this was not stored. The project file itself and everything stored before are untouched. Free "
           "some space on that disk, then store this again and save.";
}

[[noreturn]] void CannotMake(const std::string& Folder, int Error, std::int64_t Needed)
{
    if (Error == ENOSPC || Error == EDQUOT)
        NoRoom(Folder, Needed);
    throw EWorkingCopyNotMade("Cannot make the copy of the project that the program works on in the folder \"" +
                                  Folder + "\" (" + std::strerror(Error) + ")",
                              SQLITE_CANTOPEN);
}

// A new working copy's file, made and locked under a name no other has. The lock is on a descriptor
// of its own (flock, which SQLite's record locks do not touch), so that a clean-up can tell it in use.
struct TWorkingFile {
    std::string Path;
    int Lock = -1;

    explicit TWorkingFile(std::int64_t Needed);
    ~TWorkingFile() { Remove(); }
    TWorkingFile(const TWorkingFile&) = delete;
    TWorkingFile& operator=(const TWorkingFile&) = delete;

    // The lock goes last: until then no clean-up can take the name for a file of its own.
    void Remove()
    {
        if (Lock < 0)
            return;
        ::unlink((Path + JournalSuffix).c_str());
        ::unlink(Path.c_str());
        ::close(Lock);
        Lock = -1;
    }
};

TWorkingFile::TWorkingFile(std::int64_t Needed)
{
    const std::string folder = WorkingCopyFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        CannotMake(folder, error.value(), Needed);
    static const bool cleared = (RemoveLeftoverWorkingCopies(), true);
    (void)cleared;
    if (const std::int64_t free = FreeBytes(folder); free >= 0 && free < Needed)
        NoRoom(folder, Needed);
    for (int attempt = 0;; ++attempt) {
        Path = (std::filesystem::path(folder) / RandomName()).string();
        Lock = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (Lock < 0 && errno == EEXIST && attempt < 100)
            continue;
        if (Lock < 0)
            CannotMake(folder, errno, Needed);
        // Another program's clean-up may have taken the file between its making and the lock.
        if (::flock(Lock, LOCK_EX | LOCK_NB) == 0 && SameFile(Lock, Path))
            return;
        ::close(Lock);
        Lock = -1;
        if (attempt >= 100)
            CannotMake(folder, EAGAIN, Needed);
    }
}

// Copies Size bytes of From into To within the kernel: a reflink where the file system shares blocks,
// else copy_file_range, else through a buffer. Returns 0 or the system's error.
int CopyBytes(int From, int To, std::int64_t Size)
{
    if (::ioctl(To, FICLONE, From) == 0)
        return ::ftruncate(To, Size) == 0 ? 0 : errno;
    std::int64_t done = 0;
    while (done < Size) {
        loff_t in = done, out = done;
        const ssize_t n =
            ::copy_file_range(From, &in, To, &out, static_cast<std::size_t>(std::min(Piece, Size - done)), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        // Across file systems an older system copies only through user space.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(Piece));
        while (done < Size) {
            const ssize_t got =
                ::pread(From, buffer.data(), static_cast<std::size_t>(std::min(Piece, Size - done)), done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0 ? 0 : errno;
            for (ssize_t written = 0; written < got;) {
                const ssize_t w = ::pwrite(To, buffer.data() + written, static_cast<std::size_t>(got - written),
                                           done + written);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return errno;
                written += w;
            }
            done += got;
        }
    }
    // What lies beyond the file's end reads as zeros, as SQLite reads it.
    return done < Size && ::ftruncate(To, Size) != 0 ? errno : 0;
}

// Copies through SQLite: a write-ahead log's commits, or a database in memory.
void CopyThroughSqlite(TDatabase& From, const std::string& To, std::int64_t Size)
{
    TDatabase copy(To, TOpenMode::Create);
    copy.Exec("PRAGMA synchronous=OFF");
    sqlite3_backup* backup = sqlite3_backup_init(copy.Handle(), "main", From.Handle(), "main");
    if (!backup)
        throw EDatabaseError("Cannot copy \"" + From.FileName() + "\": " + sqlite3_errmsg(copy.Handle()),
                             sqlite3_extended_errcode(copy.Handle()));
    sqlite3_backup_step(backup, -1);
    const int rc = sqlite3_backup_finish(backup);
    if ((rc & 0xff) == SQLITE_FULL)
        NoRoom(WorkingCopyFolder(), Size);
    if (rc != SQLITE_OK)
        throw EDatabaseError("Cannot copy \"" + From.FileName() + "\": " + copy.ErrorText(rc), rc);
}

// The connection the session works through: a crash discards the working copy, so nothing needs to
// reach the disk, but a rolled back edit still comes back whole through the journal.
void OpenForWork(TDatabase& Db)
{
    Db.Exec("PRAGMA synchronous=OFF");
    Db.Exec("PRAGMA locking_mode=EXCLUSIVE");
    Db.Exec("PRAGMA journal_mode=TRUNCATE");
}

}  // namespace

std::string WorkingCopyFolder()
{
    // A relative path is not one to take, as the base directory rules say.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path folder;
    if (cache && *cache == '/') {
        folder = cache;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home && *home ? home : "/") / ".cache";
    }
    return (folder / "ORMALIX").string();
}

EWorkingCopyNotMade WorkingCopyUnusable(const EDatabaseError& Error)
{
    return EWorkingCopyNotMade("The copy of the project that the program works on, in the folder \"" +
                                   WorkingCopyFolder() + "\", cannot be used (" + Error.what() +
                                   "). The project file itself was left as it is. Check that folder's disk, or free "
                                   "some space on it, and try again",
                               Error.Code());
}

namespace {

// The file goes with the connection's last owner. Size is the room the copy needs.
std::shared_ptr<TDatabase> OpenWorkingFile(const std::shared_ptr<TWorkingFile>& File, TOpenMode Mode, std::int64_t Size)
{
    const std::string folder = WorkingCopyFolder();
    try {
        std::shared_ptr<TDatabase> working(new TDatabase(File->Path, Mode), [File](TDatabase* Db) {
            delete Db;
            File->Remove();
        });
        OpenForWork(*working);
        working->SetNoRoomText([folder] { return NoRoomToStore(folder); });
        return working;
    } catch (const EDatabaseError& e) {
        // Memory refused is no fault of the disk.
        if (e.IsOutOfMemory() || e.Code() == SQLITE_IOERR_NOMEM)
            throw;
        if ((e.Code() & 0xff) == SQLITE_FULL)
            NoRoom(folder, Size);
        throw WorkingCopyUnusable(e);
    }
}

}  // namespace

std::shared_ptr<TDatabase> MakeWorkingCopy(TDatabase& Disk, int FileDescriptor)
{
    const std::int64_t size = Disk.SizeInBytes();
    auto file = std::make_shared<TWorkingFile>(size);
    if (Disk.Scalar("PRAGMA journal_mode") == TValue{std::string("wal")}) {
        CopyThroughSqlite(Disk, file->Path, size);
        // The copy's header still names the log: it becomes a database with a rollback journal (the
        // file format versions).
        const unsigned char versions[2] = {1, 1};
        if (::pwrite(file->Lock, versions, sizeof versions, 18) != sizeof versions)
            CannotMake(WorkingCopyFolder(), errno, size);
    } else if (const int error = CopyBytes(FileDescriptor, file->Lock, size); error != 0) {
        CannotMake(WorkingCopyFolder(), error, size);
    }
    return OpenWorkingFile(file, TOpenMode::ReadWrite, size);
}

std::shared_ptr<TDatabase> MakeEmptyWorkingCopy()
{
    return OpenWorkingFile(std::make_shared<TWorkingFile>(0), TOpenMode::Create, 0);
}

void RemoveLeftoverWorkingCopies()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(WorkingCopyFolder(), error)) {
        std::string name = entry.path().filename().string();
        const bool journal = name.ends_with(JournalSuffix);
        if (journal)
            name.resize(name.size() - std::strlen(JournalSuffix));
        if (!IsWorkingCopyName(name))
            continue;
        const std::string path = (entry.path().parent_path() / name).string();
        if (journal) {
            // A journal outlives its working copy only when a program was killed while removing it.
            if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT)
                ::unlink(entry.path().c_str());
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Unlocked: its program is gone. Removed while this lock is held, so no program can take it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
            ::unlink((path + JournalSuffix).c_str());
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

void ReadDatabaseInPieces(TDatabase& Source,
                          const std::function<void(const unsigned char* Data, std::int64_t Size, std::int64_t At)>& Take)
{
    // A database in memory has no file to read from: it is copied into one of the program's own.
    std::unique_ptr<TWorkingFile> copyFile;
    std::unique_ptr<TDatabase> copy;
    TDatabase* from = &Source;
    if (Source.FileName() == ":memory:") {
        const std::int64_t size = Source.SizeInBytes();
        copyFile = std::make_unique<TWorkingFile>(size);
        CopyThroughSqlite(Source, copyFile->Path, size);
        copy = std::make_unique<TDatabase>(copyFile->Path, TOpenMode::Inspect);
        from = copy.get();
    }
    // The working copy is kept committed: its file holds its last commit.
    const TReadLock lock(*from);
    const std::int64_t size = from->SizeInBytes();
    // Not cleared first: every byte is read before it is handed on.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<std::size_t>(std::min(Piece, size))]);
    for (std::int64_t at = 0; at < size; at += Piece) {
        const std::int64_t n = std::min(Piece, size - at);
        from->ReadFileBytes(buffer.get(), n, at);
        Take(buffer.get(), n, at);
    }
}
