/*
 * Checks the firmware loader from raw bytes to send blocks. SplitHexText decodes the text,
 * honouring UTF-8 and UTF-16 byte-order marks and taking unmarked bytes as 8-bit, then splits it
 * into lines or returns an error naming the file after a "\r". LoadHexFile opens only regular
 * files and checks their size before reading. BuildHexBlocks packs the resulting line list into
 * blocks of whole lines, and HexBlockPercent gives the progress shown before each block. Error
 * messages are compared as whole strings.
 */
#include "shell/hex_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Repeat(char C, std::size_t N) { return std::string(N, C); }

// The writing end of a pipe, held open while it lives.
struct TOpenWriter {
    // Opening the write end of a FIFO while a reader waits in its open lets that open return; with
    // O_NONBLOCK the writer itself never waits, and Fd is -1 when the open fails.
    explicit TOpenWriter(const std::string& Path) : Fd(::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~TOpenWriter()
    {
        // Only a descriptor that was actually opened is closed.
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
    // CR, LF and CR LF each end a line, LF followed by CR counts as two ends, a missing last end
    // still yields the line, and a final end adds no empty line. After a UTF-8 mark, C3 A9 becomes
    // the single character E9. "\0001" is an octal zero followed by '1', which is why the UTF-16
    // strings carry explicit lengths; the 12 little-endian bytes decode to ":1\r\n:", which gives
    // ":1" and ":".
    const TCase cases[] = {
        {"CR LF", ":10\r\n:20\r\n", {":10", ":20"}},
        {"LF", ":10\n:20\n", {":10", ":20"}},
        {"CR", ":10\r:20\r", {":10", ":20"}},
        {"no end at the end", ":10\n:20", {":10", ":20"}},
        {"mixed ends", ":1\r\n:2\n:3\r:4", {":1", ":2", ":3", ":4"}},
        {"LF CR is two ends", ":1\n\r:2", {":1", "", ":2"}},
        {"empty line kept", ":1\n\n:2\n", {":1", "", ":2"}},
        {"UTF-8 mark", "\xEF\xBB\xBF:10\r\n:00\r\n", {":10", ":00"}},
        {"UTF-8 mark, Latin-1 letter", "\xEF\xBB\xBF:\xC3\xA9\n", {":\xE9"}},
        {"UTF-16 LE mark", std::string("\xFF\xFE:\0001\0\r\0\n\0:\0", 12), {":1", ":"}},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0:\0001\0\n", 8), {":1"}},
        {"8-bit without mark", ":\xB5\n", {":\xB5"}},
    };
    for (const TCase& c : cases) {
        const THexLines hex = SplitHexText(c.Bytes, "f.hex");
        EXPECT_TRUE(hex.Ok()) << c.Name << ": " << hex.Error;
        EXPECT_EQ(hex.Lines, c.Lines) << c.Name;
    }
}

TEST(FirmwareHexFile, RefusedBeforeAnyTraffic)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Error;
    };
    // One colon plus 2000 zeros makes 2001 characters, one more than a block holds.
    const std::string longLine = ":" + Repeat('0', 2000);
    // Lines are numbered from 1. A file whose lines are all empty counts as holding none. Tab,
    // zero and 1A are refused as unsendable, as is the euro sign because it decodes above FF. A
    // truncated UTF-8 sequence, an odd UTF-16 byte count and a lone high surrogate (bytes 00 D8,
    // little-endian) cannot be decoded.
    const TCase cases[] = {
        {"empty file", "", "The firmware file holds no lines:\rf.hex"},
        {"only line ends", "\r\n\n", "The firmware file holds no lines:\rf.hex"},
        {"a line longer than a block", ":00\n" + longLine + "\n", "Line 2 of the firmware file is longer than 2000 characters:\rf.hex"},
        {"a tab", ":00\n:0\t1\n", "Line 2 of the firmware file holds characters that cannot be sent to the recorder:\rf.hex"},
        {"a zero byte", std::string(":0\0\n", 4), "Line 1 of the firmware file holds characters that cannot be sent to the recorder:\rf.hex"},
        {"an end-of-file mark", ":00\n\x1A", "Line 2 of the firmware file holds characters that cannot be sent to the recorder:\rf.hex"},
        {"beyond 8 bits", "\xEF\xBB\xBF:00\n:\xE2\x82\xAC\n", "Line 2 of the firmware file holds characters that cannot be sent to the recorder:\rf.hex"},
        {"broken UTF-8", "\xEF\xBB\xBF:\xC3", "The firmware file cannot be read as text:\rf.hex"},
        {"odd UTF-16", "\xFF\xFE:", "The firmware file cannot be read as text:\rf.hex"},
        {"lone surrogate at the end", std::string("\xFF\xFE\x00\xD8", 4), "The firmware file cannot be read as text:\rf.hex"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitHexText(c.Bytes, "f.hex").Error, c.Error) << c.Name;
    // A line of exactly one block is fine.
    EXPECT_TRUE(SplitHexText(Repeat('0', 2000), "f.hex").Ok());
}

TEST(FirmwareHexFile, MissingFileIsAMessage)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("none.hex").toStdString();
    EXPECT_EQ(LoadHexFile(missing).Error, "Cannot read the firmware file:\r" + missing);

    const std::string good = dir.filePath("fw.hex").toStdString();
    // Binary mode writes the CR LF pairs exactly as given.
    std::ofstream(good, std::ios::binary) << ":020000040000FA\r\n:00000001FF\r\n";
    const THexLines hex = LoadHexFile(good);
    ASSERT_TRUE(hex.Ok()) << hex.Error;
    EXPECT_EQ(hex.Lines, THexLineList({":020000040000FA", ":00000001FF"}));
}

// A pipe would hold the open until a writer comes (the program froze for good), a device has no end
// or acts when opened: only a regular file is opened, also through a link.
TEST(FirmwareHexFile, OnlyARegularFileIsOpened)
{
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("pipe.hex").toStdString();
    const std::string linkToPipe = dir.filePath("link.hex").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, linkToPipe);
    // The FIFO, a link to it, two character devices and a directory are each refused by their
    // type.
    for (const std::string& path : {pipe, linkToPipe, std::string("/dev/zero"), std::string("/dev/null"),
                                    dir.path().toStdString()}) {
        // Should the open block after all, a writer releases it and the test fails instead of hanging.
        auto load = std::async(std::launch::async, [&] { return LoadHexFile(path); });
        // After ten seconds a writer is opened on the FIFO so that a blocked open returns, and the
        // failure is recorded; get then waits for the loading thread.
        if (load.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            TOpenWriter release(pipe);
            ADD_FAILURE() << path << " blocked the open";
        }
        // The message names the path as given, so the link reports its own name, not the FIFO's.
        EXPECT_EQ(load.get().Error, "The firmware file is not a regular file:\r" + path);
    }
}

// The line ends of a file within the size bound cost a few bytes each, not a string each (30 MiB of
// line ends took 1.24 GB): what the loader holds stays a small multiple of the file.
TEST(FirmwareHexFile, LineEndFloodIsHeldInAFewBytesALine)
{
    QTemporaryDir dir;
    const std::string record = ":00000001FF\n";
    struct TCase {
        const char* Name;
        std::string Lead, LineEnd;
    };
    const TCase cases[] = {
        {"LF", record, "\n"},
        {"one character a line", "", "0\n"},
        {"UTF-16 line ends", std::string("\xFF\xFE:\0\n\0", 6), std::string("\n\0", 2)},
    };
    for (const TCase& c : cases) {
        const std::string path = dir.filePath("flood.hex").toStdString();
        // The repeats fill the file up to the bound: with LF, (31457280 - 12) / 1 gives 31457268
        // ends; with UTF-16, (31457280 - 6) / 2 gives 15728637 ends, again 31457280 bytes in all.
        const std::size_t repeats = (MaxFirmwareFileSize - c.Lead.size()) / c.LineEnd.size();
        std::string content = c.Lead;
        // Reserving the whole bound up front avoids repeated reallocation while the 30 MiB string
        // grows.
        content.reserve(MaxFirmwareFileSize);
        for (std::size_t i = 0; i < repeats; ++i)
            content += c.LineEnd;
        std::ofstream(path, std::ios::binary) << content;
        const THexLines hex = LoadHexFile(path);
        ASSERT_TRUE(hex.Ok()) << c.Name << ": " << hex.Error;
        // A lead forms one line of its own, and every further line end adds one empty line; with
        // "0\n" each pair is one line.
        EXPECT_EQ(hex.Lines.size(), repeats + (c.Lead.empty() ? 0 : 1)) << c.Name;
        // The memory the list holds must stay within five times the file's size.
        EXPECT_LE(hex.Lines.HeldBytes(), 5 * content.size()) << c.Name;
    }
}

// A file larger than any recorder could take is refused by its size without being read.
TEST(FirmwareHexFile, TooLargeIsRefusedBeforeItIsReadWhole)
{
    QTemporaryDir dir;
    const std::string large = dir.filePath("large.hex").toStdString();
    std::ofstream(large, std::ios::binary) << ":00000001FF\r\n";
    // The file is extended to one byte over the bound, so the check must rely on the size alone;
    // 31457280 is 30 MiB.
    std::filesystem::resize_file(large, MaxFirmwareFileSize + 1);  // sparse: costs no disk
    const std::string message = "The firmware file is larger than a recorder's memory could take (at most 31457280 bytes):\r";
    EXPECT_EQ(LoadHexFile(large).Error, message + large);
    // The same bound applies to text already in memory, here a string made only of line ends.
    EXPECT_EQ(SplitHexText(std::string(MaxFirmwareFileSize + 1, '\n'), "f.hex").Error, message + "f.hex");
}

TEST(FirmwareHexFile, BlocksHoldWholeLinesUpToTwoThousandCharacters)
{
    struct TCase {
        const char* Name;
        std::vector<std::size_t> Lengths;
        std::vector<std::vector<std::size_t>> Blocks;  // line indices per block
    };
    // Lines are packed greedily and never split: 1000 + 1000 = 2000 still fits, 1000 + 1001 = 2001
    // starts a new block, and empty lines add nothing, so 1999 + 0 + 1 + 0 fills one block.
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
            // A block records the index of its first line and the lines joined without separators.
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
    // The percent is (FirstLine + 1) * 100 / Count, rounded half to even: 1/8 gives 12.5, so 12;
    // 3/8 gives 37.5, so 38; 1/200 gives 0.5, so 0.
    const TCase cases[] = {
        {0, 3, 33}, {2, 3, 100}, {0, 8, 12} /* 12.5 to even */, {2, 8, 38} /* 37.5 */, {0, 200, 0} /* 0.5 */,
        {0, 1, 100}, {1, 200, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HexBlockPercent(c.FirstLine, c.Count), c.Percent) << c.FirstLine << "/" << c.Count;
}
