#pragma once
#include <cstdint>

// The ID of a stored row. SQLite gives 64-bit row IDs, and a project copied in from elsewhere may use
// any of them, so an ID is never narrowed on its way to a window or a report.
using TRowId = std::int64_t;

// IDs travel to reports and the recorder link as 32-bit unsigned numbers: a project keeps its IDs
// from 1 up to here.
constexpr TRowId FirstRowId = 1;
constexpr TRowId LastRowId = 4294967295LL;
