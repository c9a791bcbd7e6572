#include "records/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct TOpenFile {
    int Fd = -1;
    ~TOpenFile()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

TFileReadResult Failed() { return {TFileRead::CannotRead, errno}; }

}  // namespace

TFileReadResult ReadRegularFile(const std::string& FileName, std::size_t MaxBytes, std::string& Bytes)
{
    Bytes.clear();
    struct stat info {};
    if (::stat(FileName.c_str(), &info) != 0)
        return Failed();
    if (!S_ISREG(info.st_mode))
        return {TFileRead::NotRegular};
    if (static_cast<std::uintmax_t>(info.st_size) > MaxBytes)
        return {TFileRead::TooLarge};
    // Non-blocking, so that a pipe swapped in after the check cannot hold the open.
    const TOpenFile file{::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.Fd < 0 || ::fstat(file.Fd, &info) != 0)
        return Failed();
    if (!S_ISREG(info.st_mode))
        return {TFileRead::NotRegular};
    constexpr std::size_t Chunk = 65536;
    const std::size_t limit = MaxBytes < SIZE_MAX ? MaxBytes + 1 : MaxBytes;
    // One byte beyond the stated size holds the read that finds the end: the string is never grown
    // past what was reserved unless the file grows while it is read.
    Bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), MaxBytes) + 1);
    while (Bytes.size() < limit) {
        const std::size_t before = Bytes.size();
        const std::size_t room = Bytes.capacity() > before ? Bytes.capacity() - before : Chunk;
        Bytes.resize(before + std::min({Chunk, room, limit - before}));
        const ssize_t got = ::read(file.Fd, Bytes.data() + before, Bytes.size() - before);
        Bytes.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            return Failed();
    }
    if (Bytes.size() > MaxBytes)
        return {TFileRead::TooLarge};
    return {TFileRead::Done};
}
