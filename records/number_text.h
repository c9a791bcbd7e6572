#pragma once
// Numbers as text on the wire, in imports and in stored files: always '.' as the decimal separator,
// whatever locale the process runs under (Qt sets the C library's locale from the environment, so
// printf/strtod/std::stod would follow the user's locale).
#include <cstdint>
#include <string>
#include <string_view>

// Shortest text that reads back to the same double ("0.1", "1e+20", "-2.5"); "nan"/"inf" for those.
std::string FloatToStrC(double Value);
// Fixed notation with the given number of decimals (0..17), rounded half to even on the binary value.
std::string FloatToStrFixedC(double Value, int Decimals);

// Whole text must be a number; blanks around it and a leading '+' are allowed. Decimal comma, hex
// floats, "nan" and "inf" are refused, as is a value beyond the double range. Value is left
// unchanged on failure.
bool StrToFloatC(std::string_view Text, double& Value);
double StrToFloatDefC(std::string_view Text, double Default);

// Decimal integers with optional sign and surrounding blanks; out of range is a failure.
bool StrToIntC(std::string_view Text, std::int64_t& Value);
bool StrToIntC(std::string_view Text, int& Value);
int StrToIntDefC(std::string_view Text, int Default);
