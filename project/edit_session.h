#pragma once
// What the open project's edits changed since it was last saved, kept by SQLite's session extension
// beside the working copy's edit transaction. Save writes exactly these changes into the file, so a
// save costs what changed and leaves every row nobody edited as it was, byte for byte.
#include "project/database.h"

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

private:
    sqlite3_session* Session = nullptr;
};

// Writes Changeset into the database Target inside its open transaction. Every change must find the
// row as the changeset expects it: any difference means Target is not the file the changes were
// made on, and throws EDatabaseError with Target left for the caller to roll back.
void ApplyChangeset(TDatabase& Target, const TBytes& Changeset);
