#include "records/kddata.h"

#include <gtest/gtest.h>

namespace {
TTimeHistStat Stat(double date, std::uint16_t maxDiff, std::uint16_t number)
{
    TTimeHistStat s;
    s.DateTime = date;
    s.MaxDiff = maxDiff;
    s.Number = number;
    return s;
}

std::vector<int> Numbers(const TTimeHistStats& list)
{
    std::vector<int> out;
    for (const auto& s : list)
        out.push_back(s.Number);
    return out;
}
}  // namespace

TEST(SortTimeHistStats, EmptyAndSingleListsStayUnchanged)
{
    TTimeHistStats empty;
    SortTimeHistStats(empty, true, true);
    EXPECT_TRUE(empty.empty());
    TTimeHistStats one{Stat(5, 7, 1)};
    SortTimeHistStats(one, false, false);
    EXPECT_EQ(Numbers(one), std::vector<int>{1});
}

// Equal keys come out in the order the partitioning gives (worked by hand through the algorithm).
TEST(SortTimeHistStats, PermutationsWithEqualKeys)
{
    const TTimeHistStats fixture{Stat(3, 10, 1), Stat(1, 30, 2), Stat(2, 10, 3), Stat(4, 20, 4), Stat(0, 10, 5)};
    struct Case {
        bool Ascending;
        bool ByDate;
        std::vector<int> Expected;
    } cases[] = {
        {true, true, {5, 2, 3, 1, 4}},
        {false, true, {4, 1, 3, 2, 5}},
        {true, false, {3, 5, 1, 4, 2}},
        {false, false, {2, 4, 5, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ascending " << c.Ascending << " byDate " << c.ByDate);
        TTimeHistStats list = fixture;
        SortTimeHistStats(list, c.Ascending, c.ByDate);
        EXPECT_EQ(Numbers(list), c.Expected);
        for (const auto& s : list)  // whole entries moved together
            EXPECT_EQ(s, fixture[s.Number - 1]);
    }
}

TEST(RecorderType, FromProductCode)
{
    EXPECT_EQ(RecorderTypeOf("RM"), rtRM);
    EXPECT_EQ(RecorderTypeOf("NOV"), rtRM);
    EXPECT_EQ(RecorderTypeOf("QL"), rtQL);
    EXPECT_EQ(RecorderTypeOf("J"), rtOther);
    EXPECT_EQ(RecorderTypeOf(""), rtOther);
}
