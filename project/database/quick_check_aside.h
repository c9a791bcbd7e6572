#pragma once
// SQLite's quick check of a database file in a thread of its own, on a connection of its own, while
// the caller goes on reading the same file under its read lock: the check sees the bytes the caller
// reads, and opening takes about as long as the longer of the two instead of both.
#include "project/database/database.h"

#include <memory>
#include <string>
#include <thread>

class TQuickCheckAside {
public:
    // Starts checking the file that Disk has open, while Disk holds its read lock. Nothing is started
    // for a small file, for one in write-ahead-log mode (a reader does not keep writers out of
    // its log), nor where no connection or thread can be had.
    explicit TQuickCheckAside(TDatabase& Disk);
    // Stops a check still running; the connection goes while Disk's lock still holds the file.
    ~TQuickCheckAside();
    TQuickCheckAside(const TQuickCheckAside&) = delete;
    TQuickCheckAside& operator=(const TQuickCheckAside&) = delete;

    // Waits for the check: true only when it ran to its end and found nothing. Anything else (a
    // finding, memory refused, no check at all) is for the caller to check its own way, which tells
    // them apart.
    bool FoundNothing();

private:
    std::unique_ptr<TDatabase> Db;
    std::thread Worker;
    std::string Findings;
};
