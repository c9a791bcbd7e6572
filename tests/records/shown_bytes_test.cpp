/*
 * Tests for QuotedBytes, ShownBytes and ShownFileName. Text is put in single quotes, and printable
 * ASCII and well-formed UTF-8 of drawn characters stay as they are. Every other byte, including
 * each byte of a malformed, control or invisible sequence, is written as a backslash, x and two
 * upper-case hex digits. An optional limit counts shown characters and ends a cut text with '...'.
 * File names keep their start and their end.
 */
#include "records/shown_bytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(QuotedBytes, ShowsEveryByteAndNeverARawOne)
{
    // A backslash in the input is doubled, so an input that already looks like an escape cannot
    // pass for one; invalid sequences are escaped byte by byte rather than dropped.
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
    // The limit bounds the shown characters; a text that exactly reaches it gets no dots.
    EXPECT_EQ("'abc'", QuotedBytes("abc", 3));
    EXPECT_EQ("'ab...'", QuotedBytes("abc", 2));
    // Characters are counted, not bytes: a letter is never cut in its middle.
    EXPECT_EQ("'\xC2\xB5\xC2\xB5...'", QuotedBytes("\xC2\xB5\xC2\xB5\xC2\xB5", 2));
    // An escaped byte counts as one character, though it takes four bytes of output.
    EXPECT_EQ("'\\x00\\x01...'", QuotedBytes("\0\1\2"s, 2));
}

// Characters that draw nothing can still hide, join or reorder what a message says about a value.
TEST(QuotedBytes, InvisibleCharactersAreShownByTheirBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"Arabic letter mark", "a\xD8\x9C" "b", "'a\\xD8\\x9Cb'"},
        {"zero width space", "a\xE2\x80\x8B" "b", "'a\\xE2\\x80\\x8Bb'"},
        {"zero width non-joiner", "a\xE2\x80\x8C" "b", "'a\\xE2\\x80\\x8Cb'"},
        {"zero width joiner", "a\xE2\x80\x8D" "b", "'a\\xE2\\x80\\x8Db'"},
        {"word joiner", "a\xE2\x81\xA0" "b", "'a\\xE2\\x81\\xA0b'"},
        {"byte order mark", "\xEF\xBB\xBF" "a", "'\\xEF\\xBB\\xBFa'"},
        {"interlinear annotation", "a\xEF\xBF\xB9" "b\xEF\xBF\xBA" "c\xEF\xBF\xBB", "'a\\xEF\\xBF\\xB9b\\xEF\\xBF\\xBAc\\xEF\\xBF\\xBB'"},
        {"first tag character", "a\xF3\xA0\x80\x80", "'a\\xF3\\xA0\\x80\\x80'"},
        {"tag letter", "a\xF3\xA0\x81\xA1", "'a\\xF3\\xA0\\x81\\xA1'"},
        {"cancel tag", "a\xF3\xA0\x81\xBF", "'a\\xF3\\xA0\\x81\\xBF'"},
        {"soft hyphen", "a\xC2\xAD" "b", "'a\\xC2\\xADb'"},
        {"visible neighbours stay", "\xE2\x80\x8A\xE2\x80\x90\xEF\xBF\xBC", "'\xE2\x80\x8A\xE2\x80\x90\xEF\xBF\xBC'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, QuotedBytes(c.bytes));
    }
}

// A few marks on one letter are writing (Vietnamese puts two on one); more only pile up over the
// lines around the text.
TEST(QuotedBytes, ALetterKeepsAFewMarksAndTheRestAreShownByTheirBytes)
{
    const std::string acute = "\xCC\x81", grave = "\xCC\x80", hook = "\xCC\x89";
    EXPECT_EQ(QuotedBytes("e" + acute + "x"), "'e" + acute + "x'");
    EXPECT_EQ(QuotedBytes("a" + grave + hook + acute + "b"), "'a" + grave + hook + acute + "b'");
    // Three marks stay on the letter; the fourth is escaped.
    EXPECT_EQ(QuotedBytes("a" + grave + hook + acute + acute + "b"), "'a" + grave + hook + acute + "\\xCC\\x81b'");
    // A mark on no letter would sit on the quote or on an escape.
    EXPECT_EQ(QuotedBytes(acute + "a"), "'\\xCC\\x81a'");
    // The newline is escaped, and the mark after it then has no letter, so it is escaped too.
    EXPECT_EQ(QuotedBytes("\n" + acute), "'\\x0A\\xCC\\x81'");

    std::string zalgo = "A";
    for (int i = 0; i < 79; ++i)
        zalgo += acute;
    // One letter with 79 marks, shown with the MaxShownValue limit: the first three marks follow
    // the A raw, and no raw mark appears after them.
    const std::string shown = ShownBytes(zalgo, MaxShownValue);
    EXPECT_EQ(shown.substr(0, 1 + 3 * acute.size()), "A" + acute + acute + acute);
    EXPECT_EQ(shown.find(acute, 1 + 3 * acute.size()), std::string::npos) << shown;
}

TEST(ShownFileName, AShortNameIsShownWholeAndALongOneKeepsItsEnd)
{
    EXPECT_EQ(ShownFileName("/home/field/line 4/span 12.kd3"), "/home/field/line 4/span 12.kd3");
    // Short names are escaped like values, but they are neither quoted nor cut.
    EXPECT_EQ(ShownFileName("/p/a\xE2\x80\xAE" "3dk.x\n"), "/p/a\\xE2\\x80\\xAE3dk.x\\x0A");

    const std::string longName = "/home/" + std::string(6000, 'n') + "\xE2\x80\xAE" "3dk.txt.kd3";
    const std::string shown = ShownFileName(longName);
    EXPECT_LE(shown.size(), MaxShownFileName + 12);  // one escaped character holds 12 bytes
    EXPECT_EQ(shown.substr(0, 10), "/home/nnnn");
    EXPECT_NE(shown.find("..."), std::string::npos);
    // The last 23 bytes are the 12-byte escape and the 11 characters after it, so the kept end
    // shows the escape in full.
    EXPECT_EQ(shown.substr(shown.size() - 23), "\\xE2\\x80\\xAE3dk.txt.kd3") << shown;

    // Exactly as long as shown: whole; one character more: cut.
    const std::string fits(MaxShownFileName, 'f');
    EXPECT_EQ(ShownFileName(fits), fits);
    // One character over the limit is cut to exactly MaxShownFileName bytes, and the last
    // character still survives.
    EXPECT_EQ(ShownFileName(fits + "g").size(), MaxShownFileName);
    EXPECT_EQ(ShownFileName(fits + "g").back(), 'g');
}
