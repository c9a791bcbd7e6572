#include "records/old_data_reader.h"

#include "records/number_text.h"
#include "records/regular_file.h"
#include "records/shown_bytes.h"
#include "records/utf16_text.h"

#include <cmath>
#include <cstring>
#include <sstream>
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
        throw std::runtime_error("Cannot open file \"" + FileName + "\": it is not a regular file");
    case TFileRead::TooLarge:
        throw std::runtime_error("Cannot open file \"" + FileName + "\": it is larger than an old data file can be (at most " +
                                 std::to_string(MaxOldFileSize) + " bytes)");
    case TFileRead::CannotRead:
        break;
    }
    throw std::runtime_error("Cannot open file \"" + FileName + "\": " + std::strerror(read.Error));
}

TOldDataReader::TOldDataReader(std::string_view Text, std::string SourceName)
    : FText(Text), FSource(std::move(SourceName))
{
    // Read on, its NULs would pass for blanks up to the first line that must be one integer.
    if (IsUtf16Text(FText))
        throw std::runtime_error(FSource + ": UTF-16 text; save it as ANSI/UTF-8");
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
    const std::size_t lf = FText.find('\n', FPos);
    const std::size_t end = lf == std::string_view::npos ? FText.size() : lf;
    std::string_view line = FText.substr(FPos, end - FPos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    FPos = lf == std::string_view::npos ? FText.size() : lf + 1;
    ++FLine;
    return line;
}

void TOldDataReader::SkipLines(std::int64_t Count)
{
    for (std::int64_t i = 0; i < Count; ++i)
        ReadLine();
}

double TOldDataReader::ReadNumber(const char* What)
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
    double value = 0;
    if (!StrToFloatC(token, value))
        Fail(QuotedBytes(token) + " is not a valid number (" + What + ")");
    // The rest of the line is of no interest.
    const std::size_t lf = FText.find('\n', FPos);
    FPos = lf == std::string_view::npos ? FText.size() : lf + 1;
    ++FLine;
    return value;
}

void TOldDataReader::CheckRange(std::int64_t Line, const char* What, std::int64_t Value, std::int64_t Min,
                                std::int64_t Max) const
{
    if (Value < Min || Value > Max)
        Fail(Line, std::to_string(Value) + " is out of range for " + What + " (" + std::to_string(Min) + ".." +
                       std::to_string(Max) + ")");
}

std::int64_t TOldDataReader::ReadWholeNumber(const char* What, std::int64_t Min, std::int64_t Max)
{
    const double value = ReadNumber(What);
    const std::int64_t line = FLine - 1;
    if (value != std::floor(value) || value < double(Min) || value > double(Max)) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << value;
        Fail(line, text.str() + " is not a whole number in " + std::to_string(Min) + ".." + std::to_string(Max) +
                       " (" + What + ")");
    }
    return std::int64_t(value);
}

bool TOldDataReader::TryReadIntegerLine(const char* What, std::int64_t Min, std::int64_t Max, std::int64_t& Value)
{
    const std::int64_t line = FLine;
    if (!ParseIntegerLine(ReadLine(), Value))
        return false;
    CheckRange(line, What, Value, Min, Max);
    return true;
}

std::int64_t TOldDataReader::ReadIntegerLine(const char* What, std::int64_t Min, std::int64_t Max)
{
    const std::int64_t line = FLine;
    const std::string_view text = ReadLine();
    std::int64_t value = 0;
    if (!ParseIntegerLine(text, value))
        Fail(line, QuotedBytes(text) + " is not a valid integer value (" + What + ")");
    CheckRange(line, What, value, Min, Max);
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
    Matrix.FirstMeas = Reader.ReadNumber("date of the first measurement");
    Matrix.LastMeas = Reader.ReadNumber("date of the last measurement");
}
