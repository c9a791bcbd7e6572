/*
 * Converts six record types to and from fixed-size little-endian byte blocks and lists where each
 * field sits. Each layout is written once as a template (SetupFields, MatrixStandardFields and so
 * on) that calls a visitor with every field's byte offset, name and reference. The same layout
 * drives three visitors: TEncoder writes the fields into bytes, TDecoder reads them back, and
 * TOffsetCollector records name, offset and width. TFieldTraits gives each field type its width
 * and byte order, nesting through arrays. Because encode, decode and the offset tables share one
 * list of offsets, changing an offset changes all three together.
 */
#include "records/kddata_codec.h"

#include <bit>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// ---- little-endian scalars -------------------------------------------------------------------

template <class T>
constexpr bool IsScalar = std::is_arithmetic_v<T>;

// Maps a type to the unsigned integer of the same size; any size other than 1, 2 or 4 maps to
// uint64_t, and std::bit_cast then refuses to compile unless that size is 8.
template <class T>
using TBitsOf = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                std::conditional_t<sizeof(T) == 2, std::uint16_t,
                std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

// Writes the least significant byte first, whatever the host order; a uint16_t 0x1234 becomes 0x34
// then 0x12, and a double is written as its 64-bit pattern in the same order.
template <class T>
void PutScalar(std::uint8_t* p, T value)
{
    auto bits = std::bit_cast<TBitsOf<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Rebuilds the value by OR-ing each byte in at 8*i bits; the cast is needed because uint8_t and
// uint16_t are promoted to int by the shift.
template <class T>
T GetScalar(const std::uint8_t* p)
{
    TBitsOf<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<TBitsOf<T>>(bits | (static_cast<TBitsOf<T>>(p[i]) << (8 * i)));
    return std::bit_cast<T>(bits);
}

// ---- field kinds: scalars, arrays of fields, short strings ------------------------------------

template <class T>
struct TFieldTraits;  // Width, Put, Get for every field type a record holds

// Covers every arithmetic type, bool and char included; each is stored with exactly its sizeof
// bytes.
template <class T>
    requires IsScalar<T>
struct TFieldTraits<T> {
    static constexpr std::size_t Width = sizeof(T);
    static void Put(std::uint8_t* p, const T& v) { PutScalar(p, v); }
    static void Get(const std::uint8_t* p, T& v) { v = GetScalar<T>(p); }
};

template <class T, std::size_t N>
struct TFieldTraits<std::array<T, N>> {
    // Elements sit back to back with no padding; std::array<double, 4> takes 32 bytes, and arrays
    // of arrays nest the same way.
    static constexpr std::size_t Width = N * TFieldTraits<T>::Width;
    static void Put(std::uint8_t* p, const std::array<T, N>& v)
    {
        for (std::size_t i = 0; i < N; ++i)
            TFieldTraits<T>::Put(p + i * TFieldTraits<T>::Width, v[i]);
    }
    static void Get(const std::uint8_t* p, std::array<T, N>& v)
    {
        for (std::size_t i = 0; i < N; ++i)
            TFieldTraits<T>::Get(p + i * TFieldTraits<T>::Width, v[i]);
    }
};

// The length byte and every character byte are kept as stored, also past the length.
template <std::size_t N>
struct TFieldTraits<TShortString<N>> {
    // One length byte before the N characters, so TShortString<18> takes 19 bytes.
    static constexpr std::size_t Width = N + 1;
    static void Put(std::uint8_t* p, const TShortString<N>& v)
    {
        p[0] = v.Length;
        for (std::size_t i = 0; i < N; ++i)
            p[1 + i] = static_cast<std::uint8_t>(v.Chars[i]);
    }
    static void Get(const std::uint8_t* p, TShortString<N>& v)
    {
        v.Length = p[0];
        for (std::size_t i = 0; i < N; ++i)
            v.Chars[i] = static_cast<char>(p[1 + i]);
    }
};

// ---- the three field walkers -----------------------------------------------------------------

struct TEncoder {
    // Points at the first byte of the record inside the output buffer; offsets from the layout are
    // added to it.
    std::uint8_t* Base;
    template <class T>
    void operator()(std::size_t Offset, const char*, const T& Field) const
    {
        TFieldTraits<T>::Put(Base + Offset, Field);
    }
};

// Only Offset and Field are used; the name is ignored, and the caller has already checked the
// buffer is long enough.
struct TDecoder {
    const std::uint8_t* Base;
    template <class T>
    void operator()(std::size_t Offset, const char*, T& Field) const
    {
        TFieldTraits<T>::Get(Base + Offset, Field);
    }
};

// Appends one entry per field in the order the layout lists them, which need not be ascending
// offset order.
struct TOffsetCollector {
    std::vector<TFieldOffset>& Out;
    template <class T>
    void operator()(std::size_t Offset, const char* Name, const T&) const
    {
        Out.push_back({Name, Offset, TFieldTraits<T>::Width});
    }
};

// ---- the layouts: every field with its byte offset ---------------------------------------------

template <class Setup, class F>
void SetupFields(Setup& s, F&& f)
{
    // Each offset is fixed by the stored format, not worked out from the field widths; a field
    // whose width reaches past the next offset would overwrite it on encode.
    f(0, "SerialNumber", s.SerialNumber);
    f(9, "ProductCode", s.ProductCode);
    f(16, "SlowName", s.SlowName);
    f(35, "NumOfTimeHists", s.NumOfTimeHists);
    f(37, "FastChannel", s.FastChannel);
    f(38, "SlowChannel", s.SlowChannel);
    f(39, "CircularBuffer", s.CircularBuffer);
    f(40, "BridgeMinValue", s.BridgeMinValue);
    f(44, "BridgeMaxValue", s.BridgeMaxValue);
    f(48, "BridgeKalibBits", s.BridgeKalibBits);
    f(54, "BridgeKalibValue", s.BridgeKalibValue);
    f(66, "CalibC0", s.CalibC0);
    f(74, "CalibC1", s.CalibC1);
    f(82, "CalibC2", s.CalibC2);
    f(90, "BridgeUnit", s.BridgeUnit);
    f(95, "WindSensor", s.WindSensor);
    f(96, "InternalTemprActive", s.InternalTemprActive);
    f(97, "DebugMode", s.DebugMode);
    f(98, "Duration", s.Duration);
    f(99, "Hysteresis", s.Hysteresis);
    f(100, "CycleTimeBase", s.CycleTimeBase);
    f(101, "CycleCount", s.CycleCount);
    f(103, "RadioListenDuration", s.RadioListenDuration);
    f(104, "RadioTimeout", s.RadioTimeout);
    f(105, "RadioListenDelay", s.RadioListenDelay);
    f(106, "TimeHistoryDuration", s.TimeHistoryDuration);
    f(107, "TimeHistHyst", s.TimeHistHyst);
    f(108, "DACValue", s.DACValue);
    f(110, "BatteryCapacity", s.BatteryCapacity);
    f(114, "DACActive", s.DACActive);
    f(115, "WaitForAnalog", s.WaitForAnalog);
    f(117, "BeginTime", s.BeginTime);
    f(125, "EndTime", s.EndTime);
    f(133, "NAmpli", s.NAmpli);
    f(134, "MinAmpli", s.MinAmpli);
    f(142, "AmpliBounds", s.AmpliBounds);
    f(398, "NFreq", s.NFreq);
    f(399, "MinFreq", s.MinFreq);
    f(407, "FreqBounds", s.FreqBounds);
    f(663, "NWind", s.NWind);
    f(664, "MinWind", s.MinWind);
    f(672, "WindBounds", s.WindBounds);
    f(736, "LVDTPosKalibBits", s.LVDTPosKalibBits);
    f(740, "LVDTPosKalibValue", s.LVDTPosKalibValue);
}

// The fields both matrix layouts hold at the same offsets.
template <class Matrix, class F>
void MatrixHeadFields(Matrix& m, F&& f)
{
    // Bytes 0 through 4759 are laid out the same in both matrix formats; the two layouts below
    // start to differ at offset 4760.
    f(0, "CyclesToFailure", m.CyclesToFailure);
    f(256, "A", m.A);
    f(264, "B", m.B);
    f(272, "Y", m.Y);
    f(280, "Z", m.Z);
    f(288, "M", m.M);
    f(296, "DOUT", m.DOUT);
    f(304, "EOut", m.EOut);
    f(312, "MAXBEND", m.MAXBEND);
    f(320, "MAXAMP", m.MAXAMP);
    f(328, "AREA", m.AREA);
    f(336, "EI", m.EI);
    f(344, "STRESS", m.STRESS);
    f(352, "TEMP", m.TEMP);
    f(360, "FACTOR", m.FACTOR);
    f(368, "DIST", m.DIST);
    f(376, "ClassStresses", m.ClassStresses);
    f(632, "Counts", m.Counts);
    f(4728, "WindCounts", m.WindCounts);
}

template <class Matrix, class F>
void MatrixStandardFields(Matrix& m, F&& f)
{
    // From StatWords on, every field sits 4096 bytes lower than in the bundle layout, where
    // SubspanCounts fills 4760..8855; StatWords is 4760 here and 8856 there.
    MatrixHeadFields(m, f);
    f(4760, "StatWords", m.StatWords);
    f(4776, "StatLong", m.StatLong);
    f(4780, "NoOfMess", m.NoOfMess);
    f(4784, "NoOfEntries", m.NoOfEntries);
    f(4788, "FirstMeas", m.FirstMeas);
    f(4796, "LastMeas", m.LastMeas);
    f(4804, "BatteryUsed", m.BatteryUsed);
    f(4808, "Leben", m.Leben);
    f(4816, "Reserved1", m.Reserved1);
    f(4824, "AnnualCounts", m.AnnualCounts);
    f(13016, "VibrationTime", m.VibrationTime);
    f(13024, "TotalDuration", m.TotalDuration);
    f(13032, "YearFactor", m.YearFactor);
    f(13040, "NumOfCycles", m.NumOfCycles);
    f(13048, "Reserved2", m.Reserved2);
    f(13049, "DropImplausible", m.DropImplausible);
}

template <class Matrix, class F>
void MatrixBundleFields(Matrix& m, F&& f)
{
    // After NumOfCycles, the bundle layout inserts Force, Weight, SensorDistance, SubspanLength
    // and F0 (17144..17183), so Reserved2 moves from 13048 + 4096 = 17144 to 17184.
    MatrixHeadFields(m, f);
    f(4760, "SubspanCounts", m.SubspanCounts);
    f(8856, "StatWords", m.StatWords);
    f(8872, "StatLong", m.StatLong);
    f(8876, "NoOfMess", m.NoOfMess);
    f(8880, "NoOfEntries", m.NoOfEntries);
    f(8884, "FirstMeas", m.FirstMeas);
    f(8892, "LastMeas", m.LastMeas);
    f(8900, "BatteryUsed", m.BatteryUsed);
    f(8904, "Leben", m.Leben);
    f(8912, "Reserved1", m.Reserved1);
    f(8920, "AnnualCounts", m.AnnualCounts);
    f(17112, "VibrationTime", m.VibrationTime);
    f(17120, "TotalDuration", m.TotalDuration);
    f(17128, "YearFactor", m.YearFactor);
    f(17136, "NumOfCycles", m.NumOfCycles);
    f(17144, "Force", m.Force);
    f(17152, "Weight", m.Weight);
    f(17160, "SensorDistance", m.SensorDistance);
    f(17168, "SubspanLength", m.SubspanLength);
    f(17176, "F0", m.F0);
    f(17184, "Reserved2", m.Reserved2);
    f(17185, "DropImplausible", m.DropImplausible);
}

template <class TimeHist, class F>
void TimeHistFields(TimeHist& t, F&& f)
{
    f(0, "Packed", t.Packed);
    f(1280, "Samples", t.Samples);
    f(3328, "DateTime", t.DateTime);
    f(3336, "MaxDiff", t.MaxDiff);
    f(3338, "WindRaw", t.WindRaw);
    f(3340, "Temperature", t.Temperature);
}

template <class Entry, class F>
void SlowTimeHistFields(Entry& e, F&& f)
{
    f(0, "DateTime", e.DateTime);
    f(8, "ThirdAndWind", e.ThirdAndWind);
    f(10, "WindLow", e.WindLow);
    f(11, "Temperature", e.Temperature);
}

template <class Entry, class F>
void TimeHistStatFields(Entry& e, F&& f)
{
    f(0, "DateTime", e.DateTime);
    f(8, "MaxDiff", e.MaxDiff);
    f(10, "WindRaw", e.WindRaw);
    f(12, "Temperature", e.Temperature);
    f(13, "Number", e.Number);
}

// ---- plumbing --------------------------------------------------------------------------------

// Walk is a generic callable (record, field visitor) naming one layout.
template <class Record, class Walk>
void EncodeWith(const Record& R, std::size_t Size, Walk walk, TBytes& Out)
{
    // Appends after any bytes Out already holds, so several records can be packed one after
    // another into the same buffer.
    const std::size_t start = Out.size();
    // Zero-filled first, so any bytes no field covers come out as zero; the data pointer is taken
    // after the resize because growing may move the buffer.
    Out.resize(start + Size, 0);
    walk(R, TEncoder{Out.data() + start});
}

template <class Record, class Walk>
Record DecodeWith(TByteView Bytes, std::size_t Size, const char* Name, Walk walk)
{
    // A longer view is accepted and only its first Size bytes are read; a short one gives, for
    // example, "setup record needs 742 bytes, got 100".
    if (Bytes.size() < Size)
        throw std::invalid_argument(std::string(Name) + " record needs " + std::to_string(Size) + " bytes, got " +
                                    std::to_string(Bytes.size()));
    Record r;
    walk(r, TDecoder{Bytes.data()});
    return r;
}

template <class Record, class Walk>
std::vector<TFieldOffset> CollectOffsets(Walk walk)
{
    std::vector<TFieldOffset> out;
    // Value-initialized only so the visitor has references to bind to; its field values are never
    // read.
    Record sample{};
    walk(sample, TOffsetCollector{out});
    return out;
}

// Generic lambdas, so one walk serves a const record when encoding and a mutable one when
// decoding.
const auto SetupWalk = [](auto& r, auto&& f) { SetupFields(r, f); };
const auto StandardWalk = [](auto& r, auto&& f) { MatrixStandardFields(r, f); };
const auto BundleWalk = [](auto& r, auto&& f) { MatrixBundleFields(r, f); };
const auto TimeHistWalk = [](auto& r, auto&& f) { TimeHistFields(r, f); };
const auto SlowTimeHistWalk = [](auto& r, auto&& f) { SlowTimeHistFields(r, f); };
const auto TimeHistStatWalk = [](auto& r, auto&& f) { TimeHistStatFields(r, f); };

}  // namespace

void EncodeSetup(const TRecorderSetup& Setup, TBytes& Out)
{
    EncodeWith(Setup, RecorderSetupSize, SetupWalk, Out);
}

TRecorderSetup DecodeSetup(TByteView Bytes)
{
    return DecodeWith<TRecorderSetup>(Bytes, RecorderSetupSize, "setup", SetupWalk);
}

void EncodeMatrix(const TMatrixData& Matrix, TMatrixLayout Layout, TBytes& Out)
{
    // Any layout value other than Standard is written with the bundle layout.
    if (Layout == TMatrixLayout::Standard)
        EncodeWith(Matrix, MatrixDataSizeStandard, StandardWalk, Out);
    else
        EncodeWith(Matrix, MatrixDataSizeBundle, BundleWalk, Out);
}

TMatrixData DecodeMatrix(TByteView Bytes, TMatrixLayout Layout)
{
    if (Layout == TMatrixLayout::Standard)
        return DecodeWith<TMatrixData>(Bytes, MatrixDataSizeStandard, "matrix", StandardWalk);
    return DecodeWith<TMatrixData>(Bytes, MatrixDataSizeBundle, "matrix", BundleWalk);
}

void EncodeTimeHist(const TTimeHistData& TimeHist, TBytes& Out)
{
    EncodeWith(TimeHist, TimeHistDataSize, TimeHistWalk, Out);
}

TTimeHistData DecodeTimeHist(TByteView Bytes)
{
    return DecodeWith<TTimeHistData>(Bytes, TimeHistDataSize, "time history", TimeHistWalk);
}

void EncodeSlowTimeHist(const TSlowTimeHist& Entry, TBytes& Out)
{
    EncodeWith(Entry, SlowTimeHistSize, SlowTimeHistWalk, Out);
}

TSlowTimeHist DecodeSlowTimeHist(TByteView Bytes)
{
    return DecodeWith<TSlowTimeHist>(Bytes, SlowTimeHistSize, "wind/temperature history", SlowTimeHistWalk);
}

void EncodeTimeHistStat(const TTimeHistStat& Entry, TBytes& Out)
{
    EncodeWith(Entry, TimeHistStatSize, TimeHistStatWalk, Out);
}

TTimeHistStat DecodeTimeHistStat(TByteView Bytes)
{
    return DecodeWith<TTimeHistStat>(Bytes, TimeHistStatSize, "time history list", TimeHistStatWalk);
}

std::span<const TFieldOffset> SetupFieldOffsets()
{
    // Built on the first call and kept for the program's run; the returned span points into this
    // static vector.
    static const auto table = CollectOffsets<TRecorderSetup>(SetupWalk);
    return table;
}

std::span<const TFieldOffset> MatrixFieldOffsets(TMatrixLayout Layout)
{
    // Both tables are built on the first call, whichever layout it asks for.
    static const auto standard = CollectOffsets<TMatrixData>(StandardWalk);
    static const auto bundle = CollectOffsets<TMatrixData>(BundleWalk);
    return Layout == TMatrixLayout::Standard ? standard : bundle;
}

std::span<const TFieldOffset> TimeHistFieldOffsets()
{
    static const auto table = CollectOffsets<TTimeHistData>(TimeHistWalk);
    return table;
}

std::span<const TFieldOffset> SlowTimeHistFieldOffsets()
{
    static const auto table = CollectOffsets<TSlowTimeHist>(SlowTimeHistWalk);
    return table;
}

std::span<const TFieldOffset> TimeHistStatFieldOffsets()
{
    static const auto table = CollectOffsets<TTimeHistStat>(TimeHistStatWalk);
    return table;
}
