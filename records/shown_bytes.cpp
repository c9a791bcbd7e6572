#include "records/shown_bytes.h"

#include "records/code_page.h"

namespace {

bool Printable(char32_t C)
{
    const bool control = C < 0x20 || (C >= 0x7F && C < 0xA0);
    const bool lineOrDirection = C == 0x2028 || C == 0x2029 || (C >= 0x200E && C <= 0x200F) ||
                                 (C >= 0x202A && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069);
    return !control && !lineOrDirection;
}

// The decoder takes overlong forms and surrogates, which no UTF-8 reader shows.
bool WellFormed(char32_t C, std::size_t Length)
{
    const std::size_t shortest = C < 0x80 ? 1 : C < 0x800 ? 2 : C < 0x10000 ? 3 : 4;
    return Length == shortest && !(C >= 0xD800 && C <= 0xDFFF) && C <= 0x10FFFF;
}

void AppendEscaped(std::string& Out, std::string_view Bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char b : Bytes) {
        const auto byte = static_cast<unsigned char>(b);
        Out += "\\x";
        Out += Hex[byte >> 4];
        Out += Hex[byte & 0xF];
    }
}

}  // namespace

std::string QuotedBytes(std::string_view Bytes, std::size_t MaxShown)
{
    return "'" + ShownBytes(Bytes, MaxShown) + "'";
}

std::string ShownBytes(std::string_view Bytes, std::size_t MaxShown)
{
    std::string out;
    std::size_t pos = 0;
    for (std::size_t shown = 0; pos < Bytes.size() && shown < MaxShown; ++shown) {
        const std::size_t start = pos;
        const char32_t c = NextUtf8Character(Bytes, pos);
        if (c == InvalidUtf8) {
            pos = start + 1;
            AppendEscaped(out, Bytes.substr(start, 1));
        } else if (c == U'\\') {
            out += "\\\\";
        } else if (WellFormed(c, pos - start) && Printable(c)) {
            out.append(Bytes.substr(start, pos - start));
        } else {
            AppendEscaped(out, Bytes.substr(start, pos - start));
        }
    }
    if (pos < Bytes.size())
        out += "...";
    return out;
}
