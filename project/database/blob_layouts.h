#pragma once
// The byte layouts of the stored measurements' DATA blobs (setup record, then the measurement's
// records; the wind/temperature history with its entry count) and their checked readers.
#include "project/database/bounded_bytes.h"
#include "records/kddata.h"
#include "records/kddata_codec.h"

#include <stdexcept>
#include <string>

// How a stored measurement's DATA blob was read: whole, or damaged (shorter or longer than its
// layout, or a count that disagrees with its length). A damaged blob fills none of the records, so
// nothing partial can pass for a whole measurement; Damage says in words what is wrong.
struct [[nodiscard]] TBlobRead {
    std::string Damage;  // empty when whole
    bool Whole() const { return Damage.empty(); }
};

// Thrown where a stored measurement is needed whole and is damaged; what() is the Damage text.
class EDamagedMeasurement : public std::runtime_error {
public:
    explicit EDamagedMeasurement(const TBlobRead& Read) : std::runtime_error(Read.Damage) {}
};

// The blob of each kind, as the writers store it.
TBytes MatrixBlob(const TRecorderSetup& Setup, const TMatrixData& Matrix, TMatrixLayout Layout);
TBytes TimeHistBlob(const TRecorderSetup& Setup, const TTimeHistData& TimeHist);
TBytes SlowTimeHistBlob(const TRecorderSetup& Setup, const TSlowTimeHists& Entries);
// The longest blob each reader below can take whole: the bound to read a stored blob with. A longer
// one is damaged by its length alone, which the reader tells without its bytes.
std::size_t LongestMatrixBlob(TMatrixLayout Layout);
std::size_t LongestTimeHistBlob();
std::size_t LongestSlowTimeHistBlob();
// Checked readers: a blob of exactly its layout's length fills the records; any other leaves them as
// passed and says what is wrong. The blob's bytes are read up to the longest length above.
TBlobRead ReadMatrixBlob(const TBoundedBytes& Blob, TMatrixLayout Layout, TRecorderSetup& Setup, TMatrixData& Matrix);
TBlobRead ReadTimeHistBlob(const TBoundedBytes& Blob, TRecorderSetup& Setup, TTimeHistData& TimeHist);
TBlobRead ReadSlowTimeHistBlob(const TBoundedBytes& Blob, TRecorderSetup& Setup, TSlowTimeHists& Entries);

// "The measurement is damaged" with what is wrong, as the windows and reports say it.
std::string DamagedMeasurementText(const TBlobRead& Read);
