#pragma once
// The temporary file a new database file is written into beside its target before it is renamed
// over it. Each writer has its own, under a name no other has, and marks it as being written for as
// long as it holds it, so that a file left by a killed writer is told from another's live one.
#include <cstdint>
#include <memory>
#include <string>

struct sqlite3_file;

class TPartFile {
public:
    // A new file beside Real (the target with its links resolved); Shown is the target's name in
    // messages. Throws EDatabaseError.
    TPartFile(const std::string& Real, const std::string& Shown);
    // Removes the file unless it was renamed over its target.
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
    // Takes the target's place. Throws EDatabaseError.
    void RenameOver(const std::string& Real);

private:
    [[noreturn]] void Fail(int ResultCode, int Error) const;

    std::string Path;
    std::string Shown;
    std::unique_ptr<unsigned char[]> FileStorage;
    sqlite3_file* File = nullptr;
    int Mark = -1;
    bool Renamed = false;
};

// Removes the temporary files beside Real that killed writers left: the names older versions of the
// program used, and every name of its own making (Real's name, cut short where need be, ".part-" and
// a suffix of its own) that no live writer marks. A file of any other name is left alone.
void RemoveLeftoverParts(const std::string& Real);
