#pragma once
// What the open project's edits changed since it was last saved, kept by SQLite's session extension.
// The working copy commits every edit at once, so it is whole at every moment; the session alone
// holds what changed since the save. Save writes exactly these changes into the file, so a save
// costs what changed and leaves every row nobody edited as it was, byte for byte.
#include "project/database/database.h"

struct sqlite3_session;

class TEditSession {
public:
    // Starts recording every table of Database that has a primary key.
    explicit TEditSession(TDatabase& Database);
    ~TEditSession();
    TEditSession(const TEditSession&) = delete;
    TEditSession& operator=(const TEditSession&) = delete;

    // The changes recorded so far, as a changeset: rows inserted, deleted, and the edited fields of
    // updated rows. Throws EDatabaseError.
    TBytes Changeset() const;
    // True while no change has been recorded.
    bool IsEmpty() const;
    // While paused, changes are not recorded.
    void Pause(bool Paused);

private:
    sqlite3_session* Session = nullptr;
};

// Changeset turned round: applied to the database it was recorded on, it takes the changes back.
TBytes InvertChangeset(const TBytes& Changeset);

// Target does not hold the rows the changes were recorded on.
class EChangesetConflict : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Writes Changeset into the database Target inside its open transaction. Every change must find the
// row as the changeset expects it: any difference means Target is not the file the changes were
// made on, and throws EChangesetConflict with Target left for the caller to roll back.
void ApplyChangeset(TDatabase& Target, const TBytes& Changeset);
