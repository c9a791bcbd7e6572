/*
 * Tests of the second program's import of the older matrix text file. Each test builds the file
 * from QL2Lines, with one line changed by TextWithLine or the list cut short, and hands it to
 * ImportOldDataTextQL2 or, through a temporary file, to ImportOldDataFileOf. The checks cover the
 * stored setup and counts and the error messages, which name the source and the line. They also
 * check that a failed import leaves both records as they were.
 */
#include "variant/ql2_import.h"

#include "tests/records/date_line_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 2 amplitude classes 5 / 20 / 60 µm, 2 frequency classes 1 / 8 / 30 Hz, one count line per cell.
const std::vector<std::string> QL2Lines = {
    "QL2 data",           // 1
    "Nr.:  QL17 bundle",  // 2: serial "QL17"
    "2 amplitude classes",
    "5",
    "Amplitudes",
    "20",
    "60.5",
    "2 frequency classes",
    "1",
    "Frequencies",
    "8",
    "30",
    "10",      // 13 Duration
    "900",     // 14 interval
    "20",      // 15 time-history duration
    "3",       // 16 filter
    "5",       // 17 counts (0,0) (0,1) (1,0) (1,1)
    "6",
    "7 cell",  // a count is read as a number: text after it is skipped
    "8",
    "96",       // 21 NoOfMess
    "12",       // 22 NoOfEntries
    "45300.5",  // 23
    "45301",    // 24
};

// Every line, the last one included, ends in CR LF.
std::string Text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// n counts from 1, like the line numbers in the QL2Lines comments and in the error messages; at()
// throws std::out_of_range for an n outside 1..24 instead of writing past the vector.
std::string TextWithLine(int n, const std::string& content)
{
    std::vector<std::string> lines = QL2Lines;
    lines.at(n - 1) = content;
    return Text(lines);
}

}  // namespace

TEST(ImportOldDataFileQL2, ReadsTheSimpleLayoutAndStoresTheCounts)
{
    TRecorderSetup s;
    TMatrixData m;
    m.Counts[0][0] = 100;  // replaced, not added to
    ImportOldDataTextQL2(Text(QL2Lines), "ql2.txt", s, m);
    EXPECT_EQ("QL17", s.SerialNumber.str());
    EXPECT_EQ(2, s.NAmpli);
    EXPECT_EQ(5.0, s.MinAmpli);
    EXPECT_EQ(20.0, s.AmpliBounds[0]);
    EXPECT_EQ(60.5, s.AmpliBounds[1]);
    EXPECT_EQ(2, s.NFreq);
    EXPECT_EQ(1.0, s.MinFreq);
    EXPECT_EQ(8.0, s.FreqBounds[0]);
    EXPECT_EQ(30.0, s.FreqBounds[1]);
    EXPECT_EQ(10, s.Duration);
    EXPECT_EQ(1, s.CycleTimeBase);
    EXPECT_EQ(900, s.CycleCount);
    EXPECT_EQ(20, s.TimeHistoryDuration);
    EXPECT_EQ(3, s.Hysteresis);
    EXPECT_EQ(5u, m.Counts[0][0]);
    EXPECT_EQ(6u, m.Counts[0][1]);
    EXPECT_EQ(7u, m.Counts[1][0]);
    EXPECT_EQ(8u, m.Counts[1][1]);
    EXPECT_EQ(96u, m.NoOfMess);
    EXPECT_EQ(12u, m.NoOfEntries);
    EXPECT_EQ(45300.5, m.FirstMeas);
    EXPECT_EQ(45301.0, m.LastMeas);
}

TEST(ImportOldDataFileQL2, TimeHistoryLetterGivesZero)
{
    TRecorderSetup s;
    TMatrixData m;
    ImportOldDataTextQL2(TextWithLine(15, "x"), "ql2.txt", s, m);
    EXPECT_EQ(0, s.TimeHistoryDuration);
    EXPECT_EQ(8u, m.Counts[1][1]);
}

TEST(ImportOldDataFileQL2, FailuresStoreNothing)
{
    struct Case {
        const char* name;
        std::string text;
        const char* where;
    };
    const Case cases[] = {
        {"33 amplitude classes", TextWithLine(3, "33"), "line 3"},
        {"33 frequency classes", TextWithLine(8, "33"), "line 8"},
        {"decimal comma", TextWithLine(7, "60,5"), "line 7"},
        {"word for an interval", TextWithLine(14, "often"), "line 14"},
        {"negative count", TextWithLine(18, "-6"), "line 18"},
        {"fractional count", TextWithLine(18, "6.5"), "line 18"},
        {"cut off in the counts", Text({QL2Lines.begin(), QL2Lines.begin() + 18}), "line 19"},
        {"cut off before the last date", Text({QL2Lines.begin(), QL2Lines.end() - 1}), "line 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderSetup s;
        TMatrixData m;
        // Set before the import; it must survive any failure, because the import writes only to
        // its own copies until the end.
        m.Counts[0][0] = 100;
        try {
            ImportOldDataTextQL2(c.text, "ql2.txt", s, m);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The message must contain "<source name>, line N"; e.what() is streamed so that a
            // mismatch shows the whole text.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(std::string("ql2.txt, ") + c.where)) << e.what();
        }
        // Both records must equal their state before the call; NoOfMess still at 0 shows that the
        // closing lines were not stored.
        EXPECT_TRUE(s == TRecorderSetup{});
        EXPECT_EQ(100u, m.Counts[0][0]);
        EXPECT_EQ(0u, m.NoOfMess);
    }
}

// A count is read as a number; refused, it is quoted as the file holds it, not as "1e+14".
TEST(ImportOldDataFileQL2, RefusedCountIsQuotedAsTheFileHoldsIt)
{
    TRecorderSetup s;
    TMatrixData m;
    try {
        ImportOldDataTextQL2(TextWithLine(18, "99999999999999"), "ql2.txt", s, m);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("ql2.txt, line 18: '99999999999999' is not a whole number in 0..4294967295 (count)", e.what());
    }
}

// The dates are what the stored measurement's reader takes, as in the first program's layout.
TEST(ImportOldDataFileQL2, DatesAreThoseAStoredMeasurementHolds)
{
    // Hands the shared date check the number of lines, TextWithLine to vary one line, and a call
    // of the import with the source name its errors must cite.
    ExpectOnlyStoredDatesImported(
        int(QL2Lines.size()), TextWithLine,
        [](const std::string& Text, TRecorderSetup& Setup, TMatrixData& Matrix) {
            ImportOldDataTextQL2(Text, "ql2.txt", Setup, Matrix);
        },
        "ql2.txt");
}

// Saved as UTF-16 the file is refused for what it is; saved as ANSI it imports (the test above).
TEST(ImportOldDataFileQL2, Utf16TextIsNamed)
{
    // FF FE is the UTF-16 little-endian byte order mark; each character of the text is followed by
    // a zero byte, which is how UTF-16LE stores ASCII.
    std::string utf16 = "\xFF\xFE";
    for (const char c : Text(QL2Lines))
        utf16 += std::string{c, '\0'};
    TRecorderSetup s;
    TMatrixData m;
    try {
        ImportOldDataTextQL2(utf16, "ql2.txt", s, m);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("ql2.txt: UTF-16 text; save it as ANSI/UTF-8", e.what());
    }
    EXPECT_TRUE(s == TRecorderSetup{});
}

TEST(ImportOldDataFileQL2, BinaryFileIsNamedAsSuch)
{
    using namespace std::string_literals;
    TRecorderSetup s;
    TMatrixData m;
    try {
        // The bytes 01 00 00 00 come before otherwise valid text, and the error names the file as
        // binary instead of citing a line.
        ImportOldDataTextQL2("\x01\0\0\0"s + Text(QL2Lines), "ql2.bin", s, m);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("ql2.bin: a binary file, not a text data file", e.what());
    }
    EXPECT_TRUE(s == TRecorderSetup{});
}

TEST(ImportOldDataFileOf, EachProgramReadsItsOwnLayout)
{
    // A real file in the temp folder, because ImportOldDataFileOf reads from a path; the inner
    // block closes the stream before the file is read.
    const std::string name = (std::filesystem::temp_directory_path() / "ql2_import_test.txt").string();
    {
        // Binary mode keeps the CR LF endings as written.
        std::ofstream file(name, std::ios::binary);
        const std::string text = Text(QL2Lines);
        file.write(text.data(), std::streamsize(text.size()));
    }
    TRecorderSetup s;
    TMatrixData m;
    ImportOldDataFileOf(OrmalixQL2Variant(), name, s, m);
    EXPECT_EQ(8u, m.Counts[1][1]);

    // The first program expects block counts after the frequency limits; this file runs out first.
    TRecorderSetup s1;
    TMatrixData m1;
    EXPECT_THROW(ImportOldDataFileOf(OrmalixVariant(), name, s1, m1), std::runtime_error);
    std::filesystem::remove(name);
}
