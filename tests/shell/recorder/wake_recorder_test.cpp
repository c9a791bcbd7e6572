#include "tests/shell/scripted_link.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* Name;
    bool QL2;
    TRecorderType Type;
    bool AllowAnyType;
    std::deque<int> Replies;
    int Result;
    int Checks;
    int Pauses;
    bool StatisticReset;
};

class WakeRecorderScripted : public ::testing::TestWithParam<TCase> {};

TEST_P(WakeRecorderScripted, ChecksPausesAndResult)
{
    const TCase& c = GetParam();
    TScriptedLink link;
    link.FType = c.Type;
    link.Replies = c.Replies;
    const int result = WakeRecorder(link, c.AllowAnyType, c.QL2 ? OrmalixQL2Variant() : OrmalixVariant());
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(link.Checks, c.Checks);
    EXPECT_EQ(link.Pauses, std::vector<int>(c.Pauses, 200));
    EXPECT_EQ(link.Counters[0], c.StatisticReset ? 0 : 7);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WakeRecorderScripted,
    ::testing::Values(
        TCase{"AnswersAtOnce", false, rtRM, false, {0}, 0, 1, 0, true},
        TCase{"AnswersAtThirdCheck", false, rtRM, false, {2, 4, 0}, 0, 3, 2, true},
        TCase{"NeverAnswers", false, rtRM, false, {2, 2, 2, 2, 3}, 3, 5, 5, true},
        TCase{"OtherGenerationRefused", false, rtQL, false, {0}, 10, 0, 0, false},
        TCase{"OtherGenerationAllowed", false, rtQL, true, {0}, 0, 1, 0, true},
        TCase{"UnknownTypeNotRefused", false, rtOther, false, {0}, 0, 1, 0, true},
        TCase{"SecondProgramRefusesFirstGeneration", true, rtRM, false, {0}, 10, 0, 0, false},
        TCase{"SecondProgramTakesItsOwn", true, rtQL, false, {5, 0}, 0, 2, 1, true},
        TCase{"SecondProgramAnyType", true, rtRM, true, {0}, 0, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
