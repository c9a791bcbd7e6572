// Feeds arbitrary bytes to the firmware file loader: it must either refuse the file with a message or
// give lines that the blocks carry completely, in order, none longer than a block.
#include "shell/recorder/hex_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const THexLines hex = SplitHexText(std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz");
    if (!hex.Ok())
        return 0;
    std::string all;
    for (std::size_t i = 0; i < hex.Lines.size(); ++i) {
        const std::string_view line = hex.Lines[i];
        if (line.size() > FirmwareBlockSize || line.find_first_of("\r\n") != std::string_view::npos)
            std::abort();
        all += line;
    }
    std::string sent;
    std::size_t next = 0;
    for (const THexBlock& block : BuildHexBlocks(hex.Lines)) {
        if (block.Data.size() > FirmwareBlockSize || block.FirstLine < next || block.FirstLine >= hex.Lines.size())
            std::abort();
        const int percent = HexBlockPercent(block.FirstLine, hex.Lines.size());
        if (percent < 0 || percent > 100)
            std::abort();
        next = block.FirstLine + 1;
        sent += block.Data;
    }
    if (sent != all)
        std::abort();
    return 0;
}
