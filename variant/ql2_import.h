#pragma once
// The second program's import of the older program's matrix text file: a simpler layout with one
// count line per matrix cell and no skipped blocks.
#include "records/kddata.h"
#include "variant/variant.h"

#include <string>
#include <string_view>

// Same contract as ImportOldDataFile: std::runtime_error with file name and line on any failure,
// and neither record changed then. The counts are stored, not added.
void ImportOldDataFileQL2(const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix);
void ImportOldDataTextQL2(std::string_view Text, const std::string& SourceName, TRecorderSetup& Setup,
                          TMatrixData& Matrix);

// The import of the given program.
void ImportOldDataFileOf(const TVariant& Variant, const std::string& FileName, TRecorderSetup& Setup,
                         TMatrixData& Matrix);
