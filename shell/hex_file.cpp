#include "shell/hex_file.h"

#include "records/code_page.h"
#include "records/regular_file.h"

#include <cmath>

namespace {

std::string UnsendableMessage(std::size_t Line, const std::string& Name)
{
    return "Line " + std::to_string(Line + 1) +
           " of the firmware file holds characters that cannot be sent to the recorder:\r" + Name;
}

std::string TooLargeMessage(const std::string& Name)
{
    return "The firmware file is larger than a recorder's memory could take (at most " +
           std::to_string(MaxFirmwareFileSize) + " bytes):\r" + Name;
}

bool Sendable(char32_t C) { return C >= 0x20 && C != 0x7F && C <= 0xFF; }

// Passes the file's characters to Emit one by one, so that the text is never held a second time in
// a wider form. False when the bytes do not form text of the encoding the mark names.
template <class TEmit>
bool DecodeText(std::string_view Bytes, TEmit&& Emit)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
    if (Bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        if (Bytes.size() % 2 != 0)
            return false;
        for (std::size_t i = 2; i < Bytes.size(); i += 2) {
            const char32_t unit = little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A surrogate pair is beyond 8 bits either way; keep one character for it.
                if (i + 2 >= Bytes.size())
                    return false;
                i += 2;
                Emit(0x10000);
            } else {
                Emit(unit);
            }
        }
        return true;
    }
    if (Bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        for (std::size_t i = 3; i < Bytes.size();) {
            const char32_t c = NextUtf8Character(Bytes, i);
            if (c == InvalidUtf8)
                return false;
            Emit(c);
        }
        return true;
    }
    for (const char c : Bytes)
        Emit(static_cast<unsigned char>(c));
    return true;
}

}  // namespace

THexLineList::THexLineList(std::initializer_list<std::string_view> Lines)
{
    for (const std::string_view line : Lines)
        AddLine(line);
}

std::string_view THexLineList::operator[](std::size_t Index) const
{
    const std::size_t begin = Index == 0 ? 0 : FEnds[Index - 1];
    return std::string_view(FText).substr(begin, FEnds[Index] - begin);
}

THexLines SplitHexText(std::string_view Bytes, const std::string& Name)
{
    THexLines result;
    if (Bytes.size() > MaxFirmwareFileSize) {
        result.Error = TooLargeMessage(Name);
        return result;
    }
    THexLineList& lines = result.Lines;
    std::string unsendable;  // the message for the first line with a character beyond 8 bits
    bool lineStarted = false, wide = false, afterCR = false;
    const auto endLine = [&] {
        if (wide && unsendable.empty())
            unsendable = UnsendableMessage(lines.size(), Name);
        lines.EndLine();
        lineStarted = wide = false;
    };
    const bool decoded = DecodeText(Bytes, [&](char32_t c) {
        const bool lfOfCRLF = afterCR && c == U'\n';
        afterCR = c == U'\r';
        if (lfOfCRLF)
            return;
        if (c == U'\r' || c == U'\n') {
            endLine();
            return;
        }
        lineStarted = true;
        wide = wide || c > 0xFF;
        lines.Append(c > 0xFF ? '?' : static_cast<char>(c));
    });
    if (!decoded) {
        result = {};
        result.Error = "The firmware file cannot be read as text:\r" + Name;
        return result;
    }
    if (lineStarted)
        endLine();
    result.Error = unsendable.empty() ? CheckHexLines(lines, Name) : unsendable;
    return result;
}

THexLines LoadHexFile(const std::string& FileName)
{
    std::string bytes;
    switch (ReadRegularFile(FileName, MaxFirmwareFileSize, bytes).Outcome) {
    case TFileRead::Done:
        return SplitHexText(bytes, FileName);
    case TFileRead::NotRegular:
        return {{}, "The firmware file is not a regular file:\r" + FileName};
    case TFileRead::TooLarge:
        return {{}, TooLargeMessage(FileName)};
    case TFileRead::CannotRead:
        break;
    }
    return {{}, "Cannot read the firmware file:\r" + FileName};
}

std::string CheckHexLines(const THexLineList& Lines, const std::string& Name)
{
    bool anyText = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const std::string_view line = Lines[i];
        if (line.size() > FirmwareBlockSize)
            return "Line " + std::to_string(i + 1) + " of the firmware file is longer than " +
                   std::to_string(FirmwareBlockSize) + " characters:\r" + Name;
        for (const char c : line)
            if (!Sendable(static_cast<unsigned char>(c)))
                return UnsendableMessage(i, Name);
        anyText = anyText || !line.empty();
    }
    if (!anyText)
        return "The firmware file holds no lines:\r" + Name;
    return {};
}

std::vector<THexBlock> BuildHexBlocks(const THexLineList& Lines)
{
    std::vector<THexBlock> blocks;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (blocks.empty() || blocks.back().Data.size() + Lines[i].size() > FirmwareBlockSize)
            blocks.push_back({i, {}});
        blocks.back().Data += Lines[i];
    }
    return blocks;
}

int HexBlockPercent(std::size_t FirstLine, std::size_t Count)
{
    return static_cast<int>(std::nearbyint(static_cast<double>(FirstLine + 1) / static_cast<double>(Count) * 100.0));
}
