#include "records/old_data_reader.h"

#include "records/number_text.h"
#include "records/regular_file.h"
#include "records/shown_bytes.h"
#include "records/utf16_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

bool IsSeparator(char ch)
{
    return static_cast<unsigned char>(ch) <= ' ';
}

// Leading blanks are allowed on an integer line, nothing after the digits.
bool ParseIntegerLine(std::string_view text, std::int64_t& value)
{
    return !text.empty() && !IsSeparator(text.back()) && StrToIntC(text, value);
}

}  // namespace

std::string ReadOldDataFileText(const std::string& FileName)
{
    std::string text;
    const TFileReadResult read = ReadRegularFile(FileName, static_cast<std::size_t>(MaxOldFileSize), text);
    switch (read.Outcome) {
    case TFileRead::Done:
        return text;
    case TFileRead::NotRegular:
        throw std::runtime_error("Cannot open file \"" + ShownFileName(FileName) + "\": it is not a regular file");
    case TFileRead::TooLarge:
        throw std::runtime_error("Cannot open file \"" + ShownFileName(FileName) + "\": it is larger than an old data file can be (at most " +
                                 std::to_string(MaxOldFileSize) + " bytes)");
    case TFileRead::CannotRead:
        break;
    }
    throw std::runtime_error("Cannot open file \"" + ShownFileName(FileName) + "\": " + std::strerror(read.Error));
}

TOldDataReader::TOldDataReader(std::string_view Text, std::string SourceName)
    : FText(Text), FSource(std::move(SourceName))
{
    // Read on, its NULs would pass for blanks up to the first line that must be one integer.
    if (IsWholeUtf16Text(FText))
        throw std::runtime_error(FSource + ": UTF-16 text; save it as ANSI/UTF-8");
    // Any other NUL makes the file binary data, whatever its lines would say; one pass of the C
    // library's search costs a few percent of the reading.
    if (FText.find('\0') != std::string_view::npos)
        throw std::runtime_error(FSource + ": a binary file, not a text data file");
}

void TOldDataReader::Fail(const std::string& Message) const
{
    Fail(FLine, Message);
}

void TOldDataReader::Fail(std::int64_t Line, const std::string& Message) const
{
    throw std::runtime_error(FSource + ", line " + std::to_string(Line) + ": " + Message);
}

std::string_view TOldDataReader::ReadLine()
{
    if (AtEnd())
        Fail("unexpected end of file");
    const std::size_t end = std::min(FText.find('\n', FPos), FText.size());
    std::string_view line = FText.substr(FPos, end - FPos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    FPos = std::min(end + 1, FText.size());
    ++FLine;
    return line;
}

void TOldDataReader::SkipLines(std::int64_t Count)
{
    for (std::int64_t i = 0; i < Count; ++i)
        ReadLine();
}

std::string_view TOldDataReader::ReadNumberText(const char* What, double& Value)
{
    while (!AtEnd() && IsSeparator(FText[FPos])) {
        if (FText[FPos] == '\n')
            ++FLine;
        ++FPos;
    }
    if (AtEnd())
        Fail(std::string("unexpected end of file, expected ") + What);
    const std::size_t start = FPos;
    while (!AtEnd() && !IsSeparator(FText[FPos]))
        ++FPos;
    const std::string_view token = FText.substr(start, FPos - start);
    if (!StrToFloatC(token, Value))
        Fail(QuotedBytes(token) + " is not a valid number (" + What + ")");
    // The rest of the line is of no interest.
    const std::size_t lf = FText.find('\n', FPos);
    FPos = lf == std::string_view::npos ? FText.size() : lf + 1;
    ++FLine;
    return token;
}

double TOldDataReader::ReadNumber(const char* What)
{
    double value = 0;
    ReadNumberText(What, value);
    return value;
}

void TOldDataReader::CheckRange(std::int64_t Line, const char* What, std::string_view Text, std::int64_t Value,
                                std::int64_t Min, std::int64_t Max) const
{
    if (Value < Min || Value > Max)
        Fail(Line, QuotedBytes(Text) + " is out of range for " + What + " (" + std::to_string(Min) + ".." +
                       std::to_string(Max) + ")");
}

std::int64_t TOldDataReader::ReadWholeNumber(const char* What, std::int64_t Min, std::int64_t Max)
{
    double value = 0;
    const std::string_view text = ReadNumberText(What, value);
    if (value != std::floor(value) || value < double(Min) || value > double(Max))
        Fail(FLine - 1, QuotedBytes(text) + " is not a whole number in " + std::to_string(Min) + ".." +
                            std::to_string(Max) + " (" + What + ")");
    return std::int64_t(value);
}

TDateTime TOldDataReader::ReadDate(const char* What)
{
    double value = 0;
    const std::string_view text = ReadNumberText(What, value);
    // The stored measurement's reader takes nothing else (ReadMatrixBlob): stored, it could not be
    // opened again.
    if (!IsCalendarDate(value))
        Fail(FLine - 1, QuotedBytes(text) + " is no date from " + CalendarDatesText + " (" + What + ")");
    return value;
}

bool TOldDataReader::TryReadIntegerLine(const char* What, std::int64_t Min, std::int64_t Max, std::int64_t& Value)
{
    const std::int64_t line = FLine;
    const std::string_view text = ReadLine();
    if (!ParseIntegerLine(text, Value))
        return false;
    CheckRange(line, What, text, Value, Min, Max);
    return true;
}

std::int64_t TOldDataReader::ReadIntegerLine(const char* What, std::int64_t Min, std::int64_t Max)
{
    const std::int64_t line = FLine;
    const std::string_view text = ReadLine();
    std::int64_t value = 0;
    if (!ParseIntegerLine(text, value))
        Fail(line, QuotedBytes(text) + " is not a valid integer value (" + What + ")");
    CheckRange(line, What, text, value, Min, Max);
    return value;
}

std::string SerialNumberOfHeader(std::string_view Header)
{
    return Header.size() > 6 ? std::string(Header.substr(6, 4)) : std::string();
}

void ReadOldFileClasses(TOldDataReader& Reader, TRecorderSetup& Setup)
{
    Reader.ReadLine();
    Setup.SerialNumber = SerialNumberOfHeader(Reader.ReadLine());

    Setup.NAmpli = std::uint8_t(Reader.ReadWholeNumber("number of amplitude classes", 0, MaxAmpliClasses));
    Setup.MinAmpli = Reader.ReadNumber("lowest amplitude");
    Reader.SkipLines(1);
    for (int r = 0; r < Setup.NAmpli; ++r)
        Setup.AmpliBounds[r] = Reader.ReadNumber("amplitude class limit");

    Setup.NFreq = std::uint8_t(Reader.ReadWholeNumber("number of frequency classes", 0, MaxFreqClasses));
    Setup.MinFreq = Reader.ReadNumber("lowest frequency");
    Reader.SkipLines(1);
    for (int c = 0; c < Setup.NFreq; ++c)
        Setup.FreqBounds[c] = Reader.ReadNumber("frequency class limit");
}

void ReadOldFileTiming(TOldDataReader& Reader, TRecorderSetup& Setup)
{
    Setup.Duration = std::uint8_t(Reader.ReadIntegerLine("seconds per measurement", 0, 0xFF));
    Setup.CycleTimeBase = 1;
    Setup.CycleCount = std::uint16_t(Reader.ReadIntegerLine("interval", 0, 0xFFFF));
    // The one line whose failure is taken as a value: no time histories.
    std::int64_t timeHistory = 0;
    if (!Reader.TryReadIntegerLine("time-history duration", 0, 0xFF, timeHistory))
        timeHistory = 0;
    Setup.TimeHistoryDuration = std::uint8_t(timeHistory);
    Setup.Hysteresis = std::uint8_t(Reader.ReadWholeNumber("amplitude filter value", 0, 0xFF));
}

void ReadOldFileClosing(TOldDataReader& Reader, TMatrixData& Matrix)
{
    Matrix.NoOfMess = std::uint32_t(Reader.ReadIntegerLine("number of measurements", 0, MaxOldFileCount));
    Matrix.NoOfEntries = std::uint32_t(Reader.ReadIntegerLine("number of entries", 0, MaxOldFileCount));
    Matrix.FirstMeas = Reader.ReadDate("date of the first measurement");
    Matrix.LastMeas = Reader.ReadDate("date of the last measurement");
}
