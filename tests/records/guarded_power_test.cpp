/*
 * Checks IsIntegral and PowerEx against tables of inputs and expected results, one assertion per
 * row. By these tables, 2147483646.0 counts as integral while 2147483647.0, -2147483647.0, NaN and
 * infinity do not. PowerEx gives 0 for a zero or tiny base, and for a negative base raised to a
 * non-integral exponent.
 */
#include "records/guarded_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(IsIntegral, Cases)
{
    struct Case {
        double X;
        bool Integral;
    } cases[] = {
        {0.0, true},         {-0.0, true},          {3.0, true},          {-3.0, true},
        {3.5, false},        {-0.25, false},        {3.0000001, false},   {2147483646.0, true},
        {2147483647.0, false}, {-2147483647.0, false}, {1e300, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIntegral(c.X), c.Integral) << c.X;
}

TEST(PowerEx, GuardedCases)
{
    struct Case {
        double Base, Exponent, Result;
    } cases[] = {
        {0, 0, 0},         {0, 5, 0},          {1e-40, 0, 0},     {-1e-40, 2, 0},   // zero and tiny bases
        {2, 0, 1},         {-7, 0, 1},         {2, 1e-40, 1},                         // zero exponent
        {2, 10, 1024},     {4, 0.5, 2},        {10, -2, 0.01},    {1e-30, 1, 1e-30},  // positive base
        {-2, 3, -8},       {-2, 2, 4},         {-2, -1, -0.5},    {-3, 4, 81},        // negative, integral
        {-2, 0.5, 0},      {-8, 1.0 / 3, 0},   {-2, 3.000001, 0},                     // negative, fractional
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Base << " ^ " << c.Exponent);
        const double r = PowerEx(c.Base, c.Exponent);
        // The tolerance scales with the expected value, so a zero expectation must come back
        // exactly zero while 1024 may be off by about 1e-9.
        EXPECT_NEAR(r, c.Result, std::fabs(c.Result) * 1e-12);
        // EXPECT_NEAR cannot tell -0.0 from 0.0, so the sign is checked on its own: every guarded
        // zero must be a positive zero, and -2 ^ 3 must stay negative.
        EXPECT_EQ(std::signbit(r), std::signbit(c.Result));
    }
}
