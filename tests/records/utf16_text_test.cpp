#include "records/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The characters in UTF-16 of the given byte order, after Mark.
std::string Utf16(const std::string& Mark, bool LittleEndian, const std::string& Characters = "4711\r\n12.5\r\n")
{
    std::string bytes = Mark;
    for (const char c : Characters)
        bytes += LittleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

}  // namespace

// UTF-16 text is told from binary data that merely begins like it, wherever its first NUL character
// lies: in the first bytes, among whole words of four characters, or in the last ones.
TEST(IsWholeUtf16Text, TellsUtf16TextFromBinaryData)
{
    const struct {
        const char* name;
        std::string bytes;
        bool utf16;
    } cases[] = {
        {"empty", "", false},
        {"ANSI text", "4711\r\n12.5\xB5m\r\n", false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "12.5\r\n", false},
        {"little endian", Utf16("\xFF\xFE", true), true},
        {"big endian", Utf16("\xFE\xFF", false), true},
        {"little endian without its mark", Utf16("", true), true},
        {"big endian without its mark", Utf16("", false), true},
        // U+0100 and U+4E2D: characters with a NUL byte of their own, and none at all.
        {"beyond Latin-1", "\xFF\xFE" "A\0\0\x01\x2D\x4E"s, true},
        {"mark without NULs", "\xFF\xFE\x2D\x4E", true},
        {"begins like UTF-16, then a NUL character", "\x01\0\0\0\x10\0\0\0"s, false},
        {"NUL character among whole words", Utf16("\xFF\xFE", true, "4711\r\n") + "\0\0"s + Utf16("", true, "12.5\r\n"),
         false},
        {"NUL character last", Utf16("\xFF\xFE", true) + "\0\0"s, false},
        {"cut in a character", Utf16("\xFF\xFE", true) + "A", false},
        {"one NUL byte", "\0"s, false},
        {"executable", "\x7F" "ELF\x02\x01\x01\0\0\0"s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.utf16, IsWholeUtf16Text(c.bytes));
    }
}
