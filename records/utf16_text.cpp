#include "records/utf16_text.h"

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
