#pragma once
// Command strings: fields padded to their width, replies trimmed of control characters.
#include <string>

std::string PadLeft(const std::string& Text, char Fill, int Width);
std::string PadRight(const std::string& Text, char Fill, int Width);
// Without leading and trailing characters up to the space (codes 0..32).
std::string TrimControlChars(const std::string& Text);
