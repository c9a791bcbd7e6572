#include "project/database_file_write.h"

#include "project/edit_session.h"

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
    return Hex(header, got > 0 ? static_cast<std::size_t>(got) : 0) + ":" + std::to_string(st.st_size);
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
    ApplyChangeset(File, Changes);
    CopySequences(Working, File);
}

EFileChangedMeanwhile ChangedMeanwhile()
{
    return EFileChangedMeanwhile("The file was changed by another program since it was opened; saving would "
                                 "overwrite those changes");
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
        TDatabase db(Part, true);
        // The rename makes the new file appear whole; a journal of its own would only cost time.
        db.Exec("PRAGMA journal_mode=OFF");
        db.Exec("PRAGMA synchronous=OFF");
        Fill(db);
    });
}

void WriteDatabaseCopy(TDatabase& Source, const std::string& Target)
{
    WriteDatabaseFile(Target, [&Source](TDatabase& Part) {
        // The pages as the source's connection sees them, copied page by page into the new file.
        Source.WriteImage([&Part](const std::uint8_t* Data, std::size_t Size) {
            TDatabase image(":memory:", true);
            image.TakeImage(Data, Size);
            image.CopyInto(Part);
        });
    });
}

void WriteChangedCopy(const std::string& File, const std::string& Version, const TBytes& Changes,
                      TDatabase& Working, const std::string& Target)
{
    TDatabase source(File, TOpenMode::Inspect);
    const TReadLock lock(source);
    if (ContentVersion(source) != Version)
        throw ChangedMeanwhile();
    WriteDatabaseFile(Target, [&](TDatabase& Part) {
        source.CopyInto(Part);
        Part.Exec("PRAGMA foreign_keys=OFF");
        Part.Exec("BEGIN");
        ApplyEdits(Part, Changes, Working);
        Part.Exec("COMMIT");
    });
}

TDatabase& TSaveConnection::For(const std::string& File)
{
    struct stat st {};
    const std::string identity = ::stat(File.c_str(), &st) == 0
        ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)
        : std::string();
    if (Db && Path == File && !identity.empty() && Identity == identity)
        return *Db;
    Db.reset();
    Db = std::make_unique<TDatabase>(File, TOpenMode::Inspect);
    Path = File;
    Identity = identity;
    // The journal's removal commits; only with its folder flushed is the commit on the disk.
    Db->Exec("PRAGMA synchronous=EXTRA");
    // The changes hold every row a cascade touched: the file must not cascade a second time.
    Db->Exec("PRAGMA foreign_keys=OFF");
    return *Db;
}

std::string SaveChangesInto(TSaveConnection& Connection, const std::string& File, const std::string& Version,
                            const TBytes& Changes, TDatabase& Working)
{
    if (const std::string why = WhyNotWritable(File); !why.empty())
        throw EDatabaseError(why);
    try {
        TDatabase& file = Connection.For(File);
        std::string expected = Version;
        if (file.Scalar("PRAGMA journal_mode") == TValue{std::string("wal")}) {
            // Another tool's write-ahead log: the project becomes one file with a rollback journal again.
            if (ContentVersion(file) != Version)
                throw ChangedMeanwhile();
            file.Exec("PRAGMA journal_mode=DELETE");
            expected = ContentVersion(file);
        }
        file.Begin();
        try {
            if (ContentVersion(file) != expected)
                throw ChangedMeanwhile();
            ApplyEdits(file, Changes, Working);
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
                throw EDatabaseError(std::string("The file is in use by another program (") + e.what() + ")");
            }
            // SQLite gave the transaction up, or the commit landed and only its confirmation failed:
            // the file's content decides, once a crash's journal has been played back.
            const std::string message = e.what();
            std::string now;
            try {
                now = ContentVersion(File);
            } catch (const EDatabaseError&) {
                throw EDatabaseError(message);
            }
            if (now != expected)
                throw EWriteNotConfirmed(message);
            throw;
        }
        return ContentVersion(file);
    } catch (...) {
        // After any failure the next save starts from a fresh connection.
        Connection.Close();
        throw;
    }
}

std::string ContentVersion(TDatabase& File)
{
    unsigned char header[100] = {};
    {
        const TReadLock lock(File);
        File.ReadFileBytes(header, sizeof header, 0);
    }
    // Change counter and page count; then the schema cookie.
    std::string version = Hex(header + 24, 8) + ":" + Hex(header + 40, 4);
    // A write-ahead log keeps its commits out of the header: its own header and size tell them.
    if (header[18] == 2 || header[19] == 2)
        version += ":" + LogVersion(File.FileName() + "-wal");
    return version;
}

std::string ContentVersion(const std::string& File)
{
    TDatabase db(File, TOpenMode::Inspect);
    return ContentVersion(db);
}
