#pragma once
#include <cstdint>

// The ID of a stored row. SQLite gives 64-bit row IDs, and a project copied in from elsewhere may use
// any of them, so an ID is never narrowed on its way to a window or a report.
using TRowId = std::int64_t;
