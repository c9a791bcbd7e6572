#include "project/database/data_set.h"
#include "records/shown_bytes.h"
#include "tests/project/project_fixture.h"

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

namespace {

// The rows a data set shows, by ID, in its order.
std::vector<std::int64_t> ShownIds(const TDataSet& Table)
{
    std::vector<std::int64_t> ids;
    for (int r = 0; r < Table.RecordCount(); ++r)
        ids.push_back(std::get<std::int64_t>(Table.RowValue(r, 0)));
    return ids;
}

}  // namespace

// A posted or deleted row takes its place without the table being read again: what it shows is what
// reading it again shows, in the same order, on the same row.
TEST(Cursor, PostedAndDeletedRowsStandWhereAReloadWouldShowThem)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    TDataSet& devices = dm.nxTDevices;  // ordered by serial number, then ID
    const auto expectSameAsReload = [&](const char* Step) {
        SCOPED_TRACE(Step);
        const std::vector<std::int64_t> shown = ShownIds(devices);
        const std::int64_t current = devices.CurrentId();
        devices.Refresh();
        EXPECT_EQ(ShownIds(devices), shown);
        EXPECT_EQ(devices.CurrentId(), current);
    };
    for (const char* serial : {"30", "10", "20", "\xc4rger", "Zug", "10"}) {
        AddDevice(dm, serial);
        EXPECT_EQ(devices.AsString("SERIALNO"), serial);
        expectSameAsReload(serial);
    }
    ASSERT_TRUE(devices.Locate("SERIALNO", std::string("30")));
    devices.Edit();
    devices.SetValue("SERIALNO", std::string("05"));
    devices.Post();
    EXPECT_EQ(devices.AsString("SERIALNO"), "05");
    expectSameAsReload("renamed to the front");
    devices.Edit();
    devices.SetValue("DESC", std::string("same place"));
    devices.Post();
    expectSameAsReload("edited in place");
    ASSERT_TRUE(devices.Locate("SERIALNO", std::string("Zug")));
    devices.Delete();
    expectSameAsReload("deleted the last");
    devices.First();
    devices.Delete();
    expectSameAsReload("deleted the first");
}

// A detail row without its master row would belong to nothing: it is refused before anything is
// stored or counted as an edit.
TEST(Cursor, ADetailRowWithoutItsMasterRowIsRefused)
{
    TDM dm(OrmalixVariant());
    auto db = std::make_shared<TDatabase>(":memory:", true);
    CreateProjectTables(*db, OrmalixVariant());
    dm.OpenProjectTables(db, "P");
    EXPECT_THROW(dm.nxTDevices.Append(), EDatabaseError);
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM devices"), TValue{std::int64_t{0}});
    EXPECT_FALSE(dm.HasUnsavedChanges());
    EXPECT_FALSE(dm.nxTDevices.Editing());
}

// A refused text is shown, never taken raw: the message would end at its NUL.
TEST(Cursor, RefusedTextIsShownInTheMessage)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "A");
    dm.nxTMatrices.Append();
    dm.nxTMatrices.Edit();
    try {
        dm.nxTMatrices.SetValue("DATAVERSION", std::string("1\0x", 3));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "'1\\x00x' is not a valid value for field DATAVERSION");
    }
}

// SQLite's length() of a text stops at its first zero byte, so a file may hold any length in a short
// field; the rows read keep one character more than a field takes or a message shows: enough to show
// such a value cut.
TEST(Cursor, TextPastAZeroByteIsReadOnlyUpToWhatCanBeShown)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "A");
    const std::string xs = "replace(hex(zeroblob(3000)), '0', 'x')";
    dm.ProjectDatabase()->Exec("UPDATE devices SET SERIALNO = 'A' || char(0) || " + xs + ", DESC = CAST(zeroblob(" +
                               std::to_string(8 << 20) + ") AS TEXT)");
    dm.nxTDevices.Refresh();
    const std::size_t longest = MaxShownValue + 1;
    EXPECT_EQ(dm.nxTDevices.AsString("SERIALNO"), std::string("A\0", 2) + std::string(longest - 2, 'x'));
    EXPECT_EQ(dm.nxTDevices.AsString("DESC"), std::string(longest, '\0'));

    // A row read back after its post is bounded the same way.
    dm.nxTDevices.Edit();
    dm.nxTDevices.SetValue("MODEL", std::string("V4"));
    dm.nxTDevices.Post();
    EXPECT_EQ(dm.nxTDevices.AsString("SERIALNO").size(), longest);
}
