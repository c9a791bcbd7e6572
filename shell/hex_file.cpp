#include "shell/hex_file.h"

#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

std::string UnsendableMessage(std::size_t Line, const std::string& Name)
{
    return "Line " + std::to_string(Line + 1) +
           " of the firmware file holds characters that cannot be sent to the recorder:\r" + Name;
}

bool Sendable(char32_t C) { return C >= 0x20 && C != 0x7F && C <= 0xFF; }

// The file's characters; nullopt when the bytes do not form text of the encoding the mark names.
std::optional<std::u32string> Decode(std::string_view Bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
    std::u32string text;
    if (Bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        if (Bytes.size() % 2 != 0)
            return std::nullopt;
        for (std::size_t i = 2; i < Bytes.size(); i += 2) {
            const char32_t unit = little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A surrogate pair is beyond 8 bits either way; keep one character for it.
                if (i + 2 >= Bytes.size())
                    return std::nullopt;
                i += 2;
                text.push_back(0x10000);
            } else {
                text.push_back(unit);
            }
        }
        return text;
    }
    if (Bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        for (std::size_t i = 3; i < Bytes.size();) {
            const unsigned char lead = byte(i);
            const int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
            if (more < 0 || i + more >= Bytes.size())
                return std::nullopt;
            char32_t c = more == 0 ? lead : lead & (0x3F >> more);
            for (int k = 1; k <= more; ++k) {
                if ((byte(i + k) & 0xC0) != 0x80)
                    return std::nullopt;
                c = c << 6 | (byte(i + k) & 0x3F);
            }
            text.push_back(c);
            i += 1 + more;
        }
        return text;
    }
    for (const char c : Bytes)
        text.push_back(static_cast<unsigned char>(c));
    return text;
}

}  // namespace

THexLines SplitHexText(std::string_view Bytes, const std::string& Name)
{
    THexLines result;
    const std::optional<std::u32string> text = Decode(Bytes);
    if (!text) {
        result.Error = "The firmware file cannot be read as text:\r" + Name;
        return result;
    }
    std::string line;
    bool wide = false;  // the current line holds a character beyond 8 bits
    const auto endLine = [&] {
        if (wide && result.Error.empty())
            result.Error = UnsendableMessage(result.Lines.size(), Name);
        result.Lines.push_back(std::move(line));
        line.clear();
        wide = false;
    };
    for (std::size_t i = 0; i < text->size(); ++i) {
        const char32_t c = (*text)[i];
        if (c == U'\r' || c == U'\n') {
            endLine();
            if (c == U'\r' && i + 1 < text->size() && (*text)[i + 1] == U'\n')
                ++i;
        } else if (c > 0xFF) {
            wide = true;
            line.push_back('?');
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty() || wide)
        endLine();
    if (result.Error.empty())
        result.Error = CheckHexLines(result.Lines, Name);
    return result;
}

THexLines LoadHexFile(const std::string& FileName)
{
    THexLines result;
    const std::string tooLarge = "The firmware file is larger than a recorder's memory could take (at most " +
                                 std::to_string(MaxFirmwareFileSize) + " bytes):\r" + FileName;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(FileName, error);
    if (!error && size > MaxFirmwareFileSize) {
        result.Error = tooLarge;
        return result;
    }
    std::string bytes;
    bool read = false;
    try {
        std::ifstream file(FileName, std::ios::binary);
        if (file) {
            // Also a pipe or a device, whose size is not known beforehand, is read no further.
            std::array<char, 65536> chunk;
            while (bytes.size() <= MaxFirmwareFileSize &&
                   file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())).gcount() > 0)
                bytes.append(chunk.data(), static_cast<std::size_t>(file.gcount()));
            read = !file.bad();
        }
    } catch (const std::exception&) {
        read = false;  // a folder or a device that refuses to be read
    }
    if (!read) {
        result.Error = "Cannot read the firmware file:\r" + FileName;
        return result;
    }
    if (bytes.size() > MaxFirmwareFileSize) {
        result.Error = tooLarge;
        return result;
    }
    return SplitHexText(bytes, FileName);
}

std::string CheckHexLines(const std::vector<std::string>& Lines, const std::string& Name)
{
    bool anyText = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const std::string& line = Lines[i];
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

std::vector<THexBlock> BuildHexBlocks(const std::vector<std::string>& Lines)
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
