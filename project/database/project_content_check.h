#pragma once
// What a project file must hold before it is opened, beyond its tables: the project row, every row
// under a row it belongs to, and IDs the program can address. A file that fails would show less than
// it holds, or take edits that could not be saved.
#include "project/database/database.h"
#include "variant/variant.h"

#include <string>

// Why the project in Database cannot be worked on, or empty when it can. Throws EDatabaseError.
std::string WhyContentUnusable(TDatabase& Database, const TVariant& Variant);
