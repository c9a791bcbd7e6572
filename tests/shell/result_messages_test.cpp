#include "shell/result_messages.h"

#include <gtest/gtest.h>

namespace {

using K = TMessageKind;

struct TCase {
    int Code;
    bool QL2;
    std::optional<TResultMessage> Expected;
};

class ResultMessages : public ::testing::TestWithParam<TCase> {};

TEST_P(ResultMessages, TextAndKind)
{
    const TCase& c = GetParam();
    EXPECT_EQ(ResultMessageFor(static_cast<std::uint16_t>(c.Code), c.QL2 ? OrmalixQL2Variant() : OrmalixVariant()),
              c.Expected);
}

const std::optional<TResultMessage> None;

INSTANTIATE_TEST_SUITE_P(
    Table, ResultMessages,
    ::testing::Values(
        TCase{0, false, TResultMessage{K::Information, "Operation completed"}},
        TCase{1, false, None},
        TCase{2, false, TResultMessage{K::Error, "Timeout ERROR\rPlease check connection to recorder"}},
        TCase{3, false, TResultMessage{K::Error, "Incorrect data"}},
        TCase{4, false, TResultMessage{K::Error, "CRC receiving error"}},
        TCase{5, false, TResultMessage{K::Error, "CRC sending error"}},
        TCase{6, false, None},
        TCase{7, false, TResultMessage{K::Information, "This function is not supported with your recorder,\rplease contact your KD300 supplier for further information"}},
        TCase{8, false, TResultMessage{K::Error, "Uuups, unknown command"}},
        TCase{9, false, TResultMessage{K::Information, "RTC timeout ERROR\rPlease check the power supply of the recorder"}},
        TCase{10, false, TResultMessage{K::Warning, "This recorder type is not supported by ORMALIX,\rplease use ORMALIX-QL2 instead."}},
        TCase{10, true, TResultMessage{K::Warning, "This recorder type is not supported by ORMALIX-QL2,\rplease use ORMALIX instead."}},
        TCase{2, true, TResultMessage{K::Error, "Timeout ERROR\rPlease check connection to recorder"}},
        TCase{11, false, None},
        TCase{50, false, None},
        TCase{98, true, None},
        TCase{99, false, TResultMessage{K::Warning, "Function aborted"}},
        TCase{100, false, TResultMessage{K::Warning, "No data available"}},
        TCase{101, true, TResultMessage{K::Warning, "No data available"}},
        TCase{102, false, None},
        TCase{65535, false, None}),
    [](const auto& Info) {
        return "Code" + std::to_string(Info.param.Code) + (Info.param.QL2 ? "SecondProgram" : "");
    });

}  // namespace
