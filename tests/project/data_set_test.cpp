#include "project/data_set.h"
#include "project_fixture.h"

#include <gtest/gtest.h>

TEST(Cursor, NavigationEndsAndMasterDetailFollowing)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "A");
    for (int i = 0; i < 3; ++i)
        dm.nxTMatrices.Append();
    AddDevice(dm, "B");  // no measurements
    TDataSet& m = dm.nxTMatrices;

    ASSERT_TRUE(dm.nxTDevices.Locate("SERIALNO", std::string("A")));
    ASSERT_EQ(m.RecordCount(), 3);
    std::vector<std::string> steps;
    auto where = [&](const char* step) {
        steps.push_back(std::string(step) + ":" + std::to_string(m.CurrentId()) + (m.Bof() ? "B" : "") +
                        (m.Eof() ? "E" : ""));
    };
    m.First(); where("first");
    m.Next(); where("next");
    m.Next(); where("next");
    m.Next(); where("next");
    m.Prior(); where("prior");
    m.Last(); where("last");
    m.First(); m.Prior(); where("prior");
    EXPECT_EQ(steps, (std::vector<std::string>{"first:1B", "next:2", "next:3", "next:3E", "prior:2", "last:3E",
                                               "prior:1B"}));

    // Moving on posts a pending edit; the detail follows its master and is empty (both ends) for B.
    m.MoveTo(1);
    m.Edit();
    m.SetValue("DESC", std::string("kept"));
    dm.nxTDevices.Locate("SERIALNO", std::string("B"));
    EXPECT_EQ(m.State(), TDataSetState::Browse);
    EXPECT_TRUE(m.IsEmpty() && m.Bof() && m.Eof());
    EXPECT_EQ(m.CurrentId(), 0);
    dm.nxTDevices.First();
    ASSERT_TRUE(m.Locate("ID", std::int64_t{2}));
    EXPECT_EQ(m.AsString("DESC"), "kept");

    // Cancel restores the row; Refresh stays on the same row; reading a missing field is an error.
    m.Edit();
    m.SetValue("DESC", std::string("dropped"));
    m.Cancel();
    EXPECT_EQ(m.AsString("DESC"), "kept");
    m.Refresh();
    EXPECT_EQ(m.CurrentId(), 2);
    EXPECT_THROW(m.Value("NOSUCHFIELD"), EDatabaseError);
    EXPECT_THROW(m.SetValue("DESC", std::string("x")), EDatabaseError);  // browse state
    m.Edit();
    EXPECT_THROW(m.SetValue("ID", std::int64_t{9}), EDatabaseError);
}
