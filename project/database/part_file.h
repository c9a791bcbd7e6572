#pragma once
// The temporary file a new database file is written into beside its target before it is renamed
// over it. Each writer has its own, under a name no other has, and marks it as being written for as
// long as it holds it, so that a file left by a killed writer is told from another's live one.
// Files that lie beside the target (a log, its shared memory, a journal) are moved aside under names
// of this file's own while it takes the target's place, and put back should it not.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_file;

class TPartFile {
public:
    // A new file beside Real (the target with its links resolved); Shown is the target's name in
    // messages. Throws EDatabaseError.
    TPartFile(const std::string& Real, const std::string& Shown);
    // Removes the file unless it was renamed over its target, putting back what was moved aside.
    ~TPartFile();
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;

    const std::string& Name() const { return Path; }
    // Through SQLite's file layer, in large pieces. Throws EDatabaseError.
    void Write(const unsigned char* Data, std::int64_t Size, std::int64_t At);
    // Flushes the file to the disk and closes it. Throws EDatabaseError.
    void Flush();
    // Whether Name is this file (the mark keeps it known after the rename).
    bool IsNamed(const std::string& Name) const;
    // Moves the file Real + Beside ("-wal", "-shm" or "-journal") out of the target's way under a
    // name of this file's own. 0 when done or when there is none; else the reason (EISDIR for a
    // folder of that name, which is the user's).
    int MoveAside(const std::string& Real, const char* Beside);
    // What was moved aside goes back where it lay.
    void PutBack();
    // Takes the target's place, and only then removes what was moved aside. Throws EDatabaseError.
    void RenameOver(const std::string& Real);

private:
    struct TMovedAside {
        std::string From, To;
    };

    [[noreturn]] void Fail(int ResultCode, int Error) const;
    // What was moved aside, back beside the target or removed.
    void LetGoOfMovedAside(bool Back);

    std::string Path;
    std::string Shown;
    std::unique_ptr<unsigned char[]> FileStorage;
    sqlite3_file* File = nullptr;
    std::string AsideBase;  // the names of what is moved aside, up to the name beside the target
    std::vector<TMovedAside> MovedAside;
    int Mark = -1;
    bool Renamed = false;
};

// Removes the temporary files beside Real that killed writers left: the names older versions of the
// program used, and every name of its own making (Real's name, cut short where need be, ".part-" and
// a suffix of its own) that no live writer marks. What such a writer moved aside (that name with
// "-wal", "-shm" or "-journal") goes back beside Real while its file is still there, since Real was
// not replaced; it is removed once that file took Real's place. A file of any other name is left
// alone.
void RemoveLeftoverParts(const std::string& Real);
