#include "records/number_text.h"

#include "tests/records/locale_guard.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>

TEST(NumberText, FloatToText)
{
    struct Case {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {123456.789, "123456.789"},
        {1e20, "1e+20"}, {1.0 / 3, "0.3333333333333333"}, {-1e-7, "-1e-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrC(c.Value), c.Text);

    struct FixedCase {
        double Value;
        int Decimals;
        const char* Text;
    } fixed[] = {
        {1.5, 3, "1.500"}, {1.005, 2, "1.00"},  // 1.005 is 1.00499999... in binary
        {2.5, 0, "2"}, {3.5, 0, "4"}, {-0.04, 1, "-0.0"}, {1234.5678, 2, "1234.57"},
    };
    for (const auto& c : fixed)
        EXPECT_EQ(FloatToStrFixedC(c.Value, c.Decimals), c.Text);
}

TEST(NumberText, TextToFloat)
{
    struct Case {
        const char* Text;
        double Value;
    } good[] = {
        {"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3}, {"1e3", 1000}, {".5", 0.5}, {"-.5", -0.5}, {"7", 7},
        {"2.5E-1", 0.25}, {"\t0\r\n", 0},
    };
    for (const auto& c : good) {
        double v = -99;
        EXPECT_TRUE(StrToFloatC(c.Text, v)) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
    }
    const char* bad[] = {"1,5", "", "  ", "abc", "1.5x", "nan", "inf", "-inf", "1e400", "0x1p3", "+-1", "--1",
                         "1 2", "-", "+", "e5"};
    for (const char* text : bad) {
        double v = -99;
        EXPECT_FALSE(StrToFloatC(text, v)) << text;
        EXPECT_EQ(v, -99) << text;
        EXPECT_EQ(StrToFloatDefC(text, 4.5), 4.5) << text;
    }
}

// The general form the numeric edits show: exponent only below 0.0001 and beyond 15 whole digits.
TEST(NumberText, GeneralForm)
{
    struct Case {
        double Value;
        char Separator;
        const char* Text;
    } cases[] = {
        {0.0, '.', "0"}, {-0.0, '.', "0"}, {0.1, '.', "0.1"}, {-7, '.', "-7"}, {1.0 / 3, '.', "0.333333333333333"},
        {0.0001, '.', "0.0001"}, {0.00001, '.', "1E-5"}, {-2.5e-7, '.', "-2.5E-7"}, {1e14, '.', "100000000000000"},
        {1e15, '.', "1E15"}, {1.5e20, '.', "1.5E20"}, {123456789012345678.0, '.', "1.23456789012346E17"},
        {999999999999999.9, '.', "1E15"}, {1234.5, ',', "1234,5"}, {-0.25, ',', "-0,25"}, {2.5e-9, ',', "2,5E-9"},
        {0.1 + 0.2, '.', "0.3"}, {std::numeric_limits<double>::infinity(), '.', "INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrGeneral(c.Value, c.Separator), c.Text) << c.Text;
}

TEST(NumberText, GeneralFormReadsOnlyItsSeparator)
{
    struct Case {
        const char* Text;
        char Separator;
        bool Ok;
        double Value;
    } cases[] = {
        {"1,5", ',', true, 1.5}, {" -0,25 ", ',', true, -0.25}, {"1,5E3", ',', true, 1500}, {"1E-5", ',', true, 1e-5},
        {"1.234,5", ',', false, 0}, {"1.5", ',', false, 0}, {"1,2,3", ',', false, 0}, {"1.5", '.', true, 1.5},
        {"1,5", '.', false, 0}, {"1,234.5", '.', false, 0}, {"", ',', false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(StrToFloatGeneral(c.Text, c.Separator, v), c.Ok) << c.Text;
        EXPECT_EQ(v, c.Ok ? c.Value : -99) << c.Text;
    }
}

TEST(NumberText, TextToInteger)
{
    struct Case {
        const char* Text;
        int Value;
    } good[] = {{"42", 42}, {" -7 ", -7}, {"+8", 8}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
                {"007", 7}};
    for (const auto& c : good) {
        int v = -99;
        EXPECT_TRUE(StrToIntC(c.Text, v)) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
    }
    const char* bad[] = {"2147483648", "-2147483649", "1.0", "", "0x10", "12a", "1e3", "+-3", "1 000"};
    for (const char* text : bad)
        EXPECT_EQ(StrToIntDefC(text, -99), -99) << text;
}

// Qt sets the C library's locale from the environment; under a German locale printf would write
// "1,5". Our texts must not change.
TEST(NumberText, IgnoresTheProcessLocale)
{
    TLocaleGuard german("de_DE.UTF-8");
    if (!german.Active())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh installs it)";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5");  // the locale really is in force

    EXPECT_EQ(FloatToStrC(1.5), "1.5");
    EXPECT_EQ(FloatToStrFixedC(-1234.5, 2), "-1234.50");
    double v = 0;
    EXPECT_TRUE(StrToFloatC("1.5", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(StrToFloatC("1,5", v));
}
