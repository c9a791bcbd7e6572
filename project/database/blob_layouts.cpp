#include "project/database/blob_layouts.h"

#include "records/date_time.h"

namespace {

TBlobRead Damaged(std::string What)
{
    return TBlobRead{std::move(What)};
}

// The blob's length against the one its layout gives; whole when equal.
TBlobRead CheckLength(const TBytes& Blob, std::size_t Expected)
{
    if (Blob.empty())
        return Damaged("It holds no data.");
    if (Blob.size() != Expected)
        return Damaged("Its data are " + std::to_string(Blob.size()) + " bytes long instead of " +
                       std::to_string(Expected) + ".");
    return {};
}

TByteView Part(const TBytes& Blob, std::size_t Offset, std::size_t Size)
{
    return TByteView(Blob.data() + Offset, Size);
}

}  // namespace

TBytes MatrixBlob(const TRecorderSetup& Setup, const TMatrixData& Matrix, TMatrixLayout Layout)
{
    TBytes bytes;
    bytes.reserve(RecorderSetupSize + MatrixDataSize(Layout));
    EncodeSetup(Setup, bytes);
    EncodeMatrix(Matrix, Layout, bytes);
    return bytes;
}

TBytes TimeHistBlob(const TRecorderSetup& Setup, const TTimeHistData& TimeHist)
{
    TBytes bytes;
    bytes.reserve(RecorderSetupSize + TimeHistDataSize);
    EncodeSetup(Setup, bytes);
    EncodeTimeHist(TimeHist, bytes);
    return bytes;
}

TBytes SlowTimeHistBlob(const TRecorderSetup& Setup, const TSlowTimeHists& Entries)
{
    TBytes bytes;
    bytes.reserve(RecorderSetupSize + 4 + SlowTimeHistSize * Entries.size());
    EncodeSetup(Setup, bytes);
    const auto count = static_cast<std::uint32_t>(static_cast<std::int32_t>(Entries.size()));
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(count >> shift));
    for (const TSlowTimeHist& entry : Entries)
        EncodeSlowTimeHist(entry, bytes);
    return bytes;
}

TBlobRead ReadMatrixBlob(const TBytes& Blob, TMatrixLayout Layout, TRecorderSetup& Setup, TMatrixData& Matrix)
{
    TBlobRead read = CheckLength(Blob, RecorderSetupSize + MatrixDataSize(Layout));
    if (!read.Whole())
        return read;
    TMatrixData matrix = DecodeMatrix(Part(Blob, RecorderSetupSize, MatrixDataSize(Layout)), Layout);
    // The period is what the matrix is found and printed by: without one it is not a measurement. The
    // old-file import refuses such dates at their line (TOldDataReader::ReadDate).
    if (!IsCalendarDate(matrix.FirstMeas) || !IsCalendarDate(matrix.LastMeas))
        return Damaged("Its measuring period has no calendar dates.");
    Setup = DecodeSetup(Part(Blob, 0, RecorderSetupSize));
    Matrix = std::move(matrix);
    return read;
}

TBlobRead ReadTimeHistBlob(const TBytes& Blob, TRecorderSetup& Setup, TTimeHistData& TimeHist)
{
    TBlobRead read = CheckLength(Blob, RecorderSetupSize + TimeHistDataSize);
    if (read.Whole()) {
        Setup = DecodeSetup(Part(Blob, 0, RecorderSetupSize));
        TimeHist = DecodeTimeHist(Part(Blob, RecorderSetupSize, TimeHistDataSize));
    }
    return read;
}

TBlobRead ReadSlowTimeHistBlob(const TBytes& Blob, TRecorderSetup& Setup, TSlowTimeHists& Entries)
{
    constexpr std::size_t entriesAt = RecorderSetupSize + 4;
    if (Blob.size() < entriesAt)
        return CheckLength(Blob, entriesAt);
    std::uint32_t raw = 0;
    for (int i = 3; i >= 0; --i)
        raw = (raw << 8) | Blob[RecorderSetupSize + static_cast<std::size_t>(i)];
    const std::int64_t count = static_cast<std::int32_t>(raw);
    // A recorder never holds more entries than its ring, so a larger count is damage, not data.
    if (count < 0 || count > MaxSlowTimeHists)
        return Damaged("It counts " + std::to_string(count) + " entries; a recorder holds 0 to " +
                       std::to_string(MaxSlowTimeHists) + ".");
    const std::size_t expected = entriesAt + SlowTimeHistSize * static_cast<std::size_t>(count);
    if (Blob.size() != expected)
        return Damaged("It counts " + std::to_string(count) + " entries, which take " + std::to_string(expected) +
                       " bytes, but its data are " + std::to_string(Blob.size()) + " bytes long.");
    Setup = DecodeSetup(Part(Blob, 0, RecorderSetupSize));
    Entries.assign(static_cast<std::size_t>(count), TSlowTimeHist{});
    for (std::size_t i = 0; i < Entries.size(); ++i)
        Entries[i] = DecodeSlowTimeHist(Part(Blob, entriesAt + i * SlowTimeHistSize, SlowTimeHistSize));
    return {};
}

std::string DamagedMeasurementText(const TBlobRead& Read)
{
    return "The measurement is damaged.\r" + Read.Damage;
}
