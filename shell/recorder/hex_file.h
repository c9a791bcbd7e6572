#pragma once
// A firmware image in Intel HEX text form, as the boot loader takes it: the file's lines passed
// through as 8-bit text and packed, whole lines only, into blocks of at most FirmwareBlockSize
// characters. Every line is checked to be an Intel HEX record before anything is sent, so that the
// recorder's memory is never erased for a file that is not a firmware image.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t FirmwareBlockSize = 2000;

// The recorder's program memory as its boot loader addresses it: the 16-bit address of a record,
// 0000 to FFFF; the recorder's radio module names an MSP430F149, a part of 16-bit addresses. An
// address record may name the base 0 only: data beyond FFFF has nowhere to go.
constexpr std::size_t ProgramMemorySize = std::size_t{1} << 16;

// The largest firmware file that could fill the program memory: one data byte a record
// (":01AAAA00DDCC" and CR LF, 15 characters), each behind an address record of its own
// (":02000004BBBBCC" and CR LF, 17; some tools write one before every record), the end-of-file record
// (":00000001FF" and CR LF, 13), in UTF-16 text (2 bytes a character) after its byte-order mark:
// 4,194,332 bytes. A larger file is refused before it is read.
constexpr std::size_t MaxHexCharsPerDataByte = 15;
constexpr std::size_t AddressRecordChars = 17;
constexpr std::size_t EndRecordChars = 13;
constexpr std::size_t Utf16BytesPerChar = 2;
constexpr std::size_t Utf16MarkBytes = 2;
constexpr std::size_t MaxFirmwareFileSize =
    Utf16MarkBytes +
    Utf16BytesPerChar * (ProgramMemorySize * (MaxHexCharsPerDataByte + AddressRecordChars) + EndRecordChars);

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

// The longest Intel HEX record: ':', byte count, address, type, 255 data bytes and checksum.
constexpr std::size_t MaxHexRecordLength = 1 + 2 * (1 + 2 + 1 + 255 + 1);
static_assert(MaxHexRecordLength <= FirmwareBlockSize, "a record must fit a block");

// Empty when the lines can be uploaded; otherwise the message that tells why not, naming the first
// bad line: every line is an Intel HEX record (':', hexadecimal digits, as many as its byte count
// says, a known record type, a checksum that matches) or empty (empty lines carry nothing and are
// skipped by HEX readers), an end-of-file record ends the records, and at least one record holds
// data: a file without any would leave the recorder erased. Every data byte lies in the program
// memory (address records give the base: segment x 16 or upper address word x 65536) and no address
// is written twice, so the data fit the memory and no line overwrites what another wrote.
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
