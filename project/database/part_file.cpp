#include "project/database/part_file.h"

#include "project/database/database.h"
#include "project/database/save_as_moments.h"
#include "records/shown_bytes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A byte far beyond the ones SQLite locks; a writer holds it for as long as its file is live.
constexpr off_t MarkAt = off_t{1} << 40;
// Large enough that a system call's cost vanishes beside the bytes it moves, and whole pages below
// the 128 KiB that SQLite's unix files take in one write.
constexpr std::int64_t WritePiece = 31 * 4096;

const char* const PartInfix = ".part-";
const char* const SuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t SuffixLength = 10;
// The files SQLite reads together with a database, in the order they are removed and put back:
// shared memory before its log, which reads whole without it.
const char* const FilesBeside[] = {"-shm", "-wal", "-journal"};
constexpr std::size_t LongestBeside = 8;  // "-journal"

bool TakeMark(int Fd)
{
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = MarkAt;
    mark.l_len = 1;
    return ::fcntl(Fd, F_OFD_SETLK, &mark) == 0;
}

std::string RandomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    std::string suffix;
    for (std::size_t i = 0; i < SuffixLength; ++i)
        suffix += SuffixDigits[generator() % 36];
    return suffix;
}

// The target's name cut short (between characters) to Room bytes, and the infix.
std::string NamePrefix(const std::string& TargetName, std::size_t Room)
{
    std::size_t keep = std::min(Room, TargetName.size());
    while (keep > 0 && keep < TargetName.size() && (static_cast<unsigned char>(TargetName[keep]) & 0xC0) == 0x80)
        --keep;
    return TargetName.substr(0, keep) + PartInfix;
}

// The temporary file's name up to its suffix: the target's name, cut short where the whole name
// would pass the file system's limit.
std::string PartNamePrefix(const std::string& TargetName)
{
    return NamePrefix(TargetName, NAME_MAX - std::strlen(PartInfix) - SuffixLength);
}

// The same for what is moved aside, whose names go on with the name beside the target.
std::string AsideNamePrefix(const std::string& TargetName)
{
    return NamePrefix(TargetName, NAME_MAX - std::strlen(PartInfix) - SuffixLength - LongestBeside);
}

// Only the names this program makes: a file of the user's that merely starts alike is not one.
bool IsPartFileName(const std::string& Name, const std::string& Prefix)
{
    return Name.size() == Prefix.size() + SuffixLength && Name.compare(0, Prefix.size(), Prefix) == 0 &&
           Name.find_first_not_of(SuffixDigits, Prefix.size()) == std::string::npos;
}

// The suffix and the name beside the target of a name that moved aside files get; empty when Name
// is none.
std::pair<std::string, const char*> AsideOf(const std::string& Name, const std::string& Prefix)
{
    for (const char* beside : FilesBeside) {
        const std::size_t besideLength = std::strlen(beside);
        if (Name.size() != Prefix.size() + SuffixLength + besideLength || Name.compare(0, Prefix.size(), Prefix) != 0 ||
            Name.compare(Name.size() - besideLength, besideLength, beside) != 0)
            continue;
        const std::string suffix = Name.substr(Prefix.size(), SuffixLength);
        if (suffix.find_first_not_of(SuffixDigits) == std::string::npos)
            return {suffix, beside};
    }
    return {};
}

// Back where it lay, unless something has come there since: then it no longer belongs there.
void PutBackOne(const std::string& Aside, const std::string& Original)
{
    if (::renameat2(AT_FDCWD, Aside.c_str(), AT_FDCWD, Original.c_str(), RENAME_NOREPLACE) != 0 && errno == EEXIST)
        ::unlink(Aside.c_str());
}

// The system's reason, when the last call left a telling one.
std::string SystemReason(int Error)
{
    const bool telling = Error == ENOSPC || Error == EDQUOT || Error == EACCES || Error == EPERM ||
                         Error == EROFS || Error == EIO || Error == EFBIG || Error == ENAMETOOLONG || Error == ENOLCK;
    return telling ? std::string(" (") + std::strerror(Error) + ")" : std::string();
}

// The system's reason for a refused rename as SQLite would give it for a write, so that the way out
// is told as for any other refused write.
int RenameResultCode(int Error)
{
    switch (Error) {
    case EIO: return SQLITE_IOERR;
    case ENOSPC:
    case EDQUOT: return SQLITE_FULL;
    case EROFS: return SQLITE_READONLY;
    case EACCES:
    case EPERM: return SQLITE_PERM;
    default: return 0;
    }
}

bool SameFile(int Fd, const std::string& Path)
{
    struct stat open {}, named {};
    return ::fstat(Fd, &open) == 0 && ::lstat(Path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// 0 once Fd (the file made under Path, or -1 when opening it failed with OpenError) is marked and
// still under its name; EAGAIN when another writer's clean-up came first (it holds the mark, or took
// the file); else the reason.
int MarkUnderItsName(int Fd, int OpenError, const std::string& Path)
{
    if (Fd < 0)
        return OpenError == ENOENT ? EAGAIN : OpenError;
    if (!TakeMark(Fd))
        return errno == EAGAIN || errno == EACCES ? EAGAIN : errno;
    return SameFile(Fd, Path) ? 0 : EAGAIN;
}

}  // namespace

TPartFile::TPartFile(const std::string& Real, const std::string& Shown) : Shown(Shown)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::filesystem::path real = std::filesystem::absolute(Real);
    const std::string base = (real.parent_path() / PartNamePrefix(real.filename().string())).string();
    const std::string asideBase = (real.parent_path() / AsideNamePrefix(real.filename().string())).string();
    for (int attempt = 0;; ++attempt) {
        const std::string suffix = RandomSuffix();
        Path = base + suffix;
        AsideBase = asideBase + suffix;
        FileStorage = std::make_unique<unsigned char[]>(static_cast<std::size_t>(vfs->szOsFile));
        File = reinterpret_cast<sqlite3_file*>(FileStorage.get());
        errno = 0;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_MAIN_DB;
        const int rc = vfs->xOpen(vfs, Path.c_str(), File, flags, nullptr);
        const int error = errno;
        if (rc != SQLITE_OK) {
            if (File->pMethods)
                File->pMethods->xClose(File);
            File = nullptr;
            if (error == EEXIST && attempt < 100)
                continue;
            Fail(rc, error);
        }
        // Marked, and still under its name: another writer's clean-up may have taken it in between.
        Mark = ::open(Path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        const int openError = errno;
        AtSaveAsMoment(TSaveAsMoment::PartFileOpened, Path);
        const int markError = MarkUnderItsName(Mark, openError, Path);
        if (markError == 0)
            return;
        // The file just made goes again, unless a clean-up took it away and the name is no longer its.
        if (Mark < 0 || SameFile(Mark, Path))
            std::remove(Path.c_str());
        if (Mark >= 0)
            ::close(Mark);
        Mark = -1;
        File->pMethods->xClose(File);
        File = nullptr;
        // Only a clean-up that came first is worth another name; anything else would refuse that too.
        if (markError != EAGAIN || attempt >= 100)
            Fail(SQLITE_CANTOPEN, markError);
    }
}

TPartFile::~TPartFile()
{
    if (File)
        File->pMethods->xClose(File);
    // Put back while this file is still there: a clean-up that finds them aside without it would
    // take them for the leftovers of a replaced file.
    PutBack();
    if (!Renamed)
        std::remove(Path.c_str());
    if (Mark >= 0)
        ::close(Mark);
}

void TPartFile::Fail(int ResultCode, int Error) const
{
    throw EDatabaseError("Cannot write \"" + ShownFileName(Shown) + "\": " + sqlite3_errstr(ResultCode) + SystemReason(Error),
                         ResultCode);
}

void TPartFile::Write(const unsigned char* Data, std::int64_t Size, std::int64_t At)
{
    for (std::int64_t done = 0; done < Size;) {
        const auto n = static_cast<int>(std::min(WritePiece, Size - done));
        errno = 0;
        const int rc = File->pMethods->xWrite(File, Data + done, n, At + done);
        if (rc != SQLITE_OK)
            Fail(rc, errno);
        done += n;
    }
    // The disk starts on what is written while the rest is, so that the flush at the end has little
    // left to wait for. Only a hint: the flush alone says whether it all reached the disk.
    ::sync_file_range(Mark, At, Size, SYNC_FILE_RANGE_WRITE);
}

void TPartFile::Flush()
{
    errno = 0;
    int rc = File->pMethods->xSync(File, SQLITE_SYNC_FULL);
    const int error = errno;
    const int closed = File->pMethods->xClose(File);
    File = nullptr;
    if (rc == SQLITE_OK)
        rc = closed;
    if (rc != SQLITE_OK)
        Fail(rc, error);
}

bool TPartFile::IsNamed(const std::string& Name) const
{
    return Mark >= 0 && SameFile(Mark, Name);
}

int TPartFile::MoveAside(const std::string& Real, const char* Beside)
{
    const std::string from = Real + Beside;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    const std::string to = AsideBase + Beside;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return errno == ENOENT ? 0 : errno;
    MovedAside.push_back({from, to});
    return 0;
}

void TPartFile::PutBack()
{
    LetGoOfMovedAside(true);
}

void TPartFile::LetGoOfMovedAside(bool Back)
{
    for (const char* beside : FilesBeside) {
        for (const TMovedAside& moved : MovedAside) {
            if (moved.To != AsideBase + beside)
                continue;
            if (Back)
                PutBackOne(moved.To, moved.From);
            else
                ::unlink(moved.To.c_str());
        }
    }
    MovedAside.clear();
}

void TPartFile::RenameOver(const std::string& Real)
{
    if (std::rename(Path.c_str(), Real.c_str()) != 0) {
        const int error = errno;
        throw EDatabaseError("Cannot replace \"" + ShownFileName(Shown) + "\": " + std::strerror(error),
                             RenameResultCode(error));
    }
    Renamed = true;
    // They belonged to the file just replaced.
    LetGoOfMovedAside(false);
}

void RemoveLeftoverParts(const std::string& Real)
{
    for (const char* oldName : {".part", ".part-journal"})
        std::remove((Real + oldName).c_str());
    const std::filesystem::path real(Real);
    const std::string prefix = PartNamePrefix(real.filename().string());
    const std::string asidePrefix = AsideNamePrefix(real.filename().string());
    std::error_code error;
    const std::filesystem::path folder = real.has_parent_path() ? real.parent_path() : std::filesystem::path(".");
    std::vector<std::string> parts;
    std::map<std::string, std::vector<const char*>> asides;  // by their writer's suffix
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsPartFileName(name, prefix))
            parts.push_back(entry.path().string());
        else if (const auto [suffix, beside] = AsideOf(name, asidePrefix); beside)
            asides[suffix].push_back(beside);
    }
    for (const auto& [suffix, besides] : asides) {
        const std::string part = (folder / (prefix + suffix)).string();
        const int fd = ::open(part.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno != ENOENT)
            continue;
        if (fd >= 0 && !(TakeMark(fd) && SameFile(fd, part))) {
            ::close(fd);  // its writer is at work
            continue;
        }
        for (const char* beside : FilesBeside) {
            if (std::find(besides.begin(), besides.end(), beside) == besides.end())
                continue;
            const std::string aside = (folder / (asidePrefix + suffix)).string() + beside;
            // Its writer's file still there: Real was not replaced, and they are still Real's.
            if (fd >= 0)
                PutBackOne(aside, Real + beside);
            else
                ::unlink(aside.c_str());
        }
        if (fd >= 0) {
            std::remove(part.c_str());
            ::close(fd);
        }
    }
    for (const std::string& path : parts) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Unmarked: its writer is gone. Removed while this mark is held, so no writer can take it.
        if (TakeMark(fd) && SameFile(fd, path))
            std::remove(path.c_str());
        ::close(fd);
    }
}
