/*
 * Works out which reason the file system shows for a failed project write, checking the real
 * file's name length, folder, volume, free room, sticky-bit ownership and access rights in a fixed
 * order where the first match wins; SQLite's error code decides only full disks and I/O faults.
 */
#include "project/database/write_refusal.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A folder with the sticky bit lets only a file's owner, the folder's owner or the administrator
// rename or remove the file: a new file cannot take its place.
bool OnlyItsOwnerMayReplace(const std::string& File, const std::string& Folder)
{
    struct stat file {}, folder {};
    if (::lstat(File.c_str(), &file) != 0 || ::stat(Folder.c_str(), &folder) != 0)
        return false;
    const uid_t me = ::geteuid();
    // The administrator may replace anything, so user 0 is never refused here.
    return (folder.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && folder.st_uid != me;
}

}  // namespace

bool VolumeFull(const std::string& Folder)
{
    struct statvfs volume {};
    if (::statvfs(Folder.c_str(), &volume) != 0)
        return false;
    return volume.f_bavail == 0 || (volume.f_files != 0 && volume.f_favail == 0);
}

TWriteRefusal WhyWriteRefused(const std::string& File, const EDatabaseError& Error, bool Replacing)
{
    // A link is written through: the real file and its folder decide.
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(File, error);
    // When the file does not exist yet (a new project), canonical fails and the path is made
    // absolute without resolving links.
    if (error)
        real = std::filesystem::absolute(File, error);
    const std::string file = real.string();
    const std::string folder = real.parent_path().string();
    if (real.filename().string().size() > LongestProjectFileName)
        return TWriteRefusal::NameTooLong;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return TWriteRefusal::FolderMissing;
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        return TWriteRefusal::ReadOnlyVolume;
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 10,
    // SQLITE_IOERR.
    const int primary = Error.Code() & 0xff;
    if (primary == SQLITE_FULL || (Error.IsWriteRefused() && VolumeFull(folder)))
        return TWriteRefusal::VolumeFull;
    // Checked before folder access: a sticky folder such as /tmp is writable by everyone.
    if (Replacing && OnlyItsOwnerMayReplace(file, folder))
        return TWriteRefusal::NotOwner;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return TWriteRefusal::FolderNotWritable;
    // A missing file is no reason; only an existing one that cannot be written.
    if (::access(file.c_str(), F_OK) == 0 && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return TWriteRefusal::FileNotWritable;
    if (primary == SQLITE_IOERR)
        return TWriteRefusal::MediumFault;
    return TWriteRefusal::Other;
}
