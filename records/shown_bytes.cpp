#include "records/shown_bytes.h"

#include "records/code_page.h"

#include <QChar>

#include <vector>

namespace {

struct TRange {
    char32_t First, Last;
};

// Characters that draw nothing yet act on the text around them or hide in it: line and paragraph
// separators, direction marks, embeddings and isolates, the characters a reader is to ignore (the
// soft hyphen, zero-width spaces and joiners, the word joiner, the byte order mark, fillers, tags)
// and the interlinear annotation marks, which hide the text between them. Variation selectors only
// choose the look of the letter before them: they count as its marks.
constexpr TRange Invisible[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE00FF}, {0xE01F0, 0xE0FFF},
};

// More marks on one letter pile up over the lines around it.
constexpr std::size_t MaxMarksOnALetter = 3;

bool Printable(char32_t C)
{
    if (C < 0x20 || (C >= 0x7F && C < 0xA0))
        return false;
    for (const TRange& r : Invisible)
        if (C >= r.First && C <= r.Last)
            return false;
    return true;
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

// Where each character of Bytes starts, as ShownBytes counts them.
std::vector<std::size_t> CharacterStarts(std::string_view Bytes)
{
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < Bytes.size();) {
        starts.push_back(pos);
        const std::size_t start = pos;
        if (NextUtf8Character(Bytes, pos) == InvalidUtf8)
            pos = start + 1;
    }
    return starts;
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
    // How many more marks the character shown last may carry: none on an escape or a quote.
    std::size_t markRoom = 0;
    for (std::size_t shown = 0; pos < Bytes.size() && shown < MaxShown; ++shown) {
        const std::size_t start = pos;
        const char32_t c = NextUtf8Character(Bytes, pos);
        if (c == InvalidUtf8) {
            pos = start + 1;
            AppendEscaped(out, Bytes.substr(start, 1));
            markRoom = 0;
        } else if (c == U'\\') {
            out += "\\\\";
            markRoom = 0;
        } else if (!WellFormed(c, pos - start) || !Printable(c) || (QChar::isMark(c) && markRoom == 0)) {
            AppendEscaped(out, Bytes.substr(start, pos - start));
            markRoom = 0;
        } else {
            out.append(Bytes.substr(start, pos - start));
            markRoom = QChar::isMark(c) ? markRoom - 1 : MaxMarksOnALetter;
        }
    }
    if (pos < Bytes.size())
        out += "...";
    return out;
}

std::string ShownFileName(std::string_view Path)
{
    const std::vector<std::size_t> starts = CharacterStarts(Path);
    if (starts.size() <= MaxShownFileName)
        return ShownBytes(Path, MaxShownFileName);
    constexpr std::size_t head = MaxShownFileName / 4, tail = MaxShownFileName - head - 3;
    return ShownBytes(Path.substr(0, starts[head]), head) + "..." +
           ShownBytes(Path.substr(starts[starts.size() - tail]), tail);
}
