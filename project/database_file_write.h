#pragma once
// Writing a database file whole: the file at a path is at every moment either its old content or the
// complete new one, never missing or partial, also when the program is killed or the disk fills.
#include "project/database.h"

#include <functional>
#include <string>

// Fill writes the new content into a fresh database beside Target; that file is flushed to the disk
// and renamed over Target in one step. On failure Target is untouched, nothing is left beside it, and
// EDatabaseError says what went wrong.
void WriteDatabaseFile(const std::string& Target, const std::function<void(TDatabase&)>& Fill);

// Why File cannot be written (a read-only file, folder or medium); empty when it can.
std::string WhyNotWritable(const std::string& File);

// What tells one state of a file from another (device, inode, size, modification time); empty when
// the file is not there. A file replaced or written by someone else has a new stamp.
std::string FileStamp(const std::string& File);
