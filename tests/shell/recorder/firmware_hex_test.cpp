/*
 * Checks the firmware HEX loader from both ends. SplitHexText turns raw bytes into lines and
 * checks them as a recorder image, and LoadHexFile adds checks on the file itself. BuildHexBlocks
 * and HexBlockPercent cut the accepted lines into upload blocks and give the progress shown before
 * each block. Helpers in the anonymous namespace build records with correct checksums, whole
 * images, CR LF text and UTF-16 encodings, so each case states its content rather than spelling
 * out bytes. Every expected error ends with a CR and the name that was passed in, which is f.hex
 * or the real path.
 */
#include "shell/recorder/hex_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds runs such as a 2000-digit line, which is longer than any block can hold.
std::string Repeat(char C, std::size_t N) { return std::string(N, C); }

// An Intel HEX record with its checksum, without line end.
std::string Record(unsigned Count, unsigned Address, unsigned Type, const std::vector<unsigned>& Bytes)
{
    // Sums the count, both address bytes and the type, then each data byte. The checksum is the
    // two's complement of the low byte: Record(2, 0, 4, {0, 0}) sums to 6 and ends in FA, giving
    // :020000040000FA. The outer % 256 turns a sum that is already a multiple of 256 into 00
    // rather than 100.
    unsigned sum = Count + (Address >> 8) + (Address & 0xFF) + Type;
    // 16 characters hold the longest piece written, which is the 9-character header plus its
    // terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, ":%02X%04X%02X", Count, Address, Type);
    std::string line = text;
    for (const unsigned b : Bytes) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    std::snprintf(text, sizeof text, "%02X", (256 - sum % 256) % 256);
    return line + text;
}

// A data record of Count bytes at Address.
std::string DataAt(unsigned Address, unsigned Count = 1) { return Record(Count, Address, 0, std::vector<unsigned>(Count, 0x5A)); }

// Lines, each ended by CR LF.
std::string Text(const std::vector<std::string>& Lines)
{
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\r\n";
    return text;
}

// Count data records of 16 bytes from address 0 on, and the end-of-file record.
std::string Image(unsigned Count)
{
    std::vector<std::string> lines;
    for (unsigned i = 0; i < Count; ++i)
        lines.push_back(DataAt(16 * i % 0x10000, 16));
    lines.push_back(":00000001FF");
    return Text(lines);
}

// One data byte at address 0, and the end-of-file record.
const std::string Data = ":0100000000FF";
const std::string End = ":00000001FF";

// ASCII text as UTF-16 LE after its byte-order mark.
std::string Utf16Le(const std::string& Text)
{
    // Each character becomes its own byte followed by a zero byte, which encodes ASCII characters
    // only.
    std::string bytes = "\xFF\xFE";
    for (const char c : Text)
        bytes += std::string{c, '\0'};
    return bytes;
}

// The same in big-endian order: the mark FE FF, then a zero byte before each character.
std::string Utf16Be(const std::string& Text)
{
    std::string bytes = "\xFE\xFF";
    for (const char c : Text)
        bytes += std::string{'\0', c};
    return bytes;
}

// The writing end of a pipe, held open while it lives.
struct TOpenWriter {
    // With O_NONBLOCK, opening a pipe's writing end does not wait. When no reader has the pipe
    // open, the open fails with -1, and the destructor then skips the close.
    explicit TOpenWriter(const std::string& Path) : Fd(::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~TOpenWriter()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Fd;
};

}  // namespace

TEST(FirmwareHexFile, LineSplittingAsATextFileReader)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        THexLineList Lines;
    };
    // D1 and D2 are distinct one-byte records, so the order of the split lines shows in the
    // comparison.
    const std::string D = Data, D1 = DataAt(1), D2 = DataAt(2), E = End;
    // CR LF counts as one line end, while LF CR counts as two and leaves an empty line between
    // them. An unterminated last line is still a line, and a final line end adds no line. A
    // byte-order mark selects the encoding and is dropped, and hex digits are kept as written.
    const TCase cases[] = {
        {"CR LF", D + "\r\n" + E + "\r\n", {D, E}},
        {"LF", D + "\n" + E + "\n", {D, E}},
        {"CR", D + "\r" + E + "\r", {D, E}},
        {"no end at the end", D + "\n" + E, {D, E}},
        {"mixed ends", D + "\r\n" + D1 + "\n" + D2 + "\r" + E, {D, D1, D2, E}},
        {"LF CR is two ends", D + "\n\r" + E, {D, "", E}},
        {"empty line kept", D + "\n\n" + E + "\n", {D, "", E}},
        {"UTF-8 mark", "\xEF\xBB\xBF" + D + "\r\n" + E + "\r\n", {D, E}},
        {"UTF-16 LE mark", Utf16Le(D + "\r\n" + E), {D, E}},
        {"UTF-16 BE mark", Utf16Be(D + "\n" + E), {D, E}},
        {"lower-case digits", ":0100000000ff\n" + E, {":0100000000ff", E}},
    };
    for (const TCase& c : cases) {
        // The name is only used in error text, and all of these inputs must be accepted.
        const THexLines hex = SplitHexText(c.Bytes, "f.hex");
        EXPECT_TRUE(hex.Ok()) << c.Name << ": " << hex.Error;
        EXPECT_EQ(hex.Lines, c.Lines) << c.Name;
    }
}

// Only a firmware image reaches the recorder: anything else is refused, naming its first bad line,
// before the boot loader erases the recorder's memory.
struct TFirmwareFileCase {
    const char* Name;
    std::string Bytes;
    std::string Error;  // empty: accepted
};

// gtest prints a failing parameter through this overload; printing only the name keeps
// multi-megabyte strings such as Image(4096) out of the output.
void PrintTo(const TFirmwareFileCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FirmwareFiles : public testing::TestWithParam<TFirmwareFileCase> {};

TEST_P(FirmwareFiles, OnlyAnImageIsAccepted)
{
    // Acceptance is an empty message, so this one comparison checks both the verdict and the exact
    // wording.
    EXPECT_EQ(SplitHexText(GetParam().Bytes, "f.hex").Error, GetParam().Error);
}

// Middle part shared by the per-line format errors. They read "Line N", then this text, then the
// reason, then "):" and the file name.
const std::string NotARecord = " of the firmware file is not an Intel HEX record (";

INSTANTIATE_TEST_SUITE_P(
    Table, FirmwareFiles,
    testing::Values(
        TFirmwareFileCase{"ValidImage",
                          ":020000040000FA\r\n:10000000000102030405060708090A0B0C0D0E0F78\r\n" + End + "\r\n", ""},
        TFirmwareFileCase{"ValidImageInUtf16", Utf16Le(Data + "\r\n" + End + "\r\n"), ""},
        TFirmwareFileCase{"EmptyLinesAround", "\n" + Data + "\n\n" + End + "\n\n", ""},
        TFirmwareFileCase{"LinesOfZero", "0\n0\n0\n", "Line 1" + NotARecord + "it does not start with ':'):\rf.hex"},
        TFirmwareFileCase{"BadChecksum", Data + "\n:0100000000FE\n" + End + "\n",
                          "Line 2" + NotARecord + "its checksum is wrong):\rf.hex"},
        TFirmwareFileCase{"MissingEndRecord", Data + "\n" + DataAt(1) + "\n",
                          "The firmware file has no end-of-file record (:00000001FF):\rf.hex"},
        TFirmwareFileCase{"RecordAfterTheEnd", Data + "\n" + End + "\n" + Data + "\n",
                          "Line 3 of the firmware file follows the end-of-file record in line 2:\rf.hex"},
        TFirmwareFileCase{"OnlyTheEndRecord", End + "\n", "The firmware file holds no data records:\rf.hex"},
        TFirmwareFileCase{"ByteCountTooLarge", ":0200000000FE\n" + End,
                          "Line 1" + NotARecord + "its length does not match its byte count):\rf.hex"},
        TFirmwareFileCase{"TrailingBlank", Data + " \n" + End,
                          "Line 1" + NotARecord + "it holds a character that is not a hexadecimal digit):\rf.hex"},
        TFirmwareFileCase{"TooShort", ":00FF\n" + End,
                          "Line 1" + NotARecord + "its length does not match its byte count):\rf.hex"},
        TFirmwareFileCase{"UnknownType", ":00000006FA\n" + End, "Line 1" + NotARecord + "its record type is unknown):\rf.hex"},
        TFirmwareFileCase{"EndRecordWithData", Data + "\n:01000001FFFF\n",
                          "Line 2" + NotARecord + "its byte count does not fit its record type):\rf.hex"},
        TFirmwareFileCase{"EmptyFile", "", "The firmware file holds no lines:\rf.hex"},
        TFirmwareFileCase{"OnlyLineEnds", "\r\n\n", "The firmware file holds no lines:\rf.hex"},
        TFirmwareFileCase{"ALineLongerThanABlock", Data + "\n:" + Repeat('0', 2000) + "\n",
                          "Line 2" + NotARecord + "its length does not match its byte count):\rf.hex"},
        TFirmwareFileCase{"ATab", Data + "\n:0\t1\n",
                          "Line 2" + NotARecord + "it holds a character that is not a hexadecimal digit):\rf.hex"},
        TFirmwareFileCase{"AnEndOfFileMark", Data + "\n" + End + "\n\x1A",
                          "Line 3 of the firmware file follows the end-of-file record in line 2:\rf.hex"},
        TFirmwareFileCase{"BeyondEightBits", "\xEF\xBB\xBF" + Data + "\n:\xE2\x82\xAC\n",
                          "Line 2" + NotARecord + "it holds a character that is not a hexadecimal digit):\rf.hex"},
        TFirmwareFileCase{"BrokenUtf8", "\xEF\xBB\xBF:\xC3", "The firmware file cannot be read as text:\rf.hex"},
        TFirmwareFileCase{"OddUtf16", "\xFF\xFE:", "The firmware file cannot be read as text:\rf.hex"},
        TFirmwareFileCase{"LoneSurrogateAtTheEnd", std::string("\xFF\xFE\x00\xD8", 4),
                          "The firmware file cannot be read as text:\rf.hex"},
        // Where the data land: inside the program memory (0000 to FFFF), each address once.
        TFirmwareFileCase{"TheWholeMemory", Image(4096), ""},
        TFirmwareFileCase{"LastByteOfTheMemory", Text({DataAt(0xFFFF), End}), ""},
        TFirmwareFileCase{"AddressRecordsOfBaseZero", Text({Record(2, 0, 4, {0, 0}), DataAt(0), Record(2, 0, 2, {0, 0}), DataAt(1), End}), ""},
        TFirmwareFileCase{"SegmentInsideTheMemory", Text({Record(2, 0, 2, {0x0F, 0xFF}), DataAt(0x000F), End}), ""},
        TFirmwareFileCase{"EmptyDataRecordBeyondTheMemory",
                          Text({Record(2, 0, 4, {0, 1}), Record(0, 0, 0, {}), Record(2, 0, 4, {0, 0}), Data, End}), ""},
        TFirmwareFileCase{"TheSameAddressAgain", Text({Data, Data, End}),
                          "Line 2 of the firmware file writes address 0000 a second time (line 1 wrote it first):\rf.hex"},
        TFirmwareFileCase{"MoreDataThanTheMemory", Image(4097),
                          "Line 4097 of the firmware file writes address 0000 a second time (line 1 wrote it first):\rf.hex"},
        TFirmwareFileCase{"OverlappingRecords", Text({DataAt(0x0100, 16), DataAt(0x0200, 16), DataAt(0x010F, 2), End}),
                          "Line 3 of the firmware file writes address 010F a second time (line 1 wrote it first):\rf.hex"},
        TFirmwareFileCase{"OverlapThroughASegment",
                          Text({DataAt(0x1000), Record(2, 0, 2, {0x01, 0x00}), DataAt(0), End}),
                          "Line 3 of the firmware file writes address 1000 a second time (line 1 wrote it first):\rf.hex"},
        TFirmwareFileCase{"RunsPastTheEnd", Text({Data, DataAt(0xFFFF, 2), End}),
                          "Line 2 of the firmware file lies outside the recorder's program memory (0000 to FFFF): its data "
                          "take FFFF to 10000:\rf.hex"},
        TFirmwareFileCase{"LinearBaseBeyondTheMemory", Text({Data, Record(2, 0, 4, {0, 1}), DataAt(0x0010, 16), End}),
                          "Line 3 of the firmware file lies outside the recorder's program memory (0000 to FFFF): its data "
                          "take 10010 to 1001F:\rf.hex"},
        TFirmwareFileCase{"SegmentBeyondTheMemory", Text({Record(2, 0, 2, {0x10, 0x00}), Data, End}),
                          "Line 2 of the firmware file lies outside the recorder's program memory (0000 to FFFF): its data "
                          "take 10000 to 10000:\rf.hex"}),
    [](const testing::TestParamInfo<TFirmwareFileCase>& Info) { return std::string(Info.param.Name); });

TEST(FirmwareHexFile, MissingFileIsAMessage)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("none.hex").toStdString();
    // A path that does not exist gives a read error that names the full path.
    EXPECT_EQ(LoadHexFile(missing).Error, "Cannot read the firmware file:\r" + missing);

    const std::string good = dir.filePath("fw.hex").toStdString();
    // Binary mode keeps the CR LF pairs unchanged. The temporary stream is flushed and closed at
    // the end of the statement, before the load.
    std::ofstream(good, std::ios::binary) << ":020000040000FA\r\n" << Data << "\r\n" << End << "\r\n";
    const THexLines hex = LoadHexFile(good);
    ASSERT_TRUE(hex.Ok()) << hex.Error;
    // Lines come back without their line ends, in file order.
    EXPECT_EQ(hex.Lines, THexLineList({":020000040000FA", Data, End}));
}

// A pipe would hold the open until a writer comes (the program froze for good), a device has no end
// or acts when opened: only a regular file is opened, also through a link.
TEST(FirmwareHexFile, OnlyARegularFileIsOpened)
{
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("pipe.hex").toStdString();
    const std::string linkToPipe = dir.filePath("link.hex").toStdString();
    // A FIFO with no writer: a blocking open for reading would wait until a writer appears. The
    // symbolic link checks that the type is judged by the target, not by the link.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, linkToPipe);
    // /dev/zero never ends, /dev/null is a device, and the directory is not a regular file; each
    // one must get the same refusal.
    for (const std::string& path : {pipe, linkToPipe, std::string("/dev/zero"), std::string("/dev/null"),
                                    dir.path().toStdString()}) {
        // Should the open block after all, a writer releases it and the test fails instead of hanging.
        auto load = std::async(std::launch::async, [&] { return LoadHexFile(path); });
        // Opening the pipe's writing end lets an open that is waiting on the pipe or its link
        // return. Then get() below can finish and the failure is reported.
        if (load.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            TOpenWriter release(pipe);
            ADD_FAILURE() << path << " blocked the open";
        }
        EXPECT_EQ(load.get().Error, "The firmware file is not a regular file:\r" + path);
    }
}

// The line ends of a file cost a few bytes each, not a string each (30 MiB of line ends took 1.24 GB):
// what the loader holds stays a small multiple of the file. 1 MiB shows it; the benchmark
// bench_firmware_file loads files of the full size bound.
TEST(FirmwareHexFile, LineEndFloodIsHeldInAFewBytesALine)
{
    QTemporaryDir dir;
    constexpr std::size_t fileSize = std::size_t{1} << 20;
    struct TCase {
        const char* Name;
        std::string Lead, LineEnd;
        bool Accepted;
    };
    const TCase cases[] = {
        {"LF", Data + "\n" + End + "\n", "\n", true},
        {"one character a line", "", "0\n", false},
        {"UTF-16 line ends", Utf16Le(Data + "\n" + End + "\n"), std::string("\n\0", 2), true},
    };
    for (const TCase& c : cases) {
        const std::string path = dir.filePath("flood.hex").toStdString();
        // Fills the file up to 1 MiB. For LF the lead is 26 bytes, so 1048550 line ends follow.
        // Each one makes an empty line, or a line "0" in the second case.
        const std::size_t repeats = (fileSize - c.Lead.size()) / c.LineEnd.size();
        std::string content = c.Lead;
        content.reserve(fileSize);
        for (std::size_t i = 0; i < repeats; ++i)
            content += c.LineEnd;
        std::ofstream(path, std::ios::binary) << content;
        const THexLines hex = LoadHexFile(path);
        EXPECT_EQ(hex.Ok(), c.Accepted) << c.Name << ": " << hex.Error;
        // Lines are returned even when the file is refused. The lead adds its two record lines,
        // and each repeated line end adds one line, kept even when empty, so the count is exact.
        EXPECT_EQ(hex.Lines.size(), repeats + (c.Lead.empty() ? 0 : 2)) << c.Name;
        // HeldBytes is the loader's own count of what it holds. It must stay within five bytes per
        // file byte.
        EXPECT_LE(hex.Lines.HeldBytes(), 5 * content.size()) << c.Name;
    }
}

// The size bound holds what its reason says: the most wasteful image of the whole program memory (one
// data byte a record, each behind an address record, UTF-16 with its mark) is exactly at it.
TEST(FirmwareHexFile, SizeBoundIsTheMostWastefulFullImage)
{
    // Each address costs a 15-character address record and a 13-character data record, each with
    // CR LF, so 32 characters. 65536 × 32 = 2097152, and the end record adds 13 to make 2097165.
    // UTF-16 doubles that to 4194330, and its mark brings it to 4194332.
    std::string image;
    for (unsigned address = 0; address < 0x10000; ++address)
        image += Record(2, 0, 4, {0, 0}) + "\r\n" + Record(1, address, 0, {address & 0xFF}) + "\r\n";
    image += End + "\r\n";
    const std::string bytes = Utf16Le(image);
    // The image must pass every check, so the bound is reached by a file that is accepted.
    EXPECT_TRUE(SplitHexText(bytes, "f.hex").Ok());
    EXPECT_EQ(bytes.size(), 4194332u);
    EXPECT_EQ(bytes.size(), MaxFirmwareFileSize);
}

// A file larger than any recorder could take is refused by its size without being read.
TEST(FirmwareHexFile, TooLargeIsRefusedBeforeItIsReadWhole)
{
    QTemporaryDir dir;
    const std::string large = dir.filePath("large.hex").toStdString();
    std::ofstream(large, std::ios::binary) << ":00000001FF\r\n";
    // One byte over the bound. Only the size check may refuse it, because otherwise the zero tail
    // would fail as text or records with a different message.
    std::filesystem::resize_file(large, MaxFirmwareFileSize + 1);  // sparse: costs no disk
    const std::string message = "The firmware file is larger than a recorder's memory could take (at most 4194332 bytes):\r";
    EXPECT_EQ(LoadHexFile(large).Error, message + large);
    // The same bound applies to bytes already in memory. Its message wins over the no-lines
    // message these newlines would otherwise give.
    EXPECT_EQ(SplitHexText(std::string(MaxFirmwareFileSize + 1, '\n'), "f.hex").Error, message + "f.hex");
}

TEST(FirmwareHexFile, BlocksHoldWholeLinesUpToTwoThousandCharacters)
{
    struct TCase {
        const char* Name;
        std::vector<std::size_t> Lengths;
        std::vector<std::vector<std::size_t>> Blocks;  // line indices per block
    };
    // A block takes lines while their total length stays at most 2000 characters. 1000 + 1000 fits
    // and 1000 + 1001 does not. With 201 lines of 10, 200 lines (2000 characters) go in the first
    // block. Empty lines add nothing and join the current block.
    const TCase cases[] = {
        {"1000 + 900, then 200", {1000, 900, 200}, {{0, 1}, {2}}},
        {"exactly full", {1000, 1000, 1}, {{0, 1}, {2}}},
        {"one over", {1000, 1001}, {{0}, {1}}},
        {"single line", {11}, {{0}}},
        {"many short lines", std::vector<std::size_t>(201, 10), {}},
        {"empty lines travel along", {1999, 0, 1, 0}, {{0, 1, 2, 3}}},
    };
    for (const TCase& c : cases) {
        THexLineList lines;
        for (std::size_t i = 0; i < c.Lengths.size(); ++i)
            lines.AddLine(std::string(c.Lengths[i], static_cast<char>('A' + i % 26)));
        std::vector<std::vector<std::size_t>> expected = c.Blocks;
        if (expected.empty()) {  // 201 lines of 10: 200 in the first block, the last alone
            expected.resize(2);
            for (std::size_t i = 0; i < 200; ++i)
                expected[0].push_back(i);
            expected[1] = {200};
        }
        std::vector<THexBlock> want;
        for (const auto& indices : expected) {
            // A block holds the index of its first line and its lines' text joined without
            // separators.
            THexBlock b{indices.front(), {}};
            for (std::size_t i : indices)
                b.Data += lines[i];
            want.push_back(b);
        }
        EXPECT_EQ(BuildHexBlocks(lines), want) << c.Name;
    }
}

TEST(FirmwareHexFile, PercentBeforeEachBlock)
{
    struct TCase {
        std::size_t FirstLine, Count;
        int Percent;
    };
    // The cases follow 100 × (FirstLine + 1) / Count, rounded to the nearest whole number with
    // ties to even. For example, 1 of 3 gives 33, 3 of 8 gives 37.5 and so 38, and 1 of 200 gives
    // 0.5 and so 0.
    const TCase cases[] = {
        {0, 3, 33}, {2, 3, 100}, {0, 8, 12} /* 12.5 to even */, {2, 8, 38} /* 37.5 */, {0, 200, 0} /* 0.5 */,
        {0, 1, 100}, {1, 200, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HexBlockPercent(c.FirstLine, c.Count), c.Percent) << c.FirstLine << "/" << c.Count;
}
