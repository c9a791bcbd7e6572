#pragma once
// Whole numbers as the user types them into an edit or a grid cell, and the reason given when one
// cannot be taken: a number outside what the field or cell holds is called that, never "not an integer".
#include <cstdint>
#include <string>
#include <string_view>

// A sign or none, then decimal digits, with blanks around: a whole number, however large.
bool IsWholeNumberText(std::string_view Text);

// "'-5' is out of range: the value must be between 0 and 4294967295"
std::string OutOfRangeMessage(std::string_view Text, std::int64_t Min, std::int64_t Max);
