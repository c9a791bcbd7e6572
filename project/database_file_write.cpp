#include "project/database_file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& File)
{
    const std::filesystem::path folder = std::filesystem::path(File).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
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

void RemoveWithJournal(const std::string& File)
{
    std::remove(File.c_str());
    std::remove((File + "-journal").c_str());
}

}  // namespace

std::string WhyNotWritable(const std::string& File)
{
    // A new file is written beside the old one and renamed over it: the folder must take it.
    const std::string folder = FolderOf(File);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return "The folder \"" + folder + "\" cannot be written (" + std::strerror(errno) + ")";
    if (::access(File.c_str(), F_OK) == 0 && ::faccessat(AT_FDCWD, File.c_str(), W_OK, AT_EACCESS) != 0)
        return "The file \"" + File + "\" cannot be written (" + std::strerror(errno) + ")";
    return {};
}

void WriteDatabaseFile(const std::string& Target, const std::function<void(TDatabase&)>& Fill)
{
    // The rename would replace even a write-protected file: its protection is respected here.
    if (const std::string why = WhyNotWritable(Target); !why.empty())
        throw EDatabaseError(why);
    const std::string part = Target + ".part";
    RemoveWithJournal(part);
    try {
        {
            TDatabase db(part, true);
            Fill(db);
        }
        Flush(part, O_RDONLY);
        // A journal left beside the target by an older crash would be played back into the new file.
        std::remove((Target + "-journal").c_str());
        if (std::rename(part.c_str(), Target.c_str()) != 0)
            FailWith("Cannot replace \"" + Target + "\"", errno);
    } catch (...) {
        RemoveWithJournal(part);
        throw;
    }
    // The rename itself reaches the disk only with its folder.
    Flush(FolderOf(Target), O_RDONLY | O_DIRECTORY);
}

std::string FileStamp(const std::string& File)
{
    struct stat st {};
    if (::stat(File.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}
