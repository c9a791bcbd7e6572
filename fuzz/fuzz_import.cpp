// Feeds arbitrary bytes to both old-file importers: they must either fill the records or raise
// std::runtime_error, and leave the records untouched on failure. What they fill is stored as the
// program stores it and must read back whole.
#include "project/database/blob_layouts.h"
#include "records/import_old_file.h"
#include "variant/ql2_import.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    for (int program = 0; program < 2; ++program) {
        TRecorderSetup setup;
        TMatrixData matrix;
        try {
            if (program == 0)
                ImportOldDataText(text, "fuzz", setup, matrix);
            else
                ImportOldDataTextQL2(text, "fuzz", setup, matrix);
            if (setup.NAmpli > MaxAmpliClasses || setup.NFreq > MaxFreqClasses)
                std::abort();
        } catch (const std::runtime_error&) {
            if (!(setup == TRecorderSetup{}) || !(matrix == TMatrixData{}))
                std::abort();
            continue;
        }
        const TMatrixLayout layout = program == 0 ? TMatrixLayout::Standard : TMatrixLayout::Bundle;
        TRecorderSetup readSetup;
        TMatrixData readMatrix;
        TBytes blob = MatrixBlob(setup, matrix, layout);
        const TBoundedBytes stored{blob.size(), std::move(blob)};
        if (!ReadMatrixBlob(stored, layout, readSetup, readMatrix).Whole() ||
            !(readSetup == setup) || !(readMatrix == matrix))
            std::abort();
    }
    return 0;
}
