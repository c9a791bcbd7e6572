/*
 * Checks the byte layout of the setup, matrix, time-history and list-entry records, and the codec
 * that moves them between structs and bytes. The layout tests compare each field table with a
 * fixed name, offset and width list, and also require that the fields tile the record exactly. The
 * codec tests decode random bytes and encode them again to prove a byte-for-byte round trip. They
 * also check little-endian values at known offsets, that cleared records encode as zeros, how
 * string length bytes are handled, that short input is refused, and how class counts are clamped.
 */
#include "records/kddata_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// One expected entry of a layout table: the field name, its first byte in the record and its width
// in bytes.
struct TExpectedField {
    std::string Name;
    std::size_t Offset;
    std::size_t Width;
};

// Compares the actual field table with the expected one entry by entry, then walks the actual
// table on its own to check that the fields tile recordSize bytes.
void ExpectLayout(std::span<const TFieldOffset> actual, const std::vector<TExpectedField>& expected,
                  std::size_t recordSize)
{
    // ASSERT rather than EXPECT: on a size mismatch the loop below would index actual past its
    // end.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(actual[i].Name, expected[i].Name);
        EXPECT_EQ(actual[i].Offset, expected[i].Offset);
        EXPECT_EQ(actual[i].Width, expected[i].Width);
    }
    // The fields tile the record: no gap, no overlap, nothing past the end.
    std::size_t next = 0;
    for (const auto& f : actual) {
        EXPECT_EQ(f.Offset, next) << f.Name;
        next = f.Offset + f.Width;
    }
    EXPECT_EQ(next, recordSize);
}

// The bytes are deterministic for a given seed, so a failing case repeats exactly; the cast keeps
// the low 8 bits of each 32-bit generator value.
TBytes RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    TBytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(gen());
    return b;
}

// The prefix both matrix layouts share, ending at byte 4760. Counts is 4096 bytes: 32 rows of 128
// bytes, each row 32 four-byte cells. AmpliBounds and FreqBounds in the setup are likewise 256
// bytes, or 32 doubles.
const std::vector<TExpectedField> MatrixHead = {
    {"CyclesToFailure", 0, 256}, {"A", 256, 8},      {"B", 264, 8},       {"Y", 272, 8},
    {"Z", 280, 8},               {"M", 288, 8},      {"DOUT", 296, 8},    {"EOut", 304, 8},
    {"MAXBEND", 312, 8},         {"MAXAMP", 320, 8}, {"AREA", 328, 8},    {"EI", 336, 8},
    {"STRESS", 344, 8},          {"TEMP", 352, 8},   {"FACTOR", 360, 8},  {"DIST", 368, 8},
    {"ClassStresses", 376, 256}, {"Counts", 632, 4096}, {"WindCounts", 4728, 32},
};

// a is taken by value, so appending leaves MatrixHead unchanged for the other layout.
std::vector<TExpectedField> Concat(std::vector<TExpectedField> a, const std::vector<TExpectedField>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// String fields take one length byte plus their characters, so SerialNumber's 9 bytes hold at most
// 8 characters, as the encoding test below shows.
TEST(RecordLayout, SetupFieldOffsets)
{
    ExpectLayout(SetupFieldOffsets(),
                 {
                     {"SerialNumber", 0, 9},        {"ProductCode", 9, 7},         {"SlowName", 16, 19},
                     {"NumOfTimeHists", 35, 2},     {"FastChannel", 37, 1},        {"SlowChannel", 38, 1},
                     {"CircularBuffer", 39, 1},     {"BridgeMinValue", 40, 4},     {"BridgeMaxValue", 44, 4},
                     {"BridgeKalibBits", 48, 6},    {"BridgeKalibValue", 54, 12},  {"CalibC0", 66, 8},
                     {"CalibC1", 74, 8},            {"CalibC2", 82, 8},            {"BridgeUnit", 90, 5},
                     {"WindSensor", 95, 1},         {"InternalTemprActive", 96, 1}, {"DebugMode", 97, 1},
                     {"Duration", 98, 1},           {"Hysteresis", 99, 1},         {"CycleTimeBase", 100, 1},
                     {"CycleCount", 101, 2},        {"RadioListenDuration", 103, 1}, {"RadioTimeout", 104, 1},
                     {"RadioListenDelay", 105, 1},  {"TimeHistoryDuration", 106, 1}, {"TimeHistHyst", 107, 1},
                     {"DACValue", 108, 2},          {"BatteryCapacity", 110, 4},   {"DACActive", 114, 1},
                     {"WaitForAnalog", 115, 2},     {"BeginTime", 117, 8},         {"EndTime", 125, 8},
                     {"NAmpli", 133, 1},            {"MinAmpli", 134, 8},          {"AmpliBounds", 142, 256},
                     {"NFreq", 398, 1},             {"MinFreq", 399, 8},           {"FreqBounds", 407, 256},
                     {"NWind", 663, 1},             {"MinWind", 664, 8},           {"WindBounds", 672, 64},
                     {"LVDTPosKalibBits", 736, 4},  {"LVDTPosKalibValue", 740, 2},
                 },
                 742);
}

// The bundle layout inserts SubspanCounts (4096 bytes) at 4760, which shifts every later field by
// 4096 (StatWords 4760 to 8856). It then adds Force, Weight, SensorDistance, SubspanLength and F0
// before Reserved2: 13050 + 4096 + 5 x 8 = 17186.
TEST(RecordLayout, MatrixFieldOffsetsOfBothLayouts)
{
    {
        SCOPED_TRACE("standard");
        ExpectLayout(MatrixFieldOffsets(TMatrixLayout::Standard),
                     Concat(MatrixHead, {
                                            {"StatWords", 4760, 16},    {"StatLong", 4776, 4},
                                            {"NoOfMess", 4780, 4},      {"NoOfEntries", 4784, 4},
                                            {"FirstMeas", 4788, 8},     {"LastMeas", 4796, 8},
                                            {"BatteryUsed", 4804, 4},   {"Leben", 4808, 8},
                                            {"Reserved1", 4816, 8},     {"AnnualCounts", 4824, 8192},
                                            {"VibrationTime", 13016, 8}, {"TotalDuration", 13024, 8},
                                            {"YearFactor", 13032, 8},   {"NumOfCycles", 13040, 8},
                                            {"Reserved2", 13048, 1},    {"DropImplausible", 13049, 1},
                                        }),
                     13050);
    }
    {
        SCOPED_TRACE("bundle");
        ExpectLayout(MatrixFieldOffsets(TMatrixLayout::Bundle),
                     Concat(MatrixHead, {
                                            {"SubspanCounts", 4760, 4096}, {"StatWords", 8856, 16},
                                            {"StatLong", 8872, 4},        {"NoOfMess", 8876, 4},
                                            {"NoOfEntries", 8880, 4},     {"FirstMeas", 8884, 8},
                                            {"LastMeas", 8892, 8},        {"BatteryUsed", 8900, 4},
                                            {"Leben", 8904, 8},           {"Reserved1", 8912, 8},
                                            {"AnnualCounts", 8920, 8192}, {"VibrationTime", 17112, 8},
                                            {"TotalDuration", 17120, 8},  {"YearFactor", 17128, 8},
                                            {"NumOfCycles", 17136, 8},    {"Force", 17144, 8},
                                            {"Weight", 17152, 8},         {"SensorDistance", 17160, 8},
                                            {"SubspanLength", 17168, 8},  {"F0", 17176, 8},
                                            {"Reserved2", 17184, 1},      {"DropImplausible", 17185, 1},
                                        }),
                     17186);
    }
}

// Three small records: the fast time history of 3341 bytes, the slow entry of 12 and the list
// entry of 15.
TEST(RecordLayout, TimeHistoryAndListEntryOffsets)
{
    ExpectLayout(TimeHistFieldOffsets(),
                 {{"Packed", 0, 1280}, {"Samples", 1280, 2048}, {"DateTime", 3328, 8}, {"MaxDiff", 3336, 2},
                  {"WindRaw", 3338, 2}, {"Temperature", 3340, 1}},
                 3341);
    ExpectLayout(SlowTimeHistFieldOffsets(),
                 {{"DateTime", 0, 8}, {"ThirdAndWind", 8, 2}, {"WindLow", 10, 1}, {"Temperature", 11, 1}}, 12);
    ExpectLayout(TimeHistStatFieldOffsets(),
                 {{"DateTime", 0, 8}, {"MaxDiff", 8, 2}, {"WindRaw", 10, 2}, {"Temperature", 12, 1},
                  {"Number", 13, 2}},
                 15);
}

// Arbitrary stored bytes (reserved bytes, string tails, NaN payloads, over-long length bytes) come back
// unchanged, and the encoders append exactly the record's size.
TEST(RecordCodec, DecodeThenEncodeIsByteIdenticalOnRandomBytes)
{
    using TRoundTrip = TBytes (*)(const TBytes&);
    // Size is the record's byte size; RoundTrip decodes a record and encodes it into a buffer that
    // already holds one byte.
    struct Case {
        const char* Name;
        std::size_t Size;
        TRoundTrip RoundTrip;
    } cases[] = {
        {"setup", 742, [](const TBytes& b) { TBytes o{0xEE}; EncodeSetup(DecodeSetup(b), o); return o; }},
        {"matrix standard", 13050,
         [](const TBytes& b) {
             TBytes o{0xEE};
             EncodeMatrix(DecodeMatrix(b, TMatrixLayout::Standard), TMatrixLayout::Standard, o);
             return o;
         }},
        {"matrix bundle", 17186,
         [](const TBytes& b) {
             TBytes o{0xEE};
             EncodeMatrix(DecodeMatrix(b, TMatrixLayout::Bundle), TMatrixLayout::Bundle, o);
             return o;
         }},
        {"time history", 3341, [](const TBytes& b) { TBytes o{0xEE}; EncodeTimeHist(DecodeTimeHist(b), o); return o; }},
        {"slow entry", 12, [](const TBytes& b) { TBytes o{0xEE}; EncodeSlowTimeHist(DecodeSlowTimeHist(b), o); return o; }},
        {"list entry", 15, [](const TBytes& b) { TBytes o{0xEE}; EncodeTimeHistStat(DecodeTimeHistStat(b), o); return o; }},
    };
    for (const auto& c : cases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << c.Name << " seed " << seed);
            const TBytes bytes = RandomBytes(c.Size, seed);
            const TBytes out = c.RoundTrip(bytes);
            // Exactly one record's size must be added behind the leading byte.
            ASSERT_EQ(out.size(), c.Size + 1);
            EXPECT_EQ(out[0], 0xEE);  // appended after what was there
            // Every input byte must come back, including reserved bytes, string tails, NaN
            // payloads and length bytes above a field's capacity.
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin() + 1));
        }
    }
}

// Each value is chosen so that its bytes are distinct and its position is visible: 0x1234 at
// offset 35 must appear as 0x34 then 0x12, low byte first.
TEST(RecordCodec, FieldsAreLittleEndianAtTheirOffsets)
{
    TRecorderSetup s;
    s.SerialNumber = "KD123";
    s.NumOfTimeHists = 0x1234;
    s.BatteryCapacity = 0xA1B2C3D4;
    s.CalibC0 = 1.0;  // 0x3FF0000000000000
    s.BridgeMinValue = -2.0f;  // 0xC0000000
    s.LVDTPosKalibValue = {0x11, 0x22};
    TBytes b;
    EncodeSetup(s, b);
    ASSERT_EQ(b.size(), 742u);
    // Byte 0 is SerialNumber's length byte (5 for "KD123"), followed by the characters; byte 6,
    // past the string, is zero.
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 6), "KD123");
    EXPECT_EQ(b[6], 0);
    EXPECT_EQ(b[35], 0x34);
    EXPECT_EQ(b[36], 0x12);
    EXPECT_EQ((TBytes{b.begin() + 110, b.begin() + 114}), (TBytes{0xD4, 0xC3, 0xB2, 0xA1}));
    // 1.0 as a double is 0x3FF0000000000000, so in little-endian order F0 and 3F are the last two
    // of its eight bytes.
    EXPECT_EQ((TBytes{b.begin() + 66, b.begin() + 74}), (TBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ((TBytes{b.begin() + 40, b.begin() + 44}), (TBytes{0, 0, 0, 0xC0}));
    EXPECT_EQ(b[740], 0x11);
    EXPECT_EQ(b[741], 0x22);

    TMatrixData m;
    m.Counts[2][3] = 0x01020304;
    m.NoOfMess = 7;
    m.SubspanCounts[1][0] = 9;
    m.F0 = -1.0;
    for (auto layout : {TMatrixLayout::Standard, TMatrixLayout::Bundle}) {
        SCOPED_TRACE(layout == TMatrixLayout::Standard ? "standard" : "bundle");
        TBytes mb;
        EncodeMatrix(m, layout, mb);
        // Counts starts at 632 with rows of 128 bytes and cells of 4, so [2][3] lies at 632 + 256
        // + 12 = 900 in both layouts.
        const std::size_t cell = 632 + 2 * 128 + 3 * 4;
        EXPECT_EQ((TBytes{mb.begin() + cell, mb.begin() + cell + 4}), (TBytes{4, 3, 2, 1}));
        // NoOfMess sits after SubspanCounts in the bundle layout, 4096 bytes later than in the
        // standard one.
        const std::size_t noOfMess = layout == TMatrixLayout::Standard ? 4780 : 8876;
        EXPECT_EQ(mb[noOfMess], 7);
        // SubspanCounts and F0 exist only in the bundle layout. SubspanCounts[1][0] is one
        // 128-byte row past 4760, and 0xBF is the top byte of -1.0.
        if (layout == TMatrixLayout::Bundle) {
            EXPECT_EQ(mb[4760 + 128], 9);
            EXPECT_EQ(mb[17176 + 7], 0xBF);  // -1.0 = 0xBFF0000000000000
        }
    }
}

// Although every byte of the standard record is random, the fields it does not hold decode as
// zero.
TEST(RecordCodec, StandardLayoutLeavesBundleFieldsCleared)
{
    TBytes b = RandomBytes(13050, 7);
    const TMatrixData m = DecodeMatrix(b, TMatrixLayout::Standard);
    EXPECT_EQ(m.SubspanCounts, TCountMatrix{});
    EXPECT_EQ(m.Force, 0.0);
    EXPECT_EQ(m.F0, 0.0);
}

// Clearing resets fields that were set to non-zero values, so every encoded byte is zero, string
// length bytes included; the bundle matrix covers the larger layout.
TEST(RecordCodec, ClearedRecordsEncodeAsZeroBytes)
{
    TRecorderSetup s;
    s.SerialNumber = "X";
    s.NAmpli = 3;
    ClearSetupRecord(s);
    TMatrixData m;
    m.FACTOR = -1;
    m.Counts[0][0] = 1;
    ClearMatrixRecord(m);
    EXPECT_EQ(m.FACTOR, 0.0);
    TTimeHistData t;
    t.Samples[5] = 3;
    ClearTimeHistRecord(t);
    TBytes b;
    EncodeSetup(s, b);
    EncodeMatrix(m, TMatrixLayout::Bundle, b);
    EncodeTimeHist(t, b);
    ASSERT_EQ(b.size(), 742u + 17186u + 3341u);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](std::uint8_t x) { return x == 0; }));
}

// A damaged length byte reads as the whole field but is written back as it was stored.
TEST(RecordCodec, OverlongStringLengthIsClampedOnReadAndKeptOnWrite)
{
    // ProductCode at offset 9 has width 7, so its capacity is 6 characters; a length byte of 200
    // decodes as all 6 of them.
    TBytes b(742, 0);
    b[9] = 200;  // ProductCode: capacity 6
    std::memcpy(&b[10], "QLABCD", 6);
    // SlowName at offset 16 decodes only the 2 characters its length byte names, but the bytes
    // after them must survive the round trip.
    b[16] = 2;  // SlowName: "Ch" then leftover bytes past the length
    std::memcpy(&b[17], "ChXYZ", 5);
    const TRecorderSetup s = DecodeSetup(b);
    EXPECT_EQ(s.ProductCode.str(), "QLABCD");
    EXPECT_EQ(s.SlowName.str(), "Ch");
    TBytes out;
    EncodeSetup(s, out);
    // Encoding writes back the stored length byte of 200 and the bytes past "Ch" unchanged, so the
    // output equals the input.
    EXPECT_EQ(out, b);
}

// Each buffer is one byte short of its record, except m: 13050 bytes are enough for the standard
// layout but short of the bundle layout's 17186.
TEST(RecordCodec, ShortInputIsRefused)
{
    const TBytes b(741, 0);
    EXPECT_THROW(DecodeSetup(b), std::invalid_argument);
    const TBytes m(13050, 0);
    EXPECT_NO_THROW(DecodeMatrix(m, TMatrixLayout::Standard));
    EXPECT_THROW(DecodeMatrix(m, TMatrixLayout::Bundle), std::invalid_argument);
    EXPECT_THROW(DecodeTimeHist(TBytes(3340)), std::invalid_argument);
    EXPECT_THROW(DecodeSlowTimeHist(TBytes(11)), std::invalid_argument);
    EXPECT_THROW(DecodeTimeHistStat(TBytes(14)), std::invalid_argument);
}

// Amplitude and frequency counts are capped at 32, the 256-byte bound arrays holding 32 doubles;
// wind counts are capped at 8, the 64-byte WindBounds holding 8 doubles. For example, N = 33 gives
// 32 and 8, and N = 9 gives 9 and 8.
TEST(RecorderSetup, ClassCountsAreClampedToTheArrays)
{
    TRecorderSetup s;
    struct Case {
        std::uint8_t N;
        int Ampli, Wind;
    } cases[] = {{0, 0, 0}, {8, 8, 8}, {9, 9, 8}, {32, 32, 8}, {33, 32, 8}, {255, 32, 8}};
    for (const auto& c : cases) {
        s.NAmpli = s.NFreq = s.NWind = c.N;
        EXPECT_EQ(s.AmpliClassCount(), c.Ampli) << int(c.N);
        EXPECT_EQ(s.FreqClassCount(), c.Ampli) << int(c.N);
        EXPECT_EQ(s.WindClassCount(), c.Wind) << int(c.N);
    }
}
