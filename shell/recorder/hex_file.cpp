#include "shell/recorder/hex_file.h"

#include "records/code_page.h"
#include "records/regular_file.h"
#include "records/shown_bytes.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

std::string TooLargeMessage(const std::string& Name)
{
    return "The firmware file is larger than a recorder's memory could take (at most " +
           std::to_string(MaxFirmwareFileSize) + " bytes):\r" + ShownFileName(Name);
}

std::string LineMessage(std::size_t Line, const std::string& What, const std::string& Name)
{
    return "Line " + std::to_string(Line + 1) + " of the firmware file " + What + ":\r" + ShownFileName(Name);
}

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

enum THexRecordType {
    DataRecord = 0,
    EndOfFileRecord = 1,
    ExtendedSegmentAddress = 2,
    ExtendedLinearAddress = 4,
};

struct THexRecord {
    std::string Fault;  // empty for a record
    int Type = -1;
    std::size_t DataBytes = 0;
    std::size_t Address = 0;  // the record's own 16-bit address field
    std::size_t Value = 0;    // the first two data bytes, big-endian: an address record's base
};

// The byte count each record type other than data must have (types 0 to 5).
constexpr int FixedByteCount[] = {-1, 0, 2, 4, 2, 4};

THexRecord ParseHexRecord(std::string_view Line)
{
    THexRecord record;
    if (Line.empty() || Line[0] != ':') {
        record.Fault = "it does not start with ':'";
        return record;
    }
    const std::string_view digits = Line.substr(1);
    for (const char c : digits)
        if (HexDigit(c) < 0) {
            record.Fault = "it holds a character that is not a hexadecimal digit";
            return record;
        }
    const auto byteAt = [&](std::size_t i) { return HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]); };
    // Byte count, two address bytes, type, the data and the checksum.
    if (digits.size() < 10 || digits.size() != 2 * (5 + static_cast<std::size_t>(byteAt(0)))) {
        record.Fault = "its length does not match its byte count";
        return record;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < digits.size() / 2; ++i)
        sum += static_cast<unsigned>(byteAt(i));
    if (sum % 256 != 0) {
        record.Fault = "its checksum is wrong";
        return record;
    }
    const int type = byteAt(3);
    if (type >= static_cast<int>(std::size(FixedByteCount))) {
        record.Fault = "its record type is unknown";
        return record;
    }
    record.DataBytes = static_cast<std::size_t>(byteAt(0));
    if (FixedByteCount[type] >= 0 && static_cast<int>(record.DataBytes) != FixedByteCount[type]) {
        record.Fault = "its byte count does not fit its record type";
        return record;
    }
    record.Type = type;
    record.Address = static_cast<std::size_t>(byteAt(1) * 256 + byteAt(2));
    if (record.DataBytes >= 2)
        record.Value = static_cast<std::size_t>(byteAt(4) * 256 + byteAt(5));
    return record;
}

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
    bool lineStarted = false, afterCR = false;
    const auto endLine = [&] {
        lines.EndLine();
        lineStarted = false;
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
        // A character beyond 8 bits is no hexadecimal digit either: the check names its line.
        lines.Append(c > 0xFF ? '?' : static_cast<char>(c));
    });
    if (!decoded) {
        result = {};
        result.Error = "The firmware file cannot be read as text:\r" + ShownFileName(Name);
        return result;
    }
    if (lineStarted)
        endLine();
    result.Error = CheckHexLines(lines, Name);
    return result;
}

THexLines LoadHexFile(const std::string& FileName)
{
    std::string bytes;
    switch (ReadRegularFile(FileName, MaxFirmwareFileSize, bytes).Outcome) {
    case TFileRead::Done:
        return SplitHexText(bytes, FileName);
    case TFileRead::NotRegular:
        return {{}, "The firmware file is not a regular file:\r" + ShownFileName(FileName)};
    case TFileRead::TooLarge:
        return {{}, TooLargeMessage(FileName)};
    case TFileRead::CannotRead:
        break;
    }
    return {{}, "Cannot read the firmware file:\r" + ShownFileName(FileName)};
}

namespace {

// At least four hexadecimal digits, more beyond FFFF.
std::string HexAddress(std::size_t Value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04zX", Value);
    return text;
}

// Where each data byte of the file lands: refuses a byte outside the program memory and a byte that
// an earlier line wrote already (a flash cell is written once after the erase; a second write would
// leave neither line's value, and a file that repeats its addresses can outgrow the memory many
// times over).
class TProgramMemoryMap {
public:
    // The base that address records set for the data records after them.
    void SetBase(const THexRecord& Record)
    {
        Base = Record.Type == ExtendedSegmentAddress ? Record.Value * 16 : Record.Value << 16;
    }
    // Empty when the record's bytes can be written; else why not, for the line's message.
    std::string Write(const THexRecord& Record, std::size_t Line)
    {
        const std::size_t first = Base + Record.Address;
        const std::size_t end = first + Record.DataBytes;
        if (end > ProgramMemorySize)
            return "lies outside the recorder's program memory (0000 to " + HexAddress(ProgramMemorySize - 1) +
                   "): its data take " + HexAddress(first) + " to " + HexAddress(end - 1);
        for (std::size_t address = first; address < end; ++address)
            if (WrittenBy[address] != 0)
                return "writes address " + HexAddress(address) + " a second time (line " +
                       std::to_string(WrittenBy[address]) + " wrote it first)";
        for (std::size_t address = first; address < end; ++address)
            WrittenBy[address] = static_cast<std::uint32_t>(Line + 1);
        return {};
    }

private:
    std::size_t Base = 0;
    std::vector<std::uint32_t> WrittenBy = std::vector<std::uint32_t>(ProgramMemorySize);  // line number, 0: free
};

}  // namespace

std::string CheckHexLines(const THexLineList& Lines, const std::string& Name)
{
    bool anyRecord = false, anyData = false;
    std::size_t endRecord = 0;  // the line after the end-of-file record; 0 while none was seen
    TProgramMemoryMap memory;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const std::string_view line = Lines[i];
        if (line.empty())
            continue;
        // What follows the end would still reach the boot loader, which reads on past it.
        if (endRecord != 0)
            return LineMessage(i, "follows the end-of-file record in line " + std::to_string(endRecord), Name);
        const THexRecord record = ParseHexRecord(line);
        if (!record.Fault.empty())
            return LineMessage(i, "is not an Intel HEX record (" + record.Fault + ")", Name);
        anyRecord = true;
        anyData = anyData || (record.Type == DataRecord && record.DataBytes > 0);
        if (record.Type == ExtendedSegmentAddress || record.Type == ExtendedLinearAddress)
            memory.SetBase(record);
        if (record.Type == DataRecord && record.DataBytes > 0) {
            const std::string fault = memory.Write(record, i);
            if (!fault.empty())
                return LineMessage(i, fault, Name);
        }
        if (record.Type == EndOfFileRecord)
            endRecord = i + 1;
    }
    if (!anyRecord)
        return "The firmware file holds no lines:\r" + ShownFileName(Name);
    if (endRecord == 0)
        return "The firmware file has no end-of-file record (:00000001FF):\r" + ShownFileName(Name);
    if (!anyData)
        return "The firmware file holds no data records:\r" + ShownFileName(Name);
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
