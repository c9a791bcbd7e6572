// Driver status texts of the error reports, and the virtual clock the simulations run on.
#include "platform/ftdi/ft_device.h"

#include <gtest/gtest.h>

namespace {

// One expected pairing of a driver status code with the text FtStatusText gives for it.
struct TStatusCase {
    int Status;
    const char* Text;
};

class StatusTexts : public ::testing::TestWithParam<TStatusCase> {};

TEST_P(StatusTexts, FollowTheFunctionName)
{
    // Each expected text begins with a blank, since it is printed after the function name in an
    // error report; codes with no text of their own give " - unknown (n)" with the number.
    EXPECT_EQ(FtStatusText(GetParam().Status), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Codes, StatusTexts,
                         ::testing::Values(TStatusCase{1, " - Invalid handle..."},
                                           TStatusCase{2, " - Device not found..."},
                                           TStatusCase{8, " Device not opened for erase..."},
                                           TStatusCase{9, " Device not opened for write..."},
                                           TStatusCase{17, " - Other error ..."},
                                           TStatusCase{18, " - unknown (18)"},
                                           TStatusCase{-1, " - unknown (-1)"}),
                         [](const auto& Info) {
                             // Test names may hold only letters, digits and underscores, so -1
                             // becomes StatusMinus1 and 18 becomes Status18.
                             const int Status = Info.param.Status;
                             return (Status < 0 ? "StatusMinus" : "Status") + std::to_string(Status < 0 ? -Status : Status);
                         });

TEST(VirtualClock, MovesOnlyForward)
{
    // The clock starts at 5000 µs; SleepMs(20) adds 20000 µs, giving 25000.
    TVirtualLinkClock Clock(5000);
    Clock.SleepMs(20);
    EXPECT_EQ(Clock.NowUs(), 25000);
    // A target earlier than the current time leaves the clock where it is, and NowMs truncates
    // 25000 µs to 25 ms.
    Clock.SleepUntilUs(1000);
    EXPECT_EQ(Clock.NowUs(), 25000);
    EXPECT_EQ(Clock.NowMs(), 25u);
}

}  // namespace
