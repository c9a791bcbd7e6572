/*
 * Builds and checks the DATA blobs of stored measurements. Each blob is the encoded recorder
 * setup, followed by one of three things: a matrix, a time history, or a 4-byte little-endian
 * entry count with that many slow time-history entries. The writers append the encoders' output
 * into one byte vector. The readers first check the stored length against the layout, using a
 * length the bounded read reports even when it fetched no bytes. They then decode, and write into
 * the caller's records only after those checks pass. Damage is returned as TBlobRead text rather
 * than thrown.
 */
#include "project/database/blob_layouts.h"

#include "records/date_time.h"

#include <stdexcept>

namespace {

// Whole() tests Damage for emptiness, so a damaged read must carry a non-empty text; each caller
// passes a sentence.
TBlobRead Damaged(std::string What)
{
    return TBlobRead{std::move(What)};
}

// A wind/temperature history's entries follow the setup record and their count.
constexpr std::size_t SlowEntriesAt = RecorderSetupSize + 4;

// The blob's length against the one its layout gives; whole when equal.
TBlobRead CheckLength(std::uint64_t Length, std::size_t Expected)
{
    // Zero is tested first so that an empty blob gets its own message rather than "0 bytes long
    // instead of N".
    if (Length == 0)
        return Damaged("It holds no data.");
    if (Length != Expected)
        return Damaged("Its data are " + std::to_string(Length) + " bytes long instead of " +
                       std::to_string(Expected) + ".");
    return {};
}

// The bytes of a blob whose length its reader has found possible: read with a lower bound, they are
// missing, which is the caller's fault, not the file's.
const TBytes& BytesOf(const TBoundedBytes& Blob)
{
    if (Blob.Bytes.size() != Blob.Length)
        throw std::logic_error("a measurement's blob was read with too low a bound");
    return Blob.Bytes;
}

TByteView Part(const TBytes& Blob, std::size_t Offset, std::size_t Size)
{
    // No bounds check: callers pass only ranges inside a length already verified. The matrix part,
    // for example, starts at RecorderSetupSize and ends exactly at LongestMatrixBlob(Layout).
    return TByteView(Blob.data() + Offset, Size);
}

}  // namespace

TBytes MatrixBlob(const TRecorderSetup& Setup, const TMatrixData& Matrix, TMatrixLayout Layout)
{
    TBytes bytes;
    // The exact final size is reserved. Setup is encoded first because each reader decodes it from
    // offset 0.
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
    // The count is written as 32 bits, low byte first, so 3 entries give the bytes 03 00 00 00.
    // ReadSlowTimeHistBlob reassembles it in the same order.
    const auto count = static_cast<std::uint32_t>(static_cast<std::int32_t>(Entries.size()));
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(count >> shift));
    for (const TSlowTimeHist& entry : Entries)
        EncodeSlowTimeHist(entry, bytes);
    return bytes;
}

std::size_t LongestMatrixBlob(TMatrixLayout Layout)
{
    // Matrix and time-history blobs have one fixed length per layout, so their longest is also
    // their only whole length.
    return RecorderSetupSize + MatrixDataSize(Layout);
}

std::size_t LongestTimeHistBlob()
{
    return RecorderSetupSize + TimeHistDataSize;
}

std::size_t LongestSlowTimeHistBlob()
{
    // A slow history's longest is a full ring of MaxSlowTimeHists entries after the setup and
    // count.
    return SlowEntriesAt + SlowTimeHistSize * MaxSlowTimeHists;
}

TBlobRead ReadMatrixBlob(const TBoundedBytes& Stored, TMatrixLayout Layout, TRecorderSetup& Setup, TMatrixData& Matrix)
{
    TBlobRead read = CheckLength(Stored.Length, LongestMatrixBlob(Layout));
    if (!read.Whole())
        return read;
    const TBytes& Blob = BytesOf(Stored);
    // The matrix is decoded into a local so that a blob refused for its dates leaves both Setup
    // and Matrix as passed. Setup is decoded only once nothing can refuse.
    TMatrixData matrix = DecodeMatrix(Part(Blob, RecorderSetupSize, MatrixDataSize(Layout)), Layout);
    // The period is what the matrix is found and printed by: without one it is not a measurement. The
    // old-file import refuses such dates at their line (TOldDataReader::ReadDate).
    if (!IsCalendarDate(matrix.FirstMeas) || !IsCalendarDate(matrix.LastMeas))
        return Damaged("Its measuring period has no calendar dates.");
    Setup = DecodeSetup(Part(Blob, 0, RecorderSetupSize));
    Matrix = std::move(matrix);
    return read;
}

TBlobRead ReadTimeHistBlob(const TBoundedBytes& Stored, TRecorderSetup& Setup, TTimeHistData& TimeHist)
{
    TBlobRead read = CheckLength(Stored.Length, LongestTimeHistBlob());
    // Same order as the matrix reader, with the length as the only check.
    if (read.Whole()) {
        const TBytes& Blob = BytesOf(Stored);
        Setup = DecodeSetup(Part(Blob, 0, RecorderSetupSize));
        TimeHist = DecodeTimeHist(Part(Blob, RecorderSetupSize, TimeHistDataSize));
    }
    return read;
}

TBlobRead ReadSlowTimeHistBlob(const TBoundedBytes& Stored, TRecorderSetup& Setup, TSlowTimeHists& Entries)
{
    // Shorter than the setup plus count: a zero length is reported as empty, any other as its
    // length against SlowEntriesAt.
    if (Stored.Length < SlowEntriesAt)
        return CheckLength(Stored.Length, SlowEntriesAt);
    // Longer than a full ring: the bytes were not read, and the length alone tells the damage.
    if (Stored.Length > LongestSlowTimeHistBlob())
        return Damaged("Its data are " + std::to_string(Stored.Length) + " bytes long; a recorder's " +
                       std::to_string(MaxSlowTimeHists) + " entries take at most " +
                       std::to_string(LongestSlowTimeHistBlob()) + ".");
    const TBytes& Blob = BytesOf(Stored);
    std::uint32_t raw = 0;
    // Little-endian: the byte at offset 3 is shifted in first and ends up highest. Bytes 02 00 00
    // 00 give 2.
    for (int i = 3; i >= 0; --i)
        raw = (raw << 8) | Blob[RecorderSetupSize + static_cast<std::size_t>(i)];
    // Read as signed, so a raw count with its top bit set becomes negative and is refused below.
    const std::int64_t count = static_cast<std::int32_t>(raw);
    // A recorder never holds more entries than its ring, so a larger count is damage, not data.
    if (count < 0 || count > MaxSlowTimeHists)
        return Damaged("It counts " + std::to_string(count) + " entries; a recorder holds 0 to " +
                       std::to_string(MaxSlowTimeHists) + ".");
    // The length must match the count exactly. Two entries need SlowEntriesAt + 2 *
    // SlowTimeHistSize bytes, and any other length is damage.
    const std::size_t expected = SlowEntriesAt + SlowTimeHistSize * static_cast<std::size_t>(count);
    if (Blob.size() != expected)
        return Damaged("It counts " + std::to_string(count) + " entries, which take " + std::to_string(expected) +
                       " bytes, but its data are " + std::to_string(Blob.size()) + " bytes long.");
    Setup = DecodeSetup(Part(Blob, 0, RecorderSetupSize));
    Entries.assign(static_cast<std::size_t>(count), TSlowTimeHist{});
    for (std::size_t i = 0; i < Entries.size(); ++i)
        Entries[i] = DecodeSlowTimeHist(Part(Blob, SlowEntriesAt + i * SlowTimeHistSize, SlowTimeHistSize));
    return {};
}

std::string DamagedMeasurementText(const TBlobRead& Read)
{
    // The damage text follows the heading after a carriage return.
    return "The measurement is damaged.\r" + Read.Damage;
}
