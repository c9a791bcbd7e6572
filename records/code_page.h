#pragma once
// The 8-bit text of records, commands and project fields is the Western code page (Windows-1252):
// Latin-1 with the euro sign, dashes, quotes and a few letters in 0x80-0x9F. Project files and the
// GUI hold the same text as Unicode (UTF-8 here).
#include <optional>
#include <string>
#include <string_view>

// The Unicode character of one byte; the five bytes the code page leaves free stand for themselves
// (U+0081 ...), so that any byte read from a recorder survives the way through Unicode and back.
char32_t CodePageCharacter(unsigned char Byte);
// The byte of a character; nullopt for a character the code page cannot hold.
std::optional<unsigned char> CodePageByte(char32_t Character);

// What NextUtf8Character gives for a byte sequence that is no UTF-8.
constexpr char32_t InvalidUtf8 = 0xFFFFFFFF;
// The character of the UTF-8 text starting at Pos, Pos moved past it.
char32_t NextUtf8Character(std::string_view Text, std::size_t& Pos);

std::string CodePageToUtf8(std::string_view Text);
// Characters the code page cannot hold (and bytes that are no UTF-8) become '?': for text written
// by another tool, where no one can be asked.
std::string Utf8ToCodePage(std::string_view Utf8);
// The distinct characters of a UTF-8 text that the code page cannot hold, in order of appearance;
// empty when the whole text can be held.
std::u32string CharactersNotInCodePage(std::string_view Utf8);
