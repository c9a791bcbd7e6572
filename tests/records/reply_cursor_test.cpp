/*
 * Tests for the reply readers on a TReplyCursor. Each big-endian reader takes its width from Pos
 * and moves Pos on by it. ReadFixedString keeps text up to the first zero byte but always moves on
 * by the full length. A read that needs bytes past the cursor's end returns 0 or cut text, sets
 * Overrun, and still moves Pos by the full width.
 */
#include "records/reply_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
using TBytes = std::vector<std::uint8_t>;

// Copies each char as one byte, so payloads built with an explicit length keep their embedded NUL
// bytes.
TBytes Bytes(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}
}  // namespace

TEST(ReplyReaders, BigEndianValuesAtTheirBoundaries)
{
    // The values lie back to back, 32 bytes in all, so the final Pos check proves that each reader
    // moved on by exactly its own width.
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
        // The extra '#' keeps one byte past the field, so the Pos check shows the reader stops at
        // Length and not at the payload's end, without any overrun.
        const TBytes payload = Bytes(c.Payload + "#");
        TReplyCursor cursor(payload.data(), payload.size());
        // Starts non-empty so the check shows the text is replaced, not appended to.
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
    // The bytes past the limit exist in memory, so a reader that ignored the limit would return
    // them instead of 0.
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
        // Each reader gets one byte less than its width, so every one overruns; for Byte and
        // ShortInt that is an empty cursor. Pos still ends Width bytes in, past the limit.
        TReplyCursor r(buffer.data(), n.Width - 1);
        EXPECT_EQ(n.Read(r), 0u) << n.Name;
        EXPECT_TRUE(r.Overrun) << n.Name;
        EXPECT_EQ(r.Pos, buffer.data() + n.Width) << n.Name;
    }

    const TBytes text = Bytes("ABCDEFG");
    TReplyCursor t(text.data(), 3);
    std::string s;
    ReadFixedString(t, 6, s);
    EXPECT_EQ(s, "ABC");
    EXPECT_EQ(t.Pos, text.data() + 6);
}
