#pragma once
// The working copy: the open project as the session edits it, a SQLite file of the program's own in
// the user's cache folder ($XDG_CACHE_HOME/ORMALIX, or ~/.cache/ORMALIX). The disk, not memory,
// bounds a project's size, and the user's file (perhaps on a stick) is read once, at open. Each
// working copy is locked by its program while in use and removed when the project is closed; those
// of a program that was killed are removed by the next one.
#include "project/database/database.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The folder working copies are made in; it is not made here.
std::string WorkingCopyFolder();

// No working copy could be made: the message names the folder, and where it has no room for one, the
// room needed.
class EWorkingCopyNotMade : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The working copy, made whole, could not be opened or read (Error): said with its folder, since the
// user's file is not at fault.
EWorkingCopyNotMade WorkingCopyUnusable(const EDatabaseError& Error);

// Copies the database that Disk has open (FileDescriptor is a descriptor of that file, opened before
// Disk and closed after it, so that no lock of Disk's is dropped) into a new working copy and opens
// it. Disk's read lock must be held, so that the copy is exactly the content read. A file in
// write-ahead-log mode is copied through SQLite with its log, and the copy keeps a rollback journal.
// The working copy goes when the last owner of the connection lets it go. Throws EDatabaseError,
// EWorkingCopyNotMade when the cache folder takes no working copy.
std::shared_ptr<TDatabase> MakeWorkingCopy(TDatabase& Disk, int FileDescriptor);

// A new, empty working copy, for a project made from nothing. Throws EDatabaseError,
// EWorkingCopyNotMade when the cache folder takes no working copy.
std::shared_ptr<TDatabase> MakeEmptyWorkingCopy();

// Removes the working copies that no running program holds: those of a program that was killed.
void RemoveLeftoverWorkingCopies();

// Hands Source's database, as its last commit left it, to Take in pieces of a few megabytes, from
// its start on (Size bytes at offset At of the file each). Throws EDatabaseError.
void ReadDatabaseInPieces(TDatabase& Source,
                          const std::function<void(const unsigned char* Data, std::int64_t Size, std::int64_t At)>& Take);
