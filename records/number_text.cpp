#include "records/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

std::string_view TrimBlanks(std::string_view Text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!Text.empty() && isBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && isBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// from_chars takes no '+', and "+-1" must stay invalid.
std::string_view DropPlus(std::string_view Text)
{
    if (Text.size() > 1 && Text.front() == '+' && Text[1] != '-' && Text[1] != '+')
        Text.remove_prefix(1);
    return Text;
}

}  // namespace

std::string FloatToStrC(double Value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, result.ptr);
}

std::string FloatToStrFixedC(double Value, int Decimals)
{
    Decimals = std::clamp(Decimals, 0, 17);
    char buffer[512];  // the largest double in fixed notation has 309 digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, Decimals);
    return std::string(buffer, result.ptr);
}

std::string FloatToStrGeneral(double Value, char DecimalSeparator)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    if (Value == 0)
        return "0";
    // d.dddddddddddddde±x: the 15 significant digits, rounded once.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(Value), std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    std::string out = Value < 0 ? "-" : "";
    const int digitsBeforePoint = exponent + 1;
    if (digitsBeforePoint > 15 || digitsBeforePoint < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out += DecimalSeparator + digits.substr(1);
        return out + 'E' + std::to_string(exponent);
    }
    if (exponent < 0)
        return out + '0' + DecimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= whole)
        return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + DecimalSeparator + digits.substr(whole);
}

bool StrToFloatGeneral(std::string_view Text, char DecimalSeparator, double& Value)
{
    if (DecimalSeparator == '.')
        return StrToFloatC(Text, Value);
    if (Text.find('.') != std::string_view::npos)
        return false;
    std::string text(Text);
    std::replace(text.begin(), text.end(), DecimalSeparator, '.');
    return StrToFloatC(text, Value);
}

bool StrToFloatC(std::string_view Text, double& Value)
{
    Text = DropPlus(TrimBlanks(Text));
    if (Text.empty())
        return false;
    // from_chars accepts "inf", "nan" and "infinity"; no file of ours writes those as numbers.
    const char first = Text.front() == '-' && Text.size() > 1 ? Text[1] : Text.front();
    if (first != '.' && (first < '0' || first > '9'))
        return false;
    double parsed = 0;
    const auto result = std::from_chars(Text.data(), Text.data() + Text.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != Text.data() + Text.size() || !std::isfinite(parsed))
        return false;
    Value = parsed;
    return true;
}

double StrToFloatDefC(std::string_view Text, double Default)
{
    double value = Default;
    return StrToFloatC(Text, value) ? value : Default;
}

bool StrToIntC(std::string_view Text, std::int64_t& Value)
{
    Text = DropPlus(TrimBlanks(Text));
    if (Text.empty())
        return false;
    std::int64_t parsed = 0;
    const auto result = std::from_chars(Text.data(), Text.data() + Text.size(), parsed, 10);
    if (result.ec != std::errc() || result.ptr != Text.data() + Text.size())
        return false;
    Value = parsed;
    return true;
}

bool StrToIntC(std::string_view Text, int& Value)
{
    std::int64_t wide = 0;
    if (!StrToIntC(Text, wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(wide);
    return true;
}

int StrToIntDefC(std::string_view Text, int Default)
{
    int value = Default;
    return StrToIntC(Text, value) ? value : Default;
}
