#pragma once
// A stored value's bytes read only up to a bound: a file may hold a blob of any length, and one
// longer than any reader takes is told by its length without its bytes being read.
#include "records/kddata_codec.h"

#include <cstdint>

struct TBoundedBytes {
    std::uint64_t Length = 0;  // of the whole value
    TBytes Bytes;              // the value when Length is within the bound; empty otherwise
};
