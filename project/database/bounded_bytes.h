#pragma once
// A stored value's bytes read only up to a bound: a file may hold a blob of any length, and one
// longer than any reader takes is told by its length without its bytes being read.
#include "project/database/database.h"
#include "records/kddata_codec.h"

#include <cstdint>
#include <string>

struct TBoundedBytes {
    std::uint64_t Length = 0;  // of the whole value
    TBytes Bytes;              // the value when Length is within the bound; empty otherwise
};

// The value of Column in the row of Table whose ID is Id. Text counts by its bytes as a blob does: SQLite's
// length() of a text stops at its first zero byte, which would let any length through. Empty or a
// number: no bytes.
TBoundedBytes ReadStoredBytesUpTo(TDatabase& Database, const std::string& Table, const std::string& Column,
                                  std::int64_t Id, std::uint64_t Longest);
