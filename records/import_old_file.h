#pragma once
// Import of one matrix from the older evaluation program's text data file (recorder model "KD200").
#include "records/kddata.h"

#include <string>
#include <string_view>

// Reads the file into Setup and Matrix; the counts are added to the cells Matrix already holds (the
// caller clears both records first). A file that cannot be read, ends early, holds a bad number or
// a value that does not fit its field raises std::runtime_error with the file name and line, and
// leaves both records untouched.
void ImportOldDataFile(const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix);

// The same from text already in memory; SourceName appears in the error messages.
void ImportOldDataText(std::string_view Text, const std::string& SourceName, TRecorderSetup& Setup,
                       TMatrixData& Matrix);
