#include "records/code_page.h"
#include "records/code_page_text.h"

#include <gtest/gtest.h>

namespace {

struct TCharacterCase {
    unsigned char Byte;
    char32_t Character;
};

// The characters of 0x80-0x9F that Latin-1 lacks, the edges of Latin-1 and a byte the code page
// leaves free.
const TCharacterCase CharacterCases[] = {
    {'A', U'A'},     {0x80, U'\u20AC'}, {0x82, U'\u201A'}, {0x85, U'\u2026'}, {0x8A, U'\u0160'},
    {0x8C, U'\u0152'}, {0x91, U'\u2018'}, {0x93, U'\u201C'}, {0x96, U'\u2013'}, {0x97, U'\u2014'},
    {0x99, U'\u2122'}, {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    {0x81, U'\u0081'}};

TEST(CodePage, BytesAndCharactersBothWays)
{
    for (const TCharacterCase& c : CharacterCases) {
        SCOPED_TRACE(static_cast<int>(c.Byte));
        EXPECT_EQ(CodePageCharacter(c.Byte), c.Character);
        EXPECT_EQ(CodePageByte(c.Character), std::optional<unsigned char>(c.Byte));
    }
}

TEST(CodePage, EveryByteSurvivesTheWayThroughUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all)), all);
}

TEST(CodePage, CharactersOutsideAreNamedOnceInOrder)
{
    const std::string text = "Krak\u00f3w \u2013 \u0141\u00f3d\u017a \u0141 5 \u20ac \U0001F600";
    EXPECT_EQ(CharactersNotInCodePage(text), std::u32string(U"\u0141\u017a\U0001F600"));
    EXPECT_TRUE(CharactersNotInCodePage("Krak\u00f3w \u2013 5 \u20ac").empty());
    EXPECT_EQ(Utf8ToCodePage(text), "Krak\xF3w \x96 ?\xF3" "d? ? 5 \x80 ?");
}

TEST(CodePage, FileTextThatIsNoUtf8ReadsAsQuestionMarks)
{
    EXPECT_EQ(Utf8ToCodePage("a\xC3"), "a?");
    EXPECT_EQ(Utf8ToCodePage("a\xE2\x82z"), "a?z");
    // A C1 control written by an earlier version keeps its byte.
    EXPECT_EQ(Utf8ToCodePage("\xC2\x96"), "\x96");
}

}  // namespace

// The refusal names a letter in quotes; a character that would turn the sentence around or show as
// nothing is named by its code, and never put into the message itself.
TEST(CodePage, RefusalNamesInvisibleAndDirectionCharactersByTheirCode)
{
    const struct {
        const char* Name;
        QString Typed;
        QString Named;
    } cases[] = {
        {"letter", QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"), QString::fromUtf8("\"\xC5\x81\", \"\xC5\xBA\" cannot")},
        {"direction override", QString::fromUtf8("AB\xE2\x80\xAE" "12"), "U+202E cannot"},
        {"zero width joiner", QString::fromUtf8("A\xE2\x80\x8D" "B"), "U+200D cannot"},
        {"mark on no letter", QString::fromUtf8("\xCC\x81"), "U+0301 cannot"},
        {"line separator", QString::fromUtf8("A\xE2\x80\xA8" "B"), "U+2028 cannot"},
        {"tag letter", QString::fromUtf8("A\xF3\xA0\x81\xA1"), "U+E0061 cannot"},
        {"right-to-left letter", QString::fromUtf8("\xD7\x90" "12"), "U+05D0 cannot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString message = NotInCodePageMessage(c.Typed);
        EXPECT_TRUE(message.startsWith(c.Named)) << message.toStdString();
        for (const QChar ch : message)
            EXPECT_TRUE(ch.isPrint() && !ch.isMark()) << std::hex << int(ch.unicode());
    }
}
