#include "records/utf16_text.h"

bool IsUtf16Text(std::string_view Text)
{
    if (Text.starts_with("\xFF\xFE") || Text.starts_with("\xFE\xFF"))
        return true;
    return Text.size() >= 2 && (Text[0] == '\0') != (Text[1] == '\0');
}
