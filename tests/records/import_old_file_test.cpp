#include "records/import_old_file.h"

#include "records/old_data_reader.h"
#include "tests/records/date_line_cases.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string FixturePath = std::string(ORMALIX_TEST_DATA_DIR) + "/old_matrix.txt";

std::string Fixture()
{
    return ReadOldDataFileText(FixturePath);
}

// The fixture's lines without their CR LF.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + lineEnd;
    return text;
}

// Line n (from 1) replaced.
std::string WithLine(int n, const std::string& content)
{
    std::vector<std::string> lines = Lines(Fixture());
    lines.at(n - 1) = content;
    return Join(lines);
}

// Blank lines inserted in front of the given lines (from 1).
std::string WithBlankLinesBefore(std::vector<int> before)
{
    const std::vector<std::string> lines = Lines(Fixture());
    std::vector<std::string> out;
    for (int n = 1; n <= int(lines.size()); ++n) {
        for (int b : before)
            if (b == n)
                out.push_back("  ");
        out.push_back(lines[n - 1]);
    }
    return Join(out);
}

// What the fixture holds:
// 2 amplitude classes 12.5 / 100 / 250.75 µm, 3 frequency classes 2.5 / 10 / 20.5 / 40 Hz, two partial
// counts per cell, 6 s per measurement every 600 s, time histories of 30 s, filter 4, 1440
// measurements, 96 entries, 2024-01-01 06:00 to 2024-01-02 18:00.
void ExpectFixtureRecords(const TRecorderSetup& s, const TMatrixData& m)
{
    EXPECT_EQ("4711", s.SerialNumber.str());
    EXPECT_EQ(2, s.NAmpli);
    EXPECT_EQ(12.5, s.MinAmpli);
    EXPECT_EQ(100.0, s.AmpliBounds[0]);
    EXPECT_EQ(250.75, s.AmpliBounds[1]);
    EXPECT_EQ(0.0, s.AmpliBounds[2]);
    EXPECT_EQ(3, s.NFreq);
    EXPECT_EQ(2.5, s.MinFreq);
    EXPECT_EQ(10.0, s.FreqBounds[0]);
    EXPECT_EQ(20.5, s.FreqBounds[1]);
    EXPECT_EQ(40.0, s.FreqBounds[2]);
    EXPECT_EQ(6, s.Duration);
    EXPECT_EQ(1, s.CycleTimeBase);
    EXPECT_EQ(600, s.CycleCount);
    EXPECT_EQ(30, s.TimeHistoryDuration);
    EXPECT_EQ(4, s.Hysteresis);
    // Partial counts summed: 1 + 2, 10 + 20, 0 + 0 / 100 + 200, 7 + 0, 4294967290 + 5.
    EXPECT_EQ(3u, m.Counts[0][0]);
    EXPECT_EQ(30u, m.Counts[0][1]);
    EXPECT_EQ(0u, m.Counts[0][2]);
    EXPECT_EQ(300u, m.Counts[1][0]);
    EXPECT_EQ(7u, m.Counts[1][1]);
    EXPECT_EQ(4294967295u, m.Counts[1][2]);
    EXPECT_EQ(1440u, m.NoOfMess);
    EXPECT_EQ(96u, m.NoOfEntries);
    EXPECT_EQ(45292.25, m.FirstMeas);
    EXPECT_EQ(45293.75, m.LastMeas);
    EXPECT_EQ(0.0, m.FACTOR);
    EXPECT_EQ(0, s.NWind);
}

// The message with which importing the file fails; "no error" when it does not.
std::string ImportFileError(const std::string& Name)
{
    TRecorderSetup setup;
    TMatrixData matrix;
    try {
        ImportOldDataFile(Name, setup, matrix);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// Fixture lines: 1-2 headers, 3 NAmpli, 4 MinAmpli, 5 label, 6-7 amplitude limits, 8 NFreq, 9 MinFreq,
// 10 label, 11-13 frequency limits, 14 P = 2, 15-18 ignored (P + 2), 19 Q = 1, 20-22 ignored (Q + 2),
// 23 Duration, 24 interval, 25 time-history duration, 26 filter, 27-38 partial counts, 39-45 ignored
// (NAmpli x P + Q + P), 46 NoOfMess, 47 NoOfEntries, 48 first, 49 last measurement.

TEST(ImportOldDataFile, ReadsTheFixtureFile)
{
    TRecorderSetup setup;
    TMatrixData matrix;
    ImportOldDataFile(FixturePath, setup, matrix);
    ExpectFixtureRecords(setup, matrix);
}

TEST(ImportOldDataFile, LineEndsAndBlanksThatReadTheSame)
{
    const std::string crlf = Fixture();
    std::string lfOnly = Join(Lines(crlf), "\n");
    std::string noLastLineEnd = crlf.substr(0, crlf.size() - 2);
    std::string lfNoLastLineEnd = lfOnly.substr(0, lfOnly.size() - 1);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"CR LF", crlf},
        {"LF only", lfOnly},
        {"last line without line end", noLastLineEnd},
        {"LF only, last line without line end", lfNoLastLineEnd},
        // A number line takes the next token after blank lines.
        {"blank lines before number lines", WithBlankLinesBefore({3, 4, 6, 8, 11, 14, 19, 26, 48, 49})},
        {"text and tabs around a number", WithLine(4, " \t12.5\tlowest amplitude")},
        {"signed and exponent numbers", WithLine(6, "+1.0e2")},
        {"leading blanks on an integer line", WithLine(24, "   600")},
        {"explicit plus on an integer line", WithLine(24, "+600")},
        // Line ends looked for a block of bytes at a time: found at every place in a block.
        {"long first header line", WithLine(1, std::string(1000, 'h'))},
        {"first header line ending early in a block", WithLine(1, std::string(129, 'h'))},
        {"first header line ending last in a block", WithLine(1, std::string(190, 'h'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        TMatrixData matrix;
        ImportOldDataText(c.text, "test.txt", setup, matrix);
        ExpectFixtureRecords(setup, matrix);
    }
}

TEST(ImportOldDataFile, TimeHistoryLineThatIsNoIntegerGivesZero)
{
    TRecorderSetup setup;
    TMatrixData matrix;
    ImportOldDataText(WithLine(25, "none"), "test.txt", setup, matrix);
    EXPECT_EQ(0, setup.TimeHistoryDuration);
    EXPECT_EQ(4, setup.Hysteresis);  // the import went on
    EXPECT_EQ(1440u, matrix.NoOfMess);
}

TEST(ImportOldDataFile, CountsAreAddedToTheCellsAlreadyHeld)
{
    TRecorderSetup setup;
    TMatrixData matrix;
    matrix.Counts[0][0] = 5;
    matrix.Counts[0][3] = 9;  // outside the file's classes
    ImportOldDataFile(FixturePath, setup, matrix);
    EXPECT_EQ(8u, matrix.Counts[0][0]);
    EXPECT_EQ(9u, matrix.Counts[0][3]);
}

TEST(ImportOldDataFile, SerialNumberFromCharactersSevenToTen)
{
    const struct {
        const char* header;
        const char* serial;
    } cases[] = {
        {"Rec.: 4711 more", "4711"},
        {"Rec.: 47", "47"},
        {"123456", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        TRecorderSetup setup;
        TMatrixData matrix;
        ImportOldDataText(WithLine(2, c.header), "test.txt", setup, matrix);
        EXPECT_EQ(c.serial, setup.SerialNumber.str());
    }
}

TEST(ImportOldDataFile, NoPartialCountsReadsNoCountLines)
{
    // P = 0: 2 ignored lines after P, Q = 0: 2 ignored lines after Q, no count lines, no ignored blocks.
    const std::string text =
        "h1\nh2\n1\n0\nlabel\n50\n1\n1\nlabel\n5\n0\np1\np2\n0\nq1\nq2\n6\n0\n0\n3\n10\n20\n45000.5\n45001";
    TRecorderSetup setup;
    TMatrixData matrix;
    ImportOldDataText(text, "p0.txt", setup, matrix);
    EXPECT_EQ(0u, matrix.Counts[0][0]);
    EXPECT_EQ(10u, matrix.NoOfMess);
    EXPECT_EQ(20u, matrix.NoOfEntries);
    EXPECT_EQ(45000.5, matrix.FirstMeas);
    EXPECT_EQ(45001.0, matrix.LastMeas);
    EXPECT_EQ(0, setup.CycleCount);
}

TEST(ImportOldDataFile, NumbersIgnoreTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    const std::locale previousGlobal = std::locale::global(std::locale("de_DE.utf8"));
    TRecorderSetup setup;
    TMatrixData matrix;
    EXPECT_NO_THROW(ImportOldDataFile(FixturePath, setup, matrix));
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(250.75, setup.AmpliBounds[1]);
    EXPECT_EQ(45292.25, matrix.FirstMeas);
}

TEST(ImportOldDataFile, FailuresNameTheLineAndStoreNothing)
{
    struct Case {
        const char* name;
        std::string text;
        const char* where;  // expected in the message
    };
    const Case cases[] = {
        {"decimal comma", WithLine(7, "250,75"), "line 7: '250,75' is not a valid number"},
        {"word for a number", WithLine(4, "twelve"), "line 4"},
        {"infinity is no number", WithLine(4, "inf"), "line 4"},
        {"NaN is no number", WithLine(9, "nan"), "line 9"},
        {"number out of double range", WithLine(9, "1e999"), "line 9"},
        {"text after an integer", WithLine(24, "600 s"), "line 24: '600 s' is not a valid integer value"},
        {"real on an integer line", WithLine(23, "6.0"), "line 23"},
        {"blank line where an integer line is due", WithBlankLinesBefore({23}), "line 23: '  '"},
        {"33 amplitude classes", WithLine(3, "33"), "line 3"},
        {"negative amplitude classes", WithLine(3, "-1"), "line 3"},
        {"fractional class count", WithLine(3, "2.5"), "line 3"},
        {"40 frequency classes", WithLine(8, "40"), "line 8"},
        {"partial count too large", WithLine(14, "70000"), "line 14"},
        {"duration beyond a byte", WithLine(23, "256"), "line 23: '256' is out of range"},
        {"negative interval", WithLine(24, "-1"), "line 24"},
        {"interval beyond 16 bits", WithLine(24, "70000"), "line 24"},
        {"time-history duration beyond a byte", WithLine(25, "300"), "line 25"},
        {"negative filter value", WithLine(26, "-4"), "line 26"},
        {"filter value beyond a byte", WithLine(26, "300"), "line 26"},
        {"negative count", WithLine(27, "-5"), "line 27"},
        {"count beyond 32 bits", WithLine(27, "4294967296"), "line 27"},
        {"cell sum beyond 32 bits", WithLine(38, "6"), "line 38"},
        {"negative number of measurements", WithLine(46, "-1"), "line 46"},
        {"bad last date", WithLine(49, "x"), "line 49"},
        {"empty file", "", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        setup.SerialNumber = "keep";
        setup.NAmpli = 7;
        TMatrixData matrix;
        matrix.Counts[0][0] = 11;
        matrix.NoOfMess = 12;
        const TRecorderSetup setupBefore = setup;
        const TMatrixData matrixBefore = matrix;
        try {
            ImportOldDataText(c.text, "old.txt", setup, matrix);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(std::string("old.txt, ") + c.where)) << e.what();
        }
        EXPECT_TRUE(setup == setupBefore);
        EXPECT_TRUE(matrix == matrixBefore);
    }
}

// The text as a Windows editor saves it in UTF-16, with its byte order mark.
std::string Utf16(const std::string& Text, bool LittleEndian)
{
    std::string bytes = LittleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : Text)
        bytes += LittleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

// A valid file saved as UTF-16 is named for what it is, and saved again as the message advises it
// imports.
TEST(ImportOldDataFile, Utf16TextIsNamedAndItsAdviceWorks)
{
    const std::string utf16Message = "old.txt: UTF-16 text; save it as ANSI/UTF-8";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case refused[] = {
        {"little endian", Utf16(Fixture(), true)},
        {"big endian", Utf16(Fixture(), false)},
        {"little endian without its mark", Utf16(Fixture(), true).substr(2)},
        {"big endian without its mark", Utf16(Fixture(), false).substr(2)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        TMatrixData matrix;
        try {
            ImportOldDataText(c.text, "old.txt", setup, matrix);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(utf16Message, e.what());
        }
        EXPECT_TRUE(matrix == TMatrixData{});
    }
    // The fixture is the ANSI text; UTF-8 as an editor saves it carries its mark.
    const Case advised[] = {{"ANSI", Fixture()}, {"UTF-8 with its mark", "\xEF\xBB\xBF" + Fixture()}};
    for (const Case& c : advised) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        TMatrixData matrix;
        ImportOldDataText(c.text, "old.txt", setup, matrix);
        ExpectFixtureRecords(setup, matrix);
    }
}

// Bytes of the file quoted in a message are shown, never taken raw: a line end would break the
// message, an escape sequence act on a terminal, and a byte that is no UTF-8 would show as nothing
// useful.
TEST(ImportOldDataFile, FileBytesInAMessageAreShownSafely)
{
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"carriage return inside", "6\r0", "line 23: '6\\x0D0' is not a valid integer value (seconds per measurement)"},
        {"ANSI byte", "6 \xB5s", "line 23: '6 \\xB5s' is not a valid integer value (seconds per measurement)"},
        {"UTF-8 character", "6 \xC2\xB5s", "line 23: '6 \xC2\xB5s' is not a valid integer value (seconds per measurement)"},
        {"escape sequence", "\x1B[2J6", "line 23: '\\x1B[2J6' is not a valid integer value (seconds per measurement)"},
        {"long line", std::string(100, '7') + "x",
         "line 23: '" + std::string(40, '7') + "...' is not a valid integer value (seconds per measurement)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        TMatrixData matrix;
        try {
            ImportOldDataText(WithLine(23, c.line), "old.txt", setup, matrix);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("old.txt, " + c.expected, e.what());
        }
    }
}

// A refused value is quoted as the file holds it, not as the number it reads as: "1e+14" or "256"
// would send the user looking for a text the file does not hold.
TEST(ImportOldDataFile, RefusedValuesAreQuotedAsTheFileHoldsThem)
{
    const struct {
        int line;
        const char* text;
        const char* expected;
    } cases[] = {
        {3, "1e2", "line 3: '1e2' is not a whole number in 0..32 (number of amplitude classes)"},
        {14, "99999999999999", "line 14: '99999999999999' is not a whole number in 0..65535 (number of partial counts)"},
        {19, "2.50", "line 19: '2.50' is not a whole number in 0..65535 (block length)"},
        {23, "+0256", "line 23: '+0256' is out of range for seconds per measurement (0..255)"},
        {27, " 4294967296", "line 27: ' 4294967296' is out of range for count (0..4294967295)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TRecorderSetup setup;
        TMatrixData matrix;
        try {
            ImportOldDataText(WithLine(c.line, c.text), "old.txt", setup, matrix);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string("old.txt, ") + c.expected, e.what());
        }
    }
}

// The dates are what the stored measurement's reader takes: a date it refuses, stored, would leave a
// measurement that cannot be opened again.
TEST(ImportOldDataFile, DatesAreThoseAStoredMeasurementHolds)
{
    ExpectOnlyStoredDatesImported(
        int(Lines(Fixture()).size()), WithLine,
        [](const std::string& Text, TRecorderSetup& Setup, TMatrixData& Matrix) {
            ImportOldDataText(Text, "old.txt", Setup, Matrix);
        },
        "old.txt");
}

// A file with NUL bytes that is no UTF-16 text is called what it is, whatever its first bytes look
// like, and nothing of it is taken.
TEST(ImportOldDataFile, BinaryFileIsNamedAsSuch)
{
    using namespace std::string_literals;
    const std::string far(200000, '\n');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"executable", "\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0"s},
        {"second byte NUL, as in UTF-16 without its mark", "\x01\0\0\0\x10\0\0\0"s},
        {"UTF-16 mark, then NUL characters", "\xFF\xFE\0\0\0\0"s},
        {"one NUL byte", "\0"s},
        {"text data with a NUL in a line", WithLine(23, "6\0 s"s)},
        {"text data with a NUL in a skipped line", WithLine(16, "\0"s)},
        {"text data with a NUL among the blanks before a number", WithLine(5, "label\r\n\0"s)},
        // The NULs are looked for a piece of the file ahead of the reading; these lie beyond the first.
        {"a NUL far into a line, far from its end", WithLine(2, std::string(200000, 'x') + "\0"s + std::string(200, 'x'))},
        {"a NUL far after the last date", Fixture() + far + "\0"s},
        {"a NUL far after a line that fails", WithLine(4, "twelve") + far + "\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup setup;
        TMatrixData matrix;
        try {
            ImportOldDataText(c.text, "old.bin", setup, matrix);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("old.bin: a binary file, not a text data file", e.what());
        }
        EXPECT_TRUE(setup == TRecorderSetup{});
        EXPECT_TRUE(matrix == TMatrixData{});
    }
}

TEST(ImportOldDataFile, EveryCutOffFileFails)
{
    const std::vector<std::string> lines = Lines(Fixture());
    for (std::size_t keep = 0; keep < lines.size(); ++keep) {
        SCOPED_TRACE(keep);
        const std::vector<std::string> head(lines.begin(), lines.begin() + keep);
        TRecorderSetup setup;
        TMatrixData matrix;
        EXPECT_THROW(ImportOldDataText(Join(head), "cut.txt", setup, matrix), std::runtime_error);
        EXPECT_TRUE(matrix == TMatrixData{});
    }
}

TEST(ImportOldDataFile, MissingFileNamesTheFile)
{
    const std::string name = (std::filesystem::temp_directory_path() / "no such old matrix.txt").string();
    const std::string error = ImportFileError(name);
    EXPECT_NE(std::string::npos, error.find(name)) << error;
}

// A device or a folder chosen as the file is refused by what it is: a device would be read without
// end, and a pipe would hold the open until a writer comes.
TEST(ImportOldDataFile, OnlyARegularFileIsRead)
{
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const std::string& name : {std::string("/dev/null"), folder})
        EXPECT_EQ(ImportFileError(name), "Cannot open file \"" + name + "\": it is not a regular file");
}

// A file larger than the format can mean is refused by its size, before it is read.
TEST(ImportOldDataFile, LargerThanAnOldDataFileIsRefused)
{
    const std::string name = (std::filesystem::temp_directory_path() / "huge old matrix.txt").string();
    std::ofstream(name, std::ios::binary) << "\n";
    std::filesystem::resize_file(name, MaxOldFileSize + 1);  // sparse: costs no disk
    EXPECT_EQ(ImportFileError(name),
              "Cannot open file \"" + name + "\": it is larger than an old data file can be (at most 956292224 bytes)");
    std::filesystem::remove(name);
}
