#include "records/shown_bytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(QuotedBytes, ShowsEveryByteAndNeverARawOne)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain text", "12.5 Hz", "'12.5 Hz'"},
        {"empty", "", "''"},
        {"NUL and what follows it", "1\0002"s, "'1\\x002'"},
        {"line ends and tab", "a\r\nb\tc", "'a\\x0D\\x0Ab\\x09c'"},
        {"escape sequence", "\x1B[2J", "'\\x1B[2J'"},
        {"DEL", "\x7F", "'\\x7F'"},
        {"a backslash stays apart from an escape", "\\x00", "'\\\\x00'"},
        {"UTF-8 letters", "\xC2\xB5m \xE2\x82\xAC", "'\xC2\xB5m \xE2\x82\xAC'"},
        {"8-bit byte that is no UTF-8", "\xB5m", "'\\xB5m'"},
        {"cut UTF-8 sequence", "a\xE2\x82", "'a\\xE2\\x82'"},
        {"overlong form of a letter", "\xC1\x81", "'\\xC1\\x81'"},
        {"overlong NUL", "\xC0\x80", "'\\xC0\\x80'"},
        {"surrogate", "\xED\xA0\x80", "'\\xED\\xA0\\x80'"},
        {"C1 control", "\xC2\x85", "'\\xC2\\x85'"},
        {"direction override", "a\xE2\x80\xAE" "b", "'a\\xE2\\x80\\xAEb'"},
        {"line separator", "a\xE2\x80\xA8", "'a\\xE2\\x80\\xA8'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, QuotedBytes(c.bytes));
    }
}

TEST(QuotedBytes, LongTextIsCutAfterTheShownCharacters)
{
    EXPECT_EQ("'abc'", QuotedBytes("abc", 3));
    EXPECT_EQ("'ab...'", QuotedBytes("abc", 2));
    // Characters are counted, not bytes: a letter is never cut in its middle.
    EXPECT_EQ("'\xC2\xB5\xC2\xB5...'", QuotedBytes("\xC2\xB5\xC2\xB5\xC2\xB5", 2));
    EXPECT_EQ("'\\x00\\x01...'", QuotedBytes("\0\1\2"s, 2));
}
