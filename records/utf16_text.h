#pragma once
// Text files saved as "Unicode" by Windows editors: two bytes a character, which the programs' 8-bit
// readers would take for characters and NULs.
#include <string_view>

// With its byte-order mark, or without one: then a NUL in one of the first two bytes, which no 8-bit
// text holds.
bool IsUtf16Text(std::string_view Text);

// IsUtf16Text, and whole two-byte characters none of which is NUL all through: binary data may begin
// like UTF-16 text, but its NULs come in pairs, which no text holds.
bool IsWholeUtf16Text(std::string_view Text);
