#include "project/database/file_locks.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// The bytes SQLite's unix files lock: a database's pending, reserved and shared bytes; the eight
// locks of a log's shared memory and the one every connection with the log open holds.
constexpr off_t DatabaseLocksAt = 0x40000000, DatabaseLockBytes = 512;
constexpr off_t SharedMemoryLocksAt = 120, SharedMemoryLockBytes = 9;

// An open-file-description probe sees the record locks of this process too, which a classic
// F_GETLK would leave out.
bool AnyLockThrough(int Fd, off_t At, off_t Bytes)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = At;
    probe.l_len = Bytes;
    return ::fcntl(Fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool AnyLockOn(const std::string& File, off_t At, off_t Bytes)
{
    const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool held = AnyLockThrough(fd, At, Bytes);
    ::close(fd);
    return held;
}

}  // namespace

bool HeldByAConnection(const std::string& File)
{
    return AnyLockOn(File, DatabaseLocksAt, DatabaseLockBytes) ||
           AnyLockOn(File + "-shm", SharedMemoryLocksAt, SharedMemoryLockBytes);
}

bool DatabaseLockedThrough(int Fd)
{
    return AnyLockThrough(Fd, DatabaseLocksAt, DatabaseLockBytes);
}
