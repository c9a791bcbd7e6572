#pragma once
// A firmware image in Intel HEX text form, as the boot loader takes it: the file's lines passed
// through as 8-bit text and packed, whole lines only, into blocks of at most FirmwareBlockSize
// characters. The records themselves are not interpreted; the checks only make sure that every line
// can be sent, so that the recorder's memory is never erased for a file that cannot be uploaded.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// Lines without their line ends, kept in one buffer with the end of each line: a file of many short
// or empty lines costs a few bytes a line, not a string each. Holds at most MaxFirmwareFileSize
// characters.
class THexLineList {
public:
    THexLineList() = default;
    THexLineList(std::initializer_list<std::string_view> Lines);

    void Append(char C) { FText.push_back(C); }
    void EndLine() { FEnds.push_back(static_cast<std::uint32_t>(FText.size())); }
    void AddLine(std::string_view Line)
    {
        FText += Line;
        EndLine();
    }
    std::size_t size() const { return FEnds.size(); }
    std::string_view operator[](std::size_t Index) const;
    // The memory the list occupies, for checks of its bound.
    std::size_t HeldBytes() const { return FText.capacity() + FEnds.capacity() * sizeof(std::uint32_t); }
    bool operator==(const THexLineList&) const = default;

private:
    std::string FText;
    std::vector<std::uint32_t> FEnds;
};

struct THexLines {
    THexLineList Lines;
    std::string Error;  // empty when the file can be uploaded
    bool Ok() const { return Error.empty(); }
};

// Splits the file's bytes as a text-file reader does: lines end at CR, LF or CR LF, and a line end
// at the very end starts no further line. A byte-order mark (UTF-8, UTF-16 LE or BE) selects the
// encoding; without one the bytes are taken as they are. Then checks the lines (CheckHexLines).
// More than MaxFirmwareFileSize bytes are refused. Name appears in the messages.
THexLines SplitHexText(std::string_view Bytes, const std::string& Name);

// The same from a file; a missing or unreadable file, anything but a regular file (a pipe, a device,
// a folder), or a file larger than MaxFirmwareFileSize gives an error, not an exception. What is not
// a regular file is refused before it is opened for reading, and no more than MaxFirmwareFileSize + 1
// bytes are ever read.
THexLines LoadHexFile(const std::string& FileName);

// Empty when the lines can be uploaded; otherwise the message that tells why not: no lines, a line
// longer than one block, or a character that the recorder's request line cannot carry (control
// characters, or characters beyond 8 bits after a byte-order mark).
std::string CheckHexLines(const THexLineList& Lines, const std::string& Name);

struct THexBlock {
    std::size_t FirstLine = 0;  // index of the block's first line
    std::string Data;           // the lines concatenated, without separators
    bool operator==(const THexBlock&) const = default;
};

// Packs the lines in order: a line joins the block while the block stays within FirmwareBlockSize,
// otherwise it starts the next one. Lines must have passed CheckHexLines.
std::vector<THexBlock> BuildHexBlocks(const THexLineList& Lines);

// The percentage shown before the block starting at line FirstLine of Count lines: (FirstLine + 1)
// / Count x 100, halves to the even neighbour.
int HexBlockPercent(std::size_t FirstLine, std::size_t Count);
