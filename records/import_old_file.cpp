/*
 * Reads the old program's text file in a fixed order: class bounds, two counts that fix how many
 * lines to skip, timing, the count cells, the trailing blocks that are skipped, and the closing
 * values. All reading works on copies, so an exception leaves the caller's records as they were.
 */
#include "records/import_old_file.h"

#include "records/old_data_reader.h"

#include <cstdint>

void ImportOldDataText(std::string_view Text, const std::string& SourceName, TRecorderSetup& Setup,
                       TMatrixData& Matrix)
{
    // Filled in copies and handed over only when the whole file was read.
    TRecorderSetup setup = Setup;
    TMatrixData matrix = Matrix;
    TOldDataReader reader(Text, SourceName);

    ReadOldFileClasses(reader, setup);

    const std::int64_t partialCounts = reader.ReadWholeNumber("number of partial counts", 0, MaxOldFileParts);
    // The count read determines how many following lines are skipped, plus two more. The same
    // pattern holds for the block length below.
    reader.SkipLines(partialCounts + 2);
    const std::int64_t blockLength = reader.ReadWholeNumber("block length", 0, MaxOldFileParts);
    reader.SkipLines(blockLength + 2);

    ReadOldFileTiming(reader, setup);

    for (int r = 0; r < setup.NAmpli; ++r)
        for (int c = 0; c < setup.NFreq; ++c)
            for (std::int64_t part = 0; part < partialCounts; ++part) {
                // The line is taken before the read, so an overflowing sum is reported at the line
                // that pushed the cell over the limit.
                const std::int64_t line = reader.LineNumber();
                const std::int64_t sum = matrix.Counts[r][c] + reader.ReadIntegerLine("count", 0, MaxOldFileCount);
                if (sum > MaxOldFileCount)
                    reader.Fail(line, "the counts of one matrix cell exceed " + std::to_string(MaxOldFileCount));
                matrix.Counts[r][c] = std::uint32_t(sum);
            }
    // These skips assume trailing blocks sized by the class and part counts read above.
    reader.SkipLines(setup.NAmpli * partialCounts);
    reader.SkipLines(blockLength);
    reader.SkipLines(partialCounts);

    ReadOldFileClosing(reader, matrix);

    Setup = setup;
    Matrix = matrix;
}

void ImportOldDataFile(const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix)
{
    ImportOldDataText(ReadOldDataFileText(FileName), FileName, Setup, Matrix);
}
