#pragma once
// The stored and wire byte layouts of the records: little-endian, packed, one codec per layout.
// A record decoded and encoded again gives back the same bytes.
#include "records/kddata.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::size_t RecorderSetupSize = 742;
constexpr std::size_t MatrixDataSizeStandard = 13050;
constexpr std::size_t MatrixDataSizeBundle = 17186;
constexpr std::size_t TimeHistDataSize = 3341;
constexpr std::size_t SlowTimeHistSize = 12;
constexpr std::size_t TimeHistStatSize = 15;

// Standard: ORMALIX's 13,050 bytes. Bundle: ORMALIX_QL2's 17,186 bytes with the subspan matrix and
// the bundle parameters.
enum class TMatrixLayout { Standard, Bundle };
constexpr std::size_t MatrixDataSize(TMatrixLayout Layout)
{
    return Layout == TMatrixLayout::Standard ? MatrixDataSizeStandard : MatrixDataSizeBundle;
}

using TBytes = std::vector<std::uint8_t>;
using TByteView = std::span<const std::uint8_t>;

// Encoders append exactly the record's size; decoders require at least that many bytes
// (std::invalid_argument otherwise) and read nothing beyond it.
void EncodeSetup(const TRecorderSetup& Setup, TBytes& Out);
TRecorderSetup DecodeSetup(TByteView Bytes);
void EncodeMatrix(const TMatrixData& Matrix, TMatrixLayout Layout, TBytes& Out);
TMatrixData DecodeMatrix(TByteView Bytes, TMatrixLayout Layout);
void EncodeTimeHist(const TTimeHistData& TimeHist, TBytes& Out);
TTimeHistData DecodeTimeHist(TByteView Bytes);
void EncodeSlowTimeHist(const TSlowTimeHist& Entry, TBytes& Out);
TSlowTimeHist DecodeSlowTimeHist(TByteView Bytes);
void EncodeTimeHistStat(const TTimeHistStat& Entry, TBytes& Out);
TTimeHistStat DecodeTimeHistStat(TByteView Bytes);

// Field offsets for the tests and for code that must patch one field in stored bytes.
struct TFieldOffset {
    const char* Name;
    std::size_t Offset;
    std::size_t Width;
};
std::span<const TFieldOffset> SetupFieldOffsets();
std::span<const TFieldOffset> MatrixFieldOffsets(TMatrixLayout Layout);
std::span<const TFieldOffset> TimeHistFieldOffsets();
std::span<const TFieldOffset> SlowTimeHistFieldOffsets();
std::span<const TFieldOffset> TimeHistStatFieldOffsets();
