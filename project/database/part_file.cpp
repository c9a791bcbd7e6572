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

// The temporary file's name up to its suffix: the target's name, cut short (between characters)
// where the whole name would pass the file system's limit.
std::string PartNamePrefix(const std::string& TargetName)
{
    const std::size_t room = NAME_MAX - std::strlen(PartInfix) - SuffixLength;
    std::size_t keep = std::min(room, TargetName.size());
    while (keep > 0 && keep < TargetName.size() && (static_cast<unsigned char>(TargetName[keep]) & 0xC0) == 0x80)
        --keep;
    return TargetName.substr(0, keep) + PartInfix;
}

// Only the names this program makes: a file of the user's that merely starts alike is not one.
bool IsPartFileName(const std::string& Name, const std::string& Prefix)
{
    return Name.size() == Prefix.size() + SuffixLength && Name.compare(0, Prefix.size(), Prefix) == 0 &&
           Name.find_first_not_of(SuffixDigits, Prefix.size()) == std::string::npos;
}

// The system's reason, when the last call left a telling one.
std::string SystemReason(int Error)
{
    const bool telling = Error == ENOSPC || Error == EDQUOT || Error == EACCES || Error == EPERM ||
                         Error == EROFS || Error == EIO || Error == EFBIG || Error == ENAMETOOLONG || Error == ENOLCK;
    return telling ? std::string(" (") + std::strerror(Error) + ")" : std::string();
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
    for (int attempt = 0;; ++attempt) {
        Path = base + RandomSuffix();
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

void TPartFile::RenameOver(const std::string& Real)
{
    if (std::rename(Path.c_str(), Real.c_str()) != 0)
        throw EDatabaseError("Cannot replace \"" + ShownFileName(Shown) + "\": " + std::strerror(errno));
    Renamed = true;
}

void RemoveLeftoverParts(const std::string& Real)
{
    for (const char* oldName : {".part", ".part-journal"})
        std::remove((Real + oldName).c_str());
    const std::filesystem::path real(Real);
    const std::string prefix = PartNamePrefix(real.filename().string());
    std::error_code error;
    const std::filesystem::path folder = real.has_parent_path() ? real.parent_path() : std::filesystem::path(".");
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!IsPartFileName(entry.path().filename().string(), prefix))
            continue;
        const std::string path = entry.path().string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Unmarked: its writer is gone. Removed while this mark is held, so no writer can take it.
        if (TakeMark(fd) && SameFile(fd, path))
            std::remove(path.c_str());
        ::close(fd);
    }
}
