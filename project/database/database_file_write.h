#pragma once
// Writing a project into the file the user keeps. A new file (a new project, "Save as") is written
// whole beside its target and renamed over it, so the path holds either its old content or the
// complete new one. Save writes only the session's changes into the file itself, in one SQLite
// transaction, so links, owner, group and mode stay and rows nobody edited are not touched. No
// descriptor of the file is kept between saves: its medium can be ejected.
#include "project/database/database.h"

#include <chrono>
#include <string>
#include <utility>

// Writes Source as its last commit left it into a new file beside Target, with a save stamp of its
// own, flushes it to the disk and renames it over Target in one step, once nothing left beside Target
// (a journal, a write-ahead log, its shared memory) can come between the new file and its readers.
// Needs nothing but Source: the file Source was read from may be gone. Version becomes the new file's
// content version once it is in place. On failure nothing of this write is left beside Target, and
// EDatabaseError names Target and says what went wrong: EFileInUse when another program has Target
// open, or opened it while the new file took its place (then the new file is there, but its readers
// may see another program's log or file instead); ELeftoverInTheWay when a file beside Target cannot
// be removed; EWriteNotConfirmed when only the folder's flush failed. A log or hot journal beside
// Target is played into it first, as any reader would; what is left beside it is moved aside until
// the new file is in place, and put back when it is not: Target reads as before after any other
// failure, and after a stop at any moment.
void WriteDatabaseCopy(TDatabase& Source, const std::string& Target, std::string& Version);

// A file beside the target (a journal, a log, its shared memory, or a folder of that name) that cannot
// be removed: a reader of the new file would read it together with it.
class ELeftoverInTheWay : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The file no longer holds what this session read or last wrote.
class EFileChangedMeanwhile : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Another program holds the file locked (or open, for a file with a write-ahead log) past the wait.
class EFileInUse : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The file is no longer where it was opened: moved, renamed, deleted, or its medium removed.
class EFileGone : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A save that failed half way whose file could not be set back at once: the journal beside it holds
// the way back to the project as last saved (SQLite takes it at the file's next opening for writing)
// and must stay with the file.
class EJournalLeft : public EDatabaseError {
public:
    EJournalLeft(const std::string& Message, int Code, std::string Journal)
        : EDatabaseError(Message, Code), JournalName(std::move(Journal))
    {
    }
    const std::string& Journal() const { return JournalName; }

private:
    std::string JournalName;
};

// Writes Changes (a changeset of Working's edits) and Working's AUTOINCREMENT counters into the
// project file File in one transaction that SQLite's journal makes all or nothing, synced with its
// folder. Version is File's content version as this session knows it: a file that holds anything
// else throws EFileChangedMeanwhile and is left alone. Version follows every change of the file's
// content made here, whether or not the save then succeeds. Other failures throw EFileInUse,
// EFileGone or EDatabaseError with the file as it was (a journal that a failed write left is played
// back before), EJournalLeft when that playback failed too, or EWriteNotConfirmed when the file took
// the changes but the disk did not confirm them.
// LockWait is how long another program's lock on the file is waited out.
void SaveChangesInto(const std::string& File, std::string& Version, const TBytes& Changes, TDatabase& Working,
                     std::chrono::milliseconds LockWait = std::chrono::seconds(2));

// Why File cannot be written (a read-only file, folder or medium); empty when it can.
std::string WhyNotWritable(const std::string& File);

// What tells one content of a database file from another: SQLite's change counter, page count and
// schema cookie in its header, and the save stamp each save writes there, so that two copies of one
// project saved as often are still told apart. A file in write-ahead-log mode adds its log's header
// and a digest of its pages, since another program's commit and checkpoint leave the header as it
// was. Read through the connection, inside its transaction when one is open. Time stamps do not
// count: copying or touching a file keeps its version. Throws EDatabaseError.
std::string ContentVersion(TDatabase& File);
std::string ContentVersion(const std::string& File);
