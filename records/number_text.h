#pragma once
// Numbers as text on the wire, in imports and in stored files: always '.' as the decimal separator,
// whatever locale the process runs under (Qt sets the C library's locale from the environment, so
// printf/strtod/std::stod would follow the user's locale). The general form and its reader take the
// separator from the caller, for texts the user sees and types.
#include <cstdint>
#include <string>
#include <string_view>

// Shortest text that reads back to the same double ("0.1", "1e+20", "-2.5"); "nan"/"inf" for those.
std::string FloatToStrC(double Value);
// Fixed notation with the given number of decimals (0..17), rounded half to even on the binary value.
std::string FloatToStrFixedC(double Value, int Decimals);

// The general form of a number the user sees: up to 15 significant digits, no trailing zeros, fixed
// notation unless the value needs more than 15 digits before the separator or is below 0.0001, then
// one digit, the rest, "E" and the exponent without leading zeros ("0.0001", "1E-5", "1E15",
// "-1.5E-7"); "NAN", "INF", "-INF".
std::string FloatToStrGeneral(double Value, char DecimalSeparator);
// A number as the user types it: like StrToFloatC, with DecimalSeparator as the only separator
// (with ',' a '.' is refused: no thousands separators). An exponent may follow ("1,5E3").
bool StrToFloatGeneral(std::string_view Text, char DecimalSeparator, double& Value);

// Whole text must be a number; blanks around it and a leading '+' are allowed. Decimal comma, hex
// floats, "nan" and "inf" are refused, as is a value beyond the double range. Value is left
// unchanged on failure.
bool StrToFloatC(std::string_view Text, double& Value);
double StrToFloatDefC(std::string_view Text, double Default);

// Decimal integers with optional sign and surrounding blanks; out of range is a failure.
bool StrToIntC(std::string_view Text, std::int64_t& Value);
bool StrToIntC(std::string_view Text, int& Value);
int StrToIntDefC(std::string_view Text, int Default);
