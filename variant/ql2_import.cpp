/*
 * Reads the QL2 text layout with the shared old-file helpers: class limits, then timing, then one
 * count per cell row by row, then the closing lines. ImportOldDataFileOf picks this reader or the
 * first program's reader according to the variant.
 */
#include "variant/ql2_import.h"

#include "records/import_old_file.h"
#include "records/old_data_reader.h"

#include <cstdint>

void ImportOldDataTextQL2(std::string_view Text, const std::string& SourceName, TRecorderSetup& Setup,
                          TMatrixData& Matrix)
{
    // Filled in copies and handed over only when the whole file was read.
    TRecorderSetup setup = Setup;
    TMatrixData matrix = Matrix;
    TOldDataReader reader(Text, SourceName);

    // The count loops use NAmpli and NFreq as read here, so the classes must be read before the
    // counts.
    ReadOldFileClasses(reader, setup);
    ReadOldFileTiming(reader, setup);
    for (int r = 0; r < setup.NAmpli; ++r)
        for (int c = 0; c < setup.NFreq; ++c)
            matrix.Counts[r][c] = std::uint32_t(reader.ReadWholeNumber("count", 0, MaxOldFileCount));
    ReadOldFileClosing(reader, matrix);

    // Reached only when no read threw; an exception leaves Setup and Matrix as the caller passed
    // them.
    Setup = setup;
    Matrix = matrix;
}

void ImportOldDataFileQL2(const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ImportOldDataTextQL2(ReadOldDataFileText(FileName), FileName, Setup, Matrix);
}

void ImportOldDataFileOf(const TVariant& Variant, const std::string& FileName, TRecorderSetup& Setup,
                         TMatrixData& Matrix)
{
    if (Variant.IsQL2())
        ImportOldDataFileQL2(FileName, Setup, Matrix);
    else
        ImportOldDataFile(FileName, Setup, Matrix);
}
