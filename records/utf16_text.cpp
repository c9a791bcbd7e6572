#include "records/utf16_text.h"

#include <cstdint>
#include <cstring>

namespace {

// Even in length and without the character U+0000. Four characters a step: a character is a 16-bit
// lane of the word, whatever the byte order, and a lane is zero exactly where the lane test shows.
bool HasNoNulCharacter(std::string_view Text)
{
    if (Text.size() % 2 != 0)
        return false;
    constexpr std::uint64_t Ones = 0x0001000100010001, Highs = 0x8000800080008000;
    std::size_t i = 0;
    for (; i + 8 <= Text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, Text.data() + i, 8);
        if (((word - Ones) & ~word & Highs) != 0)
            return false;
    }
    for (; i < Text.size(); i += 2)
        if ((Text[i] | Text[i + 1]) == 0)
            return false;
    return true;
}

}  // namespace

bool IsUtf16Text(std::string_view Text)
{
    if (Text.starts_with("\xFF\xFE") || Text.starts_with("\xFE\xFF"))
        return true;
    // A missing second byte counts as not NUL: a file of one NUL must be refused as such, or the line
    // end written after it would make it one to refuse at the next reading.
    const bool firstNul = !Text.empty() && Text[0] == '\0';
    const bool secondNul = Text.size() >= 2 && Text[1] == '\0';
    return firstNul != secondNul;
}

bool IsWholeUtf16Text(std::string_view Text)
{
    return IsUtf16Text(Text) && HasNoNulCharacter(Text);
}
