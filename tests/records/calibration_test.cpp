#include "records/calibration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(CalcCalibration, LineThroughPointsZeroAndTwo)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::uint16_t Bits0, Bits2;
        float Value0, Value2;
        double C0, C1;
    } cases[] = {
        {100, 900, 0, 80, -10, 0.1},
        {0, 1000, 5, 5, 5, 0},
        {900, 100, 80, 0, -10, 0.1},  // order of the points does not matter
        {500, 500, 0, 80, -1, 0},     // equal raw values: singular
        {100, 900, inf, 80, -1, 0},   // non-finite result counts as a failure
        {100, 900, 0, std::numeric_limits<float>::quiet_NaN(), -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bits0 << "->" << c.Value0 << ", " << c.Bits2 << "->" << c.Value2);
        TRecorderSetup s;
        s.BridgeKalibBits = {c.Bits0, 1, c.Bits2};
        s.BridgeKalibValue = {c.Value0, 12345, c.Value2};  // point 1 is not used
        s.CalibC2 = 7;
        CalcCalibration(s);
        EXPECT_NEAR(s.CalibC0, c.C0, 1e-9);
        EXPECT_NEAR(s.CalibC1, c.C1, 1e-12);
        EXPECT_EQ(s.CalibC2, 0.0);
    }
}
