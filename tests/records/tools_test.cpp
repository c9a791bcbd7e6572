/*
 * Tests for the record tools: CalcCrc16 in both overloads, the reply readers and padding helpers,
 * IsIntegral, PowerEx, RoundToMinute, the linear equation solver and CalcCalibration. The solver
 * keeps its system in shared storage. ClearEquations sets the size, EquationCoefficient returns an
 * assignable cell, SolveLinearSystem works in place with row swaps, and EquationSolution reads the
 * result. Tests must therefore load a system before each solve, and may inspect the swapped rows
 * afterwards.
 */
#include "records/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
using TBytes = std::vector<std::uint8_t>;

// Keeps the embedded NUL bytes of strings built with a length.
TBytes Bytes(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}

constexpr double Day = 45000;  // any day; 0 h of it

// A TDateTime counts days, with the time of day as a fraction of 86400 s; At(12, 0, 0) is Day +
// 0.5.
TDateTime At(int h, int m, double s)
{
    return Day + (h * 3600 + m * 60 + s) / 86400.0;
}
}  // namespace

// ---- CRC --------------------------------------------------------------------------------------

TEST(CalcCrc16, CheckValueAndCommands)
{
    struct Case {
        std::string Data;
        std::uint16_t Crc;
    } cases[] = {
        {"", 0x0000},
        {std::string(1, '\0'), 0x0000},  // init 0: zero bytes do not move it
        {"A", 0x30C0},
        {"123456789", 0xBB3D},  // CRC-16/ARC check value
        {"KDX", 0xEC42},
        {"KDxp", 0x1574},
        {"BODP012", 0x7E19},
    };
    // Each case is checked through both overloads, which must agree.
    for (const auto& c : cases) {
        const TBytes data = Bytes(c.Data);
        EXPECT_EQ(CalcCrc16(data.data(), data.size()), c.Crc) << c.Data;
        std::uint16_t crc = 0xFFFF;  // overwritten, not continued
        // The second overload takes a 16-bit length and writes its result into crc.
        CalcCrc16(data.data(), static_cast<std::uint16_t>(data.size()), crc);
        EXPECT_EQ(crc, c.Crc) << c.Data;
    }
}

// ---- reply readers -----------------------------------------------------------------------------

TEST(ReplyReaders, BigEndianValuesAtTheirBoundaries)
{
    const TBytes payload = {
        0xFF, 0xFF, 0xFF, 0xFF,  // LongInt -1
        0x80, 0x00, 0x00, 0x00,  // LongInt min
        0x7F, 0xFF, 0xFF, 0xFF,  // LongInt max
        0xFF, 0xFF, 0xFF, 0xFE,  // LongWord 4294967294
        0xFF, 0xFE,              // Word 65534
        0x01, 0x02,              // Word 258
        0x3F, 0xC0, 0x00, 0x00,  // Single 1.5
        0xC1, 0x20, 0x00, 0x00,  // Single -10
        0x80, 0xFF, 0x7F,        // ShortInt -128, -1, 127
        0xC8,                    // Byte 200
    };
    // One cursor walks all 32 bytes, so each reader's width is checked by where the next value
    // starts.
    TReplyCursor c(payload.data(), payload.size());
    EXPECT_EQ(ReadBELongInt(c), -1);
    EXPECT_EQ(ReadBELongInt(c), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ReadBELongInt(c), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ReadBELongWord(c), 4294967294u);
    EXPECT_EQ(ReadBEWord(c), 65534);
    EXPECT_EQ(ReadBEWord(c), 258);
    EXPECT_EQ(ReadBESingle(c), 1.5f);
    EXPECT_EQ(ReadBESingle(c), -10.0f);
    EXPECT_EQ(ReadShortInt(c), -128);
    EXPECT_EQ(ReadShortInt(c), -1);
    EXPECT_EQ(ReadShortInt(c), 127);
    EXPECT_EQ(ReadByte(c), 200);
    EXPECT_EQ(c.Pos, payload.data() + payload.size());
    EXPECT_FALSE(c.Overrun);
}

TEST(ReplyReaders, FixedStringStopsAfterZeroAndAdvancesByLength)
{
    struct Case {
        std::string Payload;
        int Length;
        std::string Text;
    } cases[] = {
        {std::string("1234\0abcd", 9), 9, "1234"},
        {"ABCDEFGHI", 4, "ABCD"},
        {std::string("\0XYZ", 4), 4, ""},
        {"Me\xDF" "stelle", 9, "Me\xDF" "stelle"},  // 8-bit characters pass unchanged
    };
    for (const auto& c : cases) {
        const TBytes payload = Bytes(c.Payload + "#");
        TReplyCursor cursor(payload.data(), payload.size());
        std::string text = "old";
        ReadFixedString(cursor, c.Length, text);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(cursor.Pos, payload.data() + c.Length);
        EXPECT_FALSE(cursor.Overrun);
    }
}

// A reply shorter than its fields must not be read past: numbers read 0 and flag it, text is cut.
TEST(ReplyReaders, NothingIsReadPastTheEnd)
{
    const TBytes buffer = {0x12, 0x34, 0x56, 0xAA, 0xBB};  // payload is the first three bytes
    TReplyCursor c(buffer.data(), 3);
    EXPECT_EQ(ReadBEWord(c), 0x1234);
    EXPECT_FALSE(c.Overrun);
    EXPECT_EQ(ReadBEWord(c), 0);  // would need 0x56 and 0xAA
    EXPECT_TRUE(c.Overrun);
    EXPECT_EQ(c.Remaining(), 0u);

    struct Case {
        const char* Name;
        std::uint32_t (*Read)(TReplyCursor&);
        std::size_t Width;
    } numeric[] = {
        {"LongInt", [](TReplyCursor& r) { return static_cast<std::uint32_t>(ReadBELongInt(r)); }, 4},
        {"LongWord", [](TReplyCursor& r) { return ReadBELongWord(r); }, 4},
        {"Single", [](TReplyCursor& r) { return static_cast<std::uint32_t>(ReadBESingle(r)); }, 4},
        {"Word", [](TReplyCursor& r) { return static_cast<std::uint32_t>(ReadBEWord(r)); }, 2},
        {"Byte", [](TReplyCursor& r) { return static_cast<std::uint32_t>(ReadByte(r)); }, 1},
        {"ShortInt", [](TReplyCursor& r) { return static_cast<std::uint32_t>(ReadShortInt(r)); }, 1},
    };
    for (const auto& n : numeric) {
        // Width - 1 bytes leave every reader short by one; Pos still moves the full width, past
        // the limit.
        TReplyCursor r(buffer.data(), n.Width - 1);
        EXPECT_EQ(n.Read(r), 0u) << n.Name;
        EXPECT_TRUE(r.Overrun) << n.Name;
        EXPECT_EQ(r.Pos, buffer.data() + n.Width) << n.Name;
    }

    const TBytes text = Bytes("ABCDEFG");
    TReplyCursor t(text.data(), 3);
    std::string s;
    // Six bytes are asked for and three are available: the text is cut at the limit while Pos
    // moves on by six.
    ReadFixedString(t, 6, s);
    EXPECT_EQ(s, "ABC");
    EXPECT_EQ(t.Pos, text.data() + 6);
}

// ---- padding and trimming ----------------------------------------------------------------------

TEST(CommandStrings, PaddingAndTrimming)
{
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
    EXPECT_EQ(PadLeft("", ' ', 2), "  ");
    // An embedded NUL counts as a character, so the two-byte string gets two fill characters.
    EXPECT_EQ(PadLeft(std::string("\0A", 2), '0', 4), std::string("00\0A", 4));
    // A negative width leaves the string as it is.
    EXPECT_EQ(PadLeft("5", '0', -1), "5");
    EXPECT_EQ(PadRight("AB", ' ', 4), "AB  ");
    EXPECT_EQ(PadRight("ABCDE", ' ', 4), "ABCDE");
    EXPECT_EQ(PadRight(std::string("A\0", 2), '_', 3), std::string("A\0_", 3));

    struct Case {
        std::string In, Out;
    } trims[] = {
        {" \r\n012\r\n ", "012"},
        {"   ", ""},
        {"", ""},
        {std::string("\0\t K\0D \x1F", 8), std::string("K\0D", 3)},
        {"\xE4" "x\xA0", "\xE4" "x\xA0"},  // 8-bit characters above 127 are not control characters
    };
    for (const auto& c : trims)
        EXPECT_EQ(TrimControlChars(c.In), c.Out);
}

// ---- numbers -----------------------------------------------------------------------------------

TEST(IsIntegral, Cases)
{
    // Only exact whole numbers count, with no tolerance (3.0000001 fails). 2147483646 passes while
    // 2147483647 and -2147483647 fail, as do 1e300, NaN and infinity; -0.0 counts as integral.
    struct Case {
        double X;
        bool Integral;
    } cases[] = {
        {0.0, true},         {-0.0, true},          {3.0, true},          {-3.0, true},
        {3.5, false},        {-0.25, false},        {3.0000001, false},   {2147483646.0, true},
        {2147483647.0, false}, {-2147483647.0, false}, {1e300, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIntegral(c.X), c.Integral) << c.X;
}

TEST(PowerEx, GuardedCases)
{
    // The zero-base check comes before the zero-exponent one, since 0 ^ 0 and 1e-40 ^ 0 give 0. A
    // magnitude of 1e-40 counts as zero for both base and exponent, while 1e-30 does not. A
    // negative base with a whole exponent keeps its sign by parity (-2 ^ 3 = -8); with a
    // fractional exponent, even 3.000001, the result is 0 rather than NaN.
    struct Case {
        double Base, Exponent, Result;
    } cases[] = {
        {0, 0, 0},         {0, 5, 0},          {1e-40, 0, 0},     {-1e-40, 2, 0},   // zero and tiny bases
        {2, 0, 1},         {-7, 0, 1},         {2, 1e-40, 1},                         // zero exponent
        {2, 10, 1024},     {4, 0.5, 2},        {10, -2, 0.01},    {1e-30, 1, 1e-30},  // positive base
        {-2, 3, -8},       {-2, 2, 4},         {-2, -1, -0.5},    {-3, 4, 81},        // negative, integral
        {-2, 0.5, 0},      {-8, 1.0 / 3, 0},   {-2, 3.000001, 0},                     // negative, fractional
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Base << " ^ " << c.Exponent);
        const double r = PowerEx(c.Base, c.Exponent);
        // The tolerance scales with the result, so an expected 0 must come out exactly 0; the
        // signbit check also rules out -0.0 there.
        EXPECT_NEAR(r, c.Result, std::fabs(c.Result) * 1e-12);
        EXPECT_EQ(std::signbit(r), std::signbit(c.Result));
    }
}

TEST(RoundToMinute, RoundsOrTruncatesOnWholeMinutes)
{
    // Milliseconds are rounded first, then the seconds decide. 29.9996 s becomes 30.000 s and
    // rounds up, while 29.9994 s becomes 29.999 s and rounds down. With Truncate, 59.9996 s is
    // already a whole next minute, here midnight of the next day.
    struct Case {
        bool Truncate;
        TDateTime Value;
        TDateTime Result;
    } cases[] = {
        {false, At(23, 59, 30), Day + 1},                      // into the next day
        {false, At(23, 59, 29.999), At(23, 59, 0)},
        {true, At(10, 15, 59.9), At(10, 15, 0)},
        {false, At(10, 15, 59.9), At(10, 16, 0)},
        {false, At(10, 59, 45), At(11, 0, 0)},                 // minute 60 becomes the next hour
        {false, At(10, 15, 29.9996), At(10, 16, 0)},           // whole milliseconds first: 30.000 s
        {false, At(10, 15, 29.9994), At(10, 15, 0)},           // 29.999 s
        {true, At(23, 59, 59.9996), Day + 1},                  // 24:00:00.000 is the next day
        {false, Day, Day},
        {true, At(0, 0, 0.4), Day},
        // Before 1899-12-30 the time of day counts away from zero: -1.25 is 1899-12-29 06:00.
        {false, -(1 + (6 * 3600 + 40) / 86400.0), -(1 + 361 / 1440.0)},
    };
    // In the last case the time of day is 6:00:40, which rounds to 6:01, so the magnitude grows to
    // 1 + 361/1440.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "truncate " << c.Truncate << " value " << (c.Value - Day) * 86400);
        EXPECT_NEAR(RoundToMinute(c.Truncate, c.Value), c.Result, 1e-9);
    }
}

// ---- equations ---------------------------------------------------------------------------------

namespace {
// Rows hold n coefficients and then the right-hand side, so each row has n + 1 values.
// ClearEquations(n) comes first, then each value is written through the cell EquationCoefficient
// returns.
void LoadSystem(const std::vector<std::vector<double>>& rows)
{
    const int n = static_cast<int>(rows.size());
    ClearEquations(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= n; ++c)
            EquationCoefficient(r, c) = rows[r][c];
}
}  // namespace

TEST(SolveLinearSystem, NeedsRowSwaps)
{
    // x = 1, y = 2, z = 3; column 0 has a zero on the diagonal, so a solver without swaps divides by 0.
    LoadSystem({{0, 1, 1, 5}, {2, 0, 1, 5}, {1, 1, 0, 3}});
    // Check: y + z = 5, 2x + z = 5 and x + y = 3 hold for x = 1, y = 2, z = 3.
    SolveLinearSystem(3);
    EXPECT_NEAR(EquationSolution(0), 1, 1e-12);
    EXPECT_NEAR(EquationSolution(1), 2, 1e-12);
    EXPECT_NEAR(EquationSolution(2), 3, 1e-12);
    // Row 1 holds the largest pivot of column 0 and was swapped to the top, all columns with it.
    EXPECT_EQ(EquationCoefficient(0, 0), 2);
    EXPECT_EQ(EquationCoefficient(0, 3), 5);

    // On equal magnitudes the first row stays the pivot.
    LoadSystem({{-2, 1, 0}, {2, 3, 8}});
    // -2 and 2 tie and the first row stays on top, so the pivot search moves a row only for a
    // strictly larger magnitude.
    SolveLinearSystem(2);
    EXPECT_EQ(EquationCoefficient(0, 0), -2);
    EXPECT_NEAR(EquationSolution(0), 1, 1e-12);  // -2x + y = 0, 2x + 3y = 8
    EXPECT_NEAR(EquationSolution(1), 2, 1e-12);
}

TEST(SolveLinearSystem, SingularSystemsRaise)
{
    // The last system is singular because its third row is the sum of the first two.
    const std::vector<std::vector<std::vector<double>>> systems = {
        {{0, 1}},                          // 1 x 1 with a zero coefficient
        {{0, 1, 1}, {0, 2, 2}},            // zero column: no pivot
        {{1, 2, 3}, {2, 4, 6}},            // dependent rows: zero after elimination
        {{1, 1, 1, 1}, {1, 2, 3, 1}, {2, 3, 4, 2}},
    };
    for (const auto& s : systems) {
        LoadSystem(s);
        try {
            SolveLinearSystem(static_cast<int>(s.size()));
            // Reached only if the solver returned, which counts as a failure for a singular
            // system.
            ADD_FAILURE() << "no exception for " << s.size() << " unknowns";
        } catch (const ESingularity& e) {
            EXPECT_STREQ(e.what(), "Gleichungssystem ist singul\xC3\xA4r");
        }
    }
    // A size of 0 or above MaxEquations, and a column index of MaxEquations + 1, are rejected with
    // standard exceptions, not ESingularity.
    EXPECT_THROW(SolveLinearSystem(0), std::invalid_argument);
    EXPECT_THROW(SolveLinearSystem(MaxEquations + 1), std::invalid_argument);
    EXPECT_THROW(EquationCoefficient(0, MaxEquations + 1), std::out_of_range);
}

// CalcCalibration fits value = C0 + C1 * bits through points 0 and 2. For 100 -> 0 and 900 -> 80,
// C1 = 80 / 800 = 0.1 and C0 = 0 - 0.1 * 100 = -10. On failure (equal raw values or a non-finite
// value) it gives C0 = -1 and C1 = 0, and C2 is set to 0 in every case.
TEST(CalcCalibration, LineThroughPointsZeroAndTwo)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::uint16_t Bits0, Bits2;
        float Value0, Value2;
        double C0, C1;
    } cases[] = {
        {100, 900, 0, 80, -10, 0.1},
        {0, 1000, 5, 5, 5, 0},
        {900, 100, 80, 0, -10, 0.1},  // order of the points does not matter
        {500, 500, 0, 80, -1, 0},     // equal raw values: singular
        {100, 900, inf, 80, -1, 0},   // non-finite result counts as a failure
        {100, 900, 0, std::numeric_limits<float>::quiet_NaN(), -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bits0 << "->" << c.Value0 << ", " << c.Bits2 << "->" << c.Value2);
        TRecorderSetup s;
        s.BridgeKalibBits = {c.Bits0, 1, c.Bits2};
        s.BridgeKalibValue = {c.Value0, 12345, c.Value2};  // point 1 is not used
        // Set to 7 so the check shows that CalcCalibration clears it.
        s.CalibC2 = 7;
        CalcCalibration(s);
        EXPECT_NEAR(s.CalibC0, c.C0, 1e-9);
        EXPECT_NEAR(s.CalibC1, c.C1, 1e-12);
        EXPECT_EQ(s.CalibC2, 0.0);
    }
}
