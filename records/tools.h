#pragma once
// Small routines shared by the recorder protocol and the evaluation: frame checksum, big-endian
// reply readers, command-string padding, the guarded power, minute rounding and a Gauss solver.
#include "records/kddata.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// CRC-16/ARC (reflected 0xA001, init 0, no final XOR). Length 0 gives 0.
void CalcCrc16(const std::uint8_t* Data, std::uint16_t Length, std::uint16_t& Crc);
std::uint16_t CalcCrc16(const std::uint8_t* Data, std::size_t Length);

// A moving read position in a reply payload. The readers never go past End: a numeric field that the
// payload does not hold reads as 0 and sets Overrun (the caller turns that into "incorrect data"); a
// text field reads as far as the payload goes. The cursor advances by the field width either way.
struct TReplyCursor {
    const std::uint8_t* Pos = nullptr;
    const std::uint8_t* End = nullptr;
    bool Overrun = false;

    TReplyCursor() = default;
    TReplyCursor(const std::uint8_t* Begin, std::size_t Length) : Pos(Begin), End(Begin + Length) {}
    std::size_t Remaining() const { return Pos < End ? static_cast<std::size_t>(End - Pos) : 0; }
};

// Takes up to Length bytes, stopping after the first zero byte (not appended).
void ReadFixedString(TReplyCursor& Cursor, int Length, std::string& Text);
float ReadBESingle(TReplyCursor& Cursor);
std::int32_t ReadBELongInt(TReplyCursor& Cursor);
std::uint32_t ReadBELongWord(TReplyCursor& Cursor);
std::uint16_t ReadBEWord(TReplyCursor& Cursor);
std::uint8_t ReadByte(TReplyCursor& Cursor);
std::int8_t ReadShortInt(TReplyCursor& Cursor);

std::string PadLeft(const std::string& Text, char Fill, int Width);
std::string PadRight(const std::string& Text, char Fill, int Width);
std::string TrimControlChars(const std::string& Text);

bool IsIntegral(double X);
double PowerEx(double Base, double Exponent);
TDateTime RoundToMinute(bool Truncate, TDateTime Value);
// A date from 1899-12-30 (the records' empty date) to 9999-12-31: its second count fits any integer
// arithmetic, and it has a calendar day. Anything else in a stored record is damage.
bool IsCalendarDate(TDateTime Value);

// The solver's only exception type; message "Gleichungssystem ist singulär".
class ESingularity : public std::runtime_error {
public:
    ESingularity();
};

constexpr int MaxEquations = 10;
void ClearEquations(int N);
void SolveLinearSystem(int N);
double& EquationCoefficient(int Row, int Column);  // the process-wide equation matrix, 11 columns
double EquationSolution(int Index);

void CalcCalibration(TRecorderSetup& Setup);
