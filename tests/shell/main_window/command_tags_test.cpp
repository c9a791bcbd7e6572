/*
 * Checks EnabledByTag, which maps a command's tag, the link state and the active chart window to
 * an optional enabled flag. A table gives one case per link and window situation, with the
 * expected result for each of the tags 0 to 8. A second test checks that tags outside that range
 * are left alone.
 */
#include "shell/main_window/command_tags.h"

#include <gtest/gtest.h>

namespace {

using A = TActiveChart;

// Name becomes the test's name. The case names read the three values of Link as cable linked,
// dongle present and count of known radio ids.
struct TCase {
    const char* Name;
    TLinkState Link;
    A Active;
    // expected for tags 0..8; -1 = left alone
    int Expected[9];
};

class CommandTags : public ::testing::TestWithParam<TCase> {};

TEST_P(CommandTags, EnablesByTag)
{
    const TCase& c = GetParam();
    for (int tag = 0; tag <= 8; ++tag) {
        // SCOPED_TRACE comes after the call, so a failed expectation also reports the tag being
        // checked.
        const auto enabled = EnabledByTag(tag, c.Link, c.Active);
        SCOPED_TRACE(tag);
        // A -1 in the table must come back as no value, not as false. For example, tag 7 is 0 in
        // DongleNoRecorderEmptySelector and 1 in DongleNoRecorderKnownIds, so the known-id count
        // decides it.
        if (c.Expected[tag] < 0)
            EXPECT_FALSE(enabled.has_value());
        else
            EXPECT_EQ(enabled, std::optional<bool>(c.Expected[tag] == 1));
    }
}

//                          tag:   0  1  2  3  4  5  6  7  8
INSTANTIATE_TEST_SUITE_P(
    Table, CommandTags,
    ::testing::Values(
        TCase{"NothingAttached", {false, false, 0}, A::None, {-1, 0, 0, 0, 0, 0, 0, 0, -1}},
        TCase{"CableLinked", {true, false, 0}, A::None, {-1, 1, 0, 0, 0, 0, 0, 0, -1}},
        TCase{"CableLinkedWithKnownRadioIds", {true, false, 3}, A::None, {-1, 1, 0, 0, 0, 0, 0, 0, -1}},
        TCase{"DongleNoRecorderEmptySelector", {false, true, 0}, A::None, {-1, 0, 1, 0, 0, 0, 1, 0, -1}},
        TCase{"DongleNoRecorderKnownIds", {false, true, 2}, A::None, {-1, 0, 1, 0, 0, 0, 1, 1, -1}},
        TCase{"DongleLinked", {true, true, 1}, A::None, {-1, 1, 1, 0, 0, 1, 0, 1, -1}},
        TCase{"MatrixActive", {false, false, 0}, A::Matrix, {-1, 0, 0, 1, 1, 0, 0, 0, -1}},
        TCase{"TimeHistActive", {false, false, 0}, A::TimeHist, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
        TCase{"SlowTimeHistActive", {false, false, 0}, A::SlowTimeHist, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
        TCase{"OtherWindowActive", {false, false, 0}, A::Other, {-1, 0, 0, 0, 0, 0, 0, 0, -1}}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(CommandTags, NegativeAndLargeTagsAreLeftAlone)
{
    // Every input is set to enable as much as it can, so an empty result can only come from the
    // tag being out of range.
    EXPECT_FALSE(EnabledByTag(-1, {true, true, 1}, A::Matrix).has_value());
    EXPECT_FALSE(EnabledByTag(1000, {true, true, 1}, A::Matrix).has_value());
}

}  // namespace
