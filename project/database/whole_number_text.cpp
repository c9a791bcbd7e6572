/*
 * Tells whether typed text is a signed run of decimal digits once surrounding spaces and tabs are
 * trimmed, and builds the out-of-range message from the text and its bounds.
 */
#include "project/database/whole_number_text.h"

#include <algorithm>

bool IsWholeNumberText(std::string_view Text)
{
    const auto first = Text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    // The trimmed text is never empty here, so front() is valid; a lone sign becomes empty below
    // and is refused.
    Text = Text.substr(first, Text.find_last_not_of(" \t") - first + 1);
    if (Text.front() == '+' || Text.front() == '-')
        Text.remove_prefix(1);
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::string OutOfRangeMessage(std::string_view Text, std::int64_t Min, std::int64_t Max)
{
    return "'" + std::string(Text) + "' is out of range: the value must be between " + std::to_string(Min) +
           " and " + std::to_string(Max);
}
