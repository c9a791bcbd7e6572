/*
 * Tests FormatNumber. The patterns use '0' for a required digit, '#' for a decimal shown only when
 * it is not a trailing zero, and E+00 for scientific notation. Results must round halves away from
 * zero, never show "-0", and use the locale's decimal separator. Text that is not a digit pattern
 * falls back to the plain number.
 */
#include "platform/report/report_text.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

TEST(ReportText, DigitPatterns)
{
    // The C locale uses '.' as the decimal separator, so each expected text below can be written
    // as it appears.
    const QLocale c = QLocale::c();
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {31, "0", "31"},
        {99.6, "0", "100"},
        {2.5, "0", "3"},      // halves away from zero
        {-2.5, "0", "-3"},
        {-0.4, "0", "0"},     // no "-0"
        {-0.004, "0.00", "0.00"},
        {0.125, "0.00", "0.13"},
        {1234.56789, "0.000", "1234.568"},
        {12.34, "0.0", "12.3"},
        {123456789.0, "0", "123456789"},
        {1.1547005, "0.00", "1.15"},
        {123456.0, "0.000000E+00", "1.234560E+05"},
        {0.000123, "0.000000E+00", "1.230000E-04"},
        {0, "0.000000E+00", "0.000000E+00"},
        {-2.5e12, "0.000000E+00", "-2.500000E+12"},
        {1e-120, "0.000000E+00", "1.000000E-120"},
        {0.5, "0.###", "0.5"},  // '#': a decimal only where it is not a trailing zero
        {1, "0.###", "1"},
        {2.25, "0.###", "2.25"},
        {333.33333, "0.###", "333.333"},
        {0.0004, "0.###", "0"},
        {-0.0004, "0.###", "0"},
        {0.2, "0.0##", "0.2"},
        {1, "0.0##", "1.0"},
        {0.125, "0.0#", "0.13"},
        {123000.0, "0.0##E+00", "1.23E+05"},
        {100000.0, "0.0##E+00", "1.0E+05"},
        {3.25, "text", "3.25"},  // not a digit pattern: plain number
        {3.25, "0.#0", "3.25"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(FormatNumber(t.value, t.pattern, c).toStdString(), t.text) << t.value << " " << t.pattern;
}

TEST(ReportText, DecimalSeparatorIsTheLocales)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The German locale turns the separator into ','. Because the pattern has no grouping, 1234,50
    // is printed without a thousands separator.
    EXPECT_EQ(FormatNumber(1234.5, "0.00", german), "1234,50");  // no grouping in the pattern
    EXPECT_EQ(FormatNumber(123456.0, "0.000000E+00", german), "1,234560E+05");
    EXPECT_EQ(FormatNumber(0.5, "0.###", german), "0,5");
    EXPECT_EQ(FormatNumber(1, "0.###", german), "1");
}

}  // namespace
