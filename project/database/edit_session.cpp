/*
 * Records every change made to a connection's main database through SQLite's session extension,
 * and turns those changes into owned byte buffers that can be inverted or applied to another
 * connection. The constructor creates and attaches the session, and the destructor deletes it.
 * Changeset and InvertChangeset copy SQLite-allocated output through TakeChangeset. ApplyChangeset
 * writes a buffer into a target inside the caller's transaction and stops at the first conflict.
 * Pause switches recording off and on without dropping what was already recorded.
 */
#include "project/database/edit_session.h"

#define SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

TEditSession::TEditSession(TDatabase& Database)
{
    if (sqlite3session_create(Database.Handle(), "main", &Session) != SQLITE_OK)
        throw EDatabaseError(std::string("Cannot record the changes: ") + sqlite3_errmsg(Database.Handle()));
    // A null table name attaches every table. If attaching fails, the session made above is
    // deleted here, because the destructor never runs for a constructor that throws.
    if (sqlite3session_attach(Session, nullptr) != SQLITE_OK) {
        sqlite3session_delete(Session);
        throw EDatabaseError(std::string("Cannot record the changes: ") + sqlite3_errmsg(Database.Handle()));
    }
}

TEditSession::~TEditSession()
{
    sqlite3session_delete(Session);
}

namespace {

// The bytes SQLite made for a call that returned Result, taken over and freed; What names the call
// in its error.
TBytes TakeChangeset(int Result, int Size, void* Data, const char* What)
{
    // The buffer is freed on the failure path too, so no path leaks it. The message comes from the
    // result code alone.
    if (Result != SQLITE_OK) {
        sqlite3_free(Data);
        throw EDatabaseError(std::string(What) + sqlite3_errstr(Result));
    }
    // The bytes are copied into an owned TBytes before SQLite's buffer is freed, so callers never
    // hold memory that needs sqlite3_free.
    const auto* bytes = static_cast<const std::uint8_t*>(Data);
    TBytes changes(bytes, bytes + Size);
    sqlite3_free(Data);
    return changes;
}

}  // namespace

TBytes TEditSession::Changeset() const
{
    int size = 0;
    void* data = nullptr;
    const int rc = sqlite3session_changeset(Session, &size, &data);
    return TakeChangeset(rc, size, data, "Cannot collect the changes: ");
}

TBytes InvertChangeset(const TBytes& Changeset)
{
    // An empty changeset is answered with an empty one and never passed to SQLite.
    if (Changeset.empty())
        return {};
    int size = 0;
    void* data = nullptr;
    const int rc = sqlite3changeset_invert(static_cast<int>(Changeset.size()), Changeset.data(), &size, &data);
    return TakeChangeset(rc, size, data, "Cannot take the changes back: ");
}

bool TEditSession::IsEmpty() const
{
    return sqlite3session_isempty(Session) != 0;
}

void TEditSession::Pause(bool Paused)
{
    // sqlite3session_enable takes 1 to record and 0 to stop, so Pause(true) passes 0.
    sqlite3session_enable(Session, Paused ? 0 : 1);
}

namespace {

struct TConflicts {
    int Count = 0;
    std::string FirstTable;
};

int StopAtConflict(void* Context, int, sqlite3_changeset_iter* Change)
{
    auto* conflicts = static_cast<TConflicts*>(Context);
    // Count grows on every conflict, but only the first conflict's table name is kept for the
    // message.
    if (conflicts->Count++ == 0) {
        const char* table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        if (sqlite3changeset_op(Change, &table, &columns, &op, &indirect) == SQLITE_OK && table)
            conflicts->FirstTable = table;
    }
    // Abort ends the apply at this first conflict. With the no-savepoint flag, the changes already
    // written stay in Target's open transaction for the caller to roll back.
    return SQLITE_CHANGESET_ABORT;
}

}  // namespace

void ApplyChangeset(TDatabase& Target, const TBytes& Changeset)
{
    if (Changeset.empty())
        return;
    TConflicts conflicts;
    // SAVEPOINT_NONE: the caller's transaction is the one that commits or rolls back.
    const int rc = sqlite3changeset_apply_v2(Target.Handle(), static_cast<int>(Changeset.size()),
                                             const_cast<std::uint8_t*>(Changeset.data()), nullptr, &StopAtConflict,
                                             &conflicts, nullptr, nullptr, SQLITE_CHANGESETAPPLY_NOSAVEPOINT);
    // Conflicts are checked before rc, because an aborted apply also returns a non-OK code and the
    // conflict message is the more telling one.
    if (conflicts.Count > 0)
        throw EChangesetConflict("The file's table " + conflicts.FirstTable +
                             " does not hold what the open project was read from");
    // The connection's own message is reset by the time the apply returns: the code tells.
    if (rc != SQLITE_OK)
        throw EDatabaseError("Cannot write the changes: " + Target.ErrorText(rc), rc);
}
