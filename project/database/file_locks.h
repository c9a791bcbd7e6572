#pragma once
// Whether a program has a database file open through SQLite, told by the locks SQLite's connections
// take on it and on the shared-memory file of its write-ahead log.
#include <string>

// True while a connection (of any process, this one included) is inside a transaction on File, or
// has File open in write-ahead-log mode, which it keeps a lock for as long as it is open. The check
// opens and closes File: a connection of this process to File would lose its locks, so none may be
// open.
bool HeldByAConnection(const std::string& File);

// True while a connection of another open file description holds a lock on the database file open
// as Fd, which may have lost its name since (a connection in write-ahead-log mode holds one for as
// long as it is open).
bool DatabaseLockedThrough(int Fd);
