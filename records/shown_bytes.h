#pragma once
// Bytes from a file or a device quoted in a message. Taken raw they could end the message early (a
// NUL, wherever the text passes through a C string), break it (line ends), act on a terminal (escape
// sequences), reorder it (direction marks) or show as nothing useful (bytes that are no UTF-8).
#include <cstddef>
#include <string>
#include <string_view>

// Bytes in single quotes: printable UTF-8 as it is, a backslash doubled, every other byte as \xNN
// (control and invisible characters, a mark on no letter and the fourth and further marks on one);
// after MaxShown characters the rest is left off with "...".
std::string QuotedBytes(std::string_view Bytes, std::size_t MaxShown = 40);
// The same without the quotes, for a text that quotes what it names itself (a library's message).
std::string ShownBytes(std::string_view Bytes, std::size_t MaxShown);

// How much of a project's field or a recorder's text a message shows: the longest text field a
// project keeps (80 characters), so that only a value another tool stored longer is cut.
constexpr std::size_t MaxShownValue = 80;

// How much of a file's name a message shows: as much as of a value, since a name without spaces
// cannot be wrapped and would run off the box.
constexpr std::size_t MaxShownFileName = MaxShownValue;
// A file's name (a path) shown as ShownBytes shows bytes; a longer one keeps its beginning and its
// end, where the file's own name is, with "..." between them.
std::string ShownFileName(std::string_view Path);
