#include "records/tools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        std::uint16_t c = static_cast<std::uint16_t>(n);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> CrcTable = MakeCrcTable();

// Reads Width bytes most significant first; a field the payload does not hold reads as 0.
std::uint32_t ReadBigEndian(TReplyCursor& Cursor, int Width)
{
    std::uint32_t value = 0;
    if (Cursor.Remaining() < static_cast<std::size_t>(Width)) {
        Cursor.Overrun = true;
    } else {
        for (int i = 0; i < Width; ++i)
            value = (value << 8) | Cursor.Pos[i];
    }
    Cursor.Pos += Width;
    return value;
}

}  // namespace

void CalcCrc16(const std::uint8_t* Data, std::uint16_t Length, std::uint16_t& Crc)
{
    Crc = CalcCrc16(Data, static_cast<std::size_t>(Length));
}

std::uint16_t CalcCrc16(const std::uint8_t* Data, std::size_t Length)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < Length; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ CrcTable[(crc ^ Data[i]) & 0xFF]);
    return crc;
}

void ReadFixedString(TReplyCursor& Cursor, int Length, std::string& Text)
{
    Text.clear();
    if (Length <= 0)
        return;
    const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(Length), Cursor.Remaining());
    for (std::size_t i = 0; i < available && Cursor.Pos[i] != 0; ++i)
        Text.push_back(static_cast<char>(Cursor.Pos[i]));
    Cursor.Pos += Length;
}

float ReadBESingle(TReplyCursor& Cursor)
{
    return std::bit_cast<float>(ReadBigEndian(Cursor, 4));
}

std::int32_t ReadBELongInt(TReplyCursor& Cursor)
{
    return static_cast<std::int32_t>(ReadBigEndian(Cursor, 4));
}

std::uint32_t ReadBELongWord(TReplyCursor& Cursor)
{
    return ReadBigEndian(Cursor, 4);
}

std::uint16_t ReadBEWord(TReplyCursor& Cursor)
{
    return static_cast<std::uint16_t>(ReadBigEndian(Cursor, 2));
}

std::uint8_t ReadByte(TReplyCursor& Cursor)
{
    return static_cast<std::uint8_t>(ReadBigEndian(Cursor, 1));
}

std::int8_t ReadShortInt(TReplyCursor& Cursor)
{
    return static_cast<std::int8_t>(ReadBigEndian(Cursor, 1));
}

std::string PadLeft(const std::string& Text, char Fill, int Width)
{
    if (Width <= 0 || Text.size() >= static_cast<std::size_t>(Width))
        return Text;
    return std::string(Width - Text.size(), Fill) + Text;
}

std::string PadRight(const std::string& Text, char Fill, int Width)
{
    if (Width <= 0 || Text.size() >= static_cast<std::size_t>(Width))
        return Text;
    return Text + std::string(Width - Text.size(), Fill);
}

std::string TrimControlChars(const std::string& Text)
{
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = Text.size();
    while (first < last && isControl(Text[first]))
        ++first;
    while (last > first && isControl(Text[last - 1]))
        --last;
    return Text.substr(first, last - first);
}

bool IsIntegral(double X)
{
    if (!(std::fabs(X) < 2147483647.0))
        return false;
    const double fraction = X - std::trunc(X);
    return std::fabs(fraction) < 1e-39 || std::fabs(1.0 - std::fabs(fraction)) < 1e-39;
}

double PowerEx(double Base, double Exponent)
{
    if (std::fabs(Base) < 1e-39)
        return 0.0;
    if (std::fabs(Exponent) < 1e-39)
        return 1.0;
    if (Base > 0)
        return std::exp(Exponent * std::log(Base));
    if (Base < 0 && IsIntegral(Exponent)) {
        const double magnitude = std::exp(Exponent * std::log(-Base));
        return (std::llround(Exponent) % 2 != 0) ? -magnitude : magnitude;
    }
    return 0.0;
}

TDateTime RoundToMinute(bool Truncate, TDateTime Value)
{
    constexpr std::int64_t MSecsPerDay = 86'400'000;
    double days = std::trunc(Value);
    // Milliseconds first, so that 10:15:29.9999999 (a day fraction that is not exact) is 10:15:30.
    std::int64_t ms = std::llround(std::fabs(Value - days) * MSecsPerDay);
    std::int64_t minutes = ms / 60'000;  // minute of the day, may reach 1440
    const std::int64_t seconds = (ms / 1000) % 60;
    if (!Truncate && seconds >= 30)
        ++minutes;
    if (minutes >= 1440) {
        minutes -= 1440;
        days += 1;
    }
    const double time = static_cast<double>(minutes * 60'000) / MSecsPerDay;
    // Before 1899-12-30 the day count is negative and the time of day counts away from zero.
    return days < 0 ? days - time : days + time;
}

ESingularity::ESingularity() : std::runtime_error("Gleichungssystem ist singulär") {}

namespace {
constexpr int EquationColumns = MaxEquations + 1;
double Equations[MaxEquations][EquationColumns] = {};
double Solution[MaxEquations] = {};

void CheckEquationCount(int N)
{
    if (N < 1 || N > MaxEquations)
        throw std::invalid_argument("equation count out of range");
}
}  // namespace

void ClearEquations(int N)
{
    CheckEquationCount(N);
    for (int r = 0; r < N; ++r)
        for (double& a : Equations[r])
            a = 0.0;
}

double& EquationCoefficient(int Row, int Column)
{
    if (Row < 0 || Row >= MaxEquations || Column < 0 || Column >= EquationColumns)
        throw std::out_of_range("equation coefficient out of range");
    return Equations[Row][Column];
}

double EquationSolution(int Index)
{
    if (Index < 0 || Index >= MaxEquations)
        throw std::out_of_range("equation solution out of range");
    return Solution[Index];
}

void SolveLinearSystem(int N)
{
    CheckEquationCount(N);
    auto& a = Equations;
    for (int i = 0; i < N - 1; ++i) {
        int pivotRow = i;
        for (int k = i + 1; k < N; ++k)
            if (std::fabs(a[k][i]) > std::fabs(a[pivotRow][i]))
                pivotRow = k;
        if (a[pivotRow][i] == 0.0)
            throw ESingularity();
        if (pivotRow != i)
            for (int c = 0; c < EquationColumns; ++c)
                std::swap(a[i][c], a[pivotRow][c]);
        for (int k = i + 1; k < N; ++k)
            for (int c = N; c >= i; --c)
                a[k][c] -= a[i][c] * a[k][i] / a[i][i];
    }
    if (a[N - 1][N - 1] == 0.0)
        throw ESingularity();
    for (int j = N - 1; j >= 0; --j) {
        double sum = a[j][N];
        for (int c = j + 1; c < N; ++c)
            sum -= a[j][c] * Solution[c];
        Solution[j] = sum / a[j][j];
    }
}

void CalcCalibration(TRecorderSetup& Setup)
{
    try {
        ClearEquations(2);
        EquationCoefficient(0, 0) = 1;
        EquationCoefficient(0, 1) = Setup.BridgeKalibBits[0];
        EquationCoefficient(0, 2) = Setup.BridgeKalibValue[0];
        EquationCoefficient(1, 0) = 1;
        EquationCoefficient(1, 1) = Setup.BridgeKalibBits[2];
        EquationCoefficient(1, 2) = Setup.BridgeKalibValue[2];
        SolveLinearSystem(2);
        const double c0 = EquationSolution(0);
        const double c1 = EquationSolution(1);
        // A calibration value that is NaN or infinite would poison every converted reading.
        if (!std::isfinite(c0) || !std::isfinite(c1))
            throw ESingularity();
        Setup.CalibC0 = c0;
        Setup.CalibC1 = c1;
        Setup.CalibC2 = 0;
    } catch (const std::exception&) {
        Setup.CalibC0 = -1;
        Setup.CalibC1 = 0;
        Setup.CalibC2 = 0;
    }
}

bool IsCalendarDate(TDateTime Value)
{
    return std::isfinite(Value) && Value >= 0 && Value < 2958466.0;
}
