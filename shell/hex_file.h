#pragma once
// A firmware image in Intel HEX text form, as the boot loader takes it: the file's lines passed
// through as 8-bit text and packed, whole lines only, into blocks of at most FirmwareBlockSize
// characters. The records themselves are not interpreted; the checks only make sure that every line
// can be sent, so that the recorder's memory is never erased for a file that cannot be uploaded.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t FirmwareBlockSize = 2000;

// The largest firmware file that could fill a recorder's program memory. Bounded by the 1 MiB that
// Intel HEX addresses with segment addressing (20-bit addresses), written in the most wasteful form
// (one data byte a record: ":01AAAA00DDCC" and CR LF, 15 characters a byte), in UTF-16 text (2 bytes a
// character): 30 MiB. A larger file is refused before it is read.
constexpr std::size_t FirmwareAddressSpace = std::size_t{1} << 20;
constexpr std::size_t MaxHexCharsPerDataByte = 15;
constexpr std::size_t MaxFirmwareFileSize = FirmwareAddressSpace * MaxHexCharsPerDataByte * 2;

struct THexLines {
    std::vector<std::string> Lines;  // without their line ends
    std::string Error;               // empty when the file can be uploaded
    bool Ok() const { return Error.empty(); }
};

// Splits the file's bytes as a text-file reader does: lines end at CR, LF or CR LF, and a line end
// at the very end starts no further line. A byte-order mark (UTF-8, UTF-16 LE or BE) selects the
// encoding; without one the bytes are taken as they are. Then checks the lines (CheckHexLines).
// Name appears in the messages.
THexLines SplitHexText(std::string_view Bytes, const std::string& Name);

// The same from a file; a missing or unreadable file, or one larger than MaxFirmwareFileSize, gives an
// error, not an exception. No more than MaxFirmwareFileSize + 1 bytes are ever read.
THexLines LoadHexFile(const std::string& FileName);

// Empty when the lines can be uploaded; otherwise the message that tells why not: no lines, a line
// longer than one block, or a character that the recorder's request line cannot carry (control
// characters, or characters beyond 8 bits after a byte-order mark).
std::string CheckHexLines(const std::vector<std::string>& Lines, const std::string& Name);

struct THexBlock {
    std::size_t FirstLine = 0;  // index of the block's first line
    std::string Data;           // the lines concatenated, without separators
    bool operator==(const THexBlock&) const = default;
};

// Packs the lines in order: a line joins the block while the block stays within FirmwareBlockSize,
// otherwise it starts the next one. Lines must have passed CheckHexLines.
std::vector<THexBlock> BuildHexBlocks(const std::vector<std::string>& Lines);

// The percentage shown before the block starting at line FirstLine of Count lines: (FirstLine + 1)
// / Count x 100, halves to the even neighbour.
int HexBlockPercent(std::size_t FirstLine, std::size_t Count);
