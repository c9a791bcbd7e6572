/*
 * Tests for PadLeft and PadRight, which fill with the given character up to a width and leave
 * longer strings or a negative width alone. Also tests TrimControlChars, which drops spaces and
 * control bytes from both ends only, keeping embedded NULs and bytes above 127.
 */
#include "records/text_padding.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandStrings, PaddingAndTrimming)
{
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
    EXPECT_EQ(PadLeft("", ' ', 2), "  ");
    EXPECT_EQ(PadLeft(std::string("\0A", 2), '0', 4), std::string("00\0A", 4));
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
