#pragma once
// Reads the older evaluation program's matrix text files. Lines end with CR LF or LF; the last line
// may lack its line end. Two kinds of number are read, independent of the locale:
// - a number line: the next token after blanks and line ends, read as a number with '.' as the
//   decimal separator; the rest of the line holding it is skipped;
// - an integer line: the whole line is one integer (leading blanks allowed, nothing after it).
// Every failure raises std::runtime_error naming the source and the line (UTF-16 text or a binary
// file: the source), quoting the file's text where a value is refused.
#include "records/kddata.h"

#include <cstdint>
#include <string>
#include <string_view>

// The largest file the format can mean: at most 32 x 32 cells of at most 0xFFFF partial counts, each
// a line of at most ten digits and CR LF; the other lines (header, classes, the skipped blocks of at
// most 0xFFFF + 2 lines each, timing, the counts' trailing blocks, closing) numbers of at most 64
// characters with their line end. A larger file is refused before it is read.
constexpr std::int64_t MaxOldFileParts = 0xFFFF;
constexpr std::int64_t MaxOldFileCountLines = 32 * 32 * MaxOldFileParts;
constexpr std::int64_t MaxOldFileOtherLines =
    2 + 2 * (3 + 32) + 2 * (1 + MaxOldFileParts + 2) + 4 + 32 * MaxOldFileParts + 2 * MaxOldFileParts + 4;
constexpr std::int64_t MaxOldFileSize = MaxOldFileCountLines * 12 + MaxOldFileOtherLines * 64;

// The whole file as 8-bit text; raises std::runtime_error when it cannot be read or is larger than
// MaxOldFileSize.
std::string ReadOldDataFileText(const std::string& FileName);

class TOldDataReader {
public:
    // UTF-16 text raises at once, saying what the file is; so does a NUL anywhere else (binary data).
    TOldDataReader(std::string_view Text, std::string SourceName);

    // The next line without its line end, a view into the text: the text may be one line of
    // hundreds of megabytes. The end of the text raises.
    std::string_view ReadLine();
    void SkipLines(std::int64_t Count);

    double ReadNumber(const char* What);
    // A number line whose value must be a whole number in Min..Max.
    std::int64_t ReadWholeNumber(const char* What, std::int64_t Min, std::int64_t Max);
    // A number line whose value must be a date a stored measurement may hold (IsCalendarDate).
    TDateTime ReadDate(const char* What);
    std::int64_t ReadIntegerLine(const char* What, std::int64_t Min, std::int64_t Max);
    // Consumes the next line; false when it is not an integer. An integer outside Min..Max raises.
    bool TryReadIntegerLine(const char* What, std::int64_t Min, std::int64_t Max, std::int64_t& Value);

    std::int64_t LineNumber() const { return FLine; }  // 1-based number of the line read next
    [[noreturn]] void Fail(const std::string& Message) const;
    [[noreturn]] void Fail(std::int64_t Line, const std::string& Message) const;

private:
    bool AtEnd() const { return FPos >= FText.size(); }
    // The number line's token, for the messages that quote it; Value is what it reads as.
    std::string_view ReadNumberText(const char* What, double& Value);
    // Text is the line as the file holds it, quoted when Value is out of range.
    void CheckRange(std::int64_t Line, const char* What, std::string_view Text, std::int64_t Value, std::int64_t Min,
                    std::int64_t Max) const;

    std::string_view FText;
    std::string FSource;
    std::size_t FPos = 0;
    std::int64_t FLine = 1;  // a file of line ends alone holds more than an int can count
};

// The serial number held in characters 7 to 10 of the second header line (as many as exist).
std::string SerialNumberOfHeader(std::string_view Header);

// The parts both file layouts share: the two header lines and the amplitude and frequency classes
// (at most 32 each); the measuring timing from the seconds per measurement to the amplitude filter
// value; the closing number of measurements, entries and the first and last date.
void ReadOldFileClasses(TOldDataReader& Reader, TRecorderSetup& Setup);
void ReadOldFileTiming(TOldDataReader& Reader, TRecorderSetup& Setup);
void ReadOldFileClosing(TOldDataReader& Reader, TMatrixData& Matrix);

constexpr std::int64_t MaxOldFileCount = 0xFFFFFFFF;
