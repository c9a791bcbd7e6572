#include "records/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// 0x80-0x9F; 0 marks the five free bytes.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& Out, char32_t C)
{
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

}  // namespace

char32_t NextUtf8Character(std::string_view Text, std::size_t& Pos)
{
    const auto lead = static_cast<unsigned char>(Text[Pos++]);
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF8)
        return InvalidUtf8;
    char32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (Pos >= Text.size() || (static_cast<unsigned char>(Text[Pos]) & 0xC0) != 0x80)
            return InvalidUtf8;
        code = (code << 6) | (static_cast<unsigned char>(Text[Pos++]) & 0x3F);
    }
    return code;
}

char32_t CodePageCharacter(unsigned char Byte)
{
    if (Byte < 0x80 || Byte > 0x9F)
        return Byte;
    const char16_t mapped = HighControls[Byte - 0x80];
    return mapped ? mapped : Byte;
}

std::optional<unsigned char> CodePageByte(char32_t Character)
{
    // The C1 controls U+0080-U+009F stay their own bytes: files of earlier versions kept the bytes
    // 0x80-0x9F so.
    if (Character <= 0xFF)
        return static_cast<unsigned char>(Character);
    const auto* found = std::find(HighControls.begin(), HighControls.end(), Character);
    if (found == HighControls.end())
        return std::nullopt;
    return static_cast<unsigned char>(0x80 + (found - HighControls.begin()));
}

std::string CodePageToUtf8(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (const char c : Text)
        AppendUtf8(out, CodePageCharacter(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCodePage(std::string_view Utf8)
{
    std::string out;
    out.reserve(Utf8.size());
    for (std::size_t pos = 0; pos < Utf8.size();) {
        const char32_t c = NextUtf8Character(Utf8, pos);
        const auto byte = c == InvalidUtf8 ? std::nullopt : CodePageByte(c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

std::u32string CharactersNotInCodePage(std::string_view Utf8)
{
    std::u32string out;
    for (std::size_t pos = 0; pos < Utf8.size();) {
        const char32_t c = NextUtf8Character(Utf8, pos);
        if (c != InvalidUtf8 && !CodePageByte(c) && out.find(c) == std::u32string::npos)
            out += c;
    }
    return out;
}
