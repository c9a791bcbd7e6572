#pragma once
// Writing a project into the file the user keeps. A new file (a new project, "Save as") is written
// whole beside its target and renamed over it, so the path holds either its old content or the
// complete new one. Save writes only the session's changes into the file itself, in one SQLite
// transaction, so links, owner, group and mode stay and rows nobody edited are not touched.
#include "project/database.h"

#include <functional>
#include <memory>
#include <string>

// Fill writes the new content into a fresh database beside Target; that file is flushed to the disk
// and renamed over Target in one step. On failure Target is untouched, nothing is left beside it, and
// EDatabaseError says what went wrong; EWriteNotConfirmed when only the folder's flush failed.
void WriteDatabaseFile(const std::string& Target, const std::function<void(TDatabase&)>& Fill);
// The same with Source's pages as its connection sees them (an open transaction's changes included);
// the pages pass through memory once more.
void WriteDatabaseCopy(TDatabase& Source, const std::string& Target);

// The file no longer holds what this session read or last wrote.
class EFileChangedMeanwhile : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The connection Save writes through, kept from one save to the next so that SQLite's cache of the
// file stays warm; opened afresh when the path names another file than the one it holds open (a
// sync tool's new copy, another project).
class TSaveConnection {
public:
    TDatabase& For(const std::string& File);
    void Close() { Db.reset(); }

private:
    std::unique_ptr<TDatabase> Db;
    std::string Path;
    std::string Identity;  // device and inode of the file opened
};

// Writes Changes (a changeset of Working's edits) and Working's AUTOINCREMENT counters into the
// project file File in one transaction that SQLite's journal makes all or nothing, synced with its
// folder. Version is File's content version as this session knows it: a file that holds anything
// else throws EFileChangedMeanwhile and is left alone. Other failures throw EDatabaseError with the
// file as it was, or EWriteNotConfirmed when the file took the changes but the disk did not confirm
// them. Returns the file's new content version.
std::string SaveChangesInto(TSaveConnection& Connection, const std::string& File, const std::string& Version,
                            const TBytes& Changes, TDatabase& Working);

// The same as WriteDatabaseCopy of Working, page by page in little memory: the project file File as
// last saved (at Version, else EFileChangedMeanwhile and Target untouched) with Changes, the changeset
// of Working's edits since, and Working's AUTOINCREMENT counters.
void WriteChangedCopy(const std::string& File, const std::string& Version, const TBytes& Changes,
                      TDatabase& Working, const std::string& Target);

// Why File cannot be written (a read-only file, folder or medium); empty when it can.
std::string WhyNotWritable(const std::string& File);

// What tells one content of a database file from another: SQLite's change counter, page count and
// schema cookie in its header (and the write-ahead log's header for a file in that mode). Read
// through the connection, inside its transaction when one is open. Time stamps do not count:
// copying or touching a file keeps its version. Throws EDatabaseError.
std::string ContentVersion(TDatabase& File);
std::string ContentVersion(const std::string& File);
