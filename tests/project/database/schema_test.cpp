/*
 * Verifies the tables the schema code creates for a project database in both program variants and
 * for the library tables: their order, every column's dictionary type, size and description, the
 * column order SQLite itself reports, and the columns of each table's index named after the table
 * plus _ID. Expected layouts are assembled from shared pieces, with devices differing between the
 * variants and the layers table present only outside QL2. A last test shows the file's own
 * constraints refuse out-of-range values written by plain SQL.
 */
#include "project/database/schema.h"
#include "tests/project/project_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TExpectedColumn {
    const char* Name;
    const char* Type;  // as the dictionary names it
    // The dictionary's FIELDSIZE: the character limit of each ShortString column, and 0 for every
    // other type here.
    int Size;
    const char* Description;
};

struct TExpectedTable {
    const char* Name;
    std::vector<TExpectedColumn> Columns;
    // Index columns in seqno order; every expected index here ends with ID, so rows sharing the
    // leading columns come out in ID order.
    std::vector<std::string> Index;
};

const std::vector<TExpectedColumn> ProjectColumns = {
    {"ID", "AutoInc", 0, "Project ID"},          {"NAME", "ShortString", 80, "Name of project"},
    {"LINE", "ShortString", 80, "Transmission line"}, {"VOLT", "ShortString", 20, "Voltage"},
    {"LOCATION", "ShortString", 80, "Location"}, {"COMPANY", "ShortString", 80, "Name of company"},
    {"ENGINEER", "ShortString", 80, "Test engineer"}, {"TERRAIN", "ShortString", 80, "Terrain"},
    {"DAMPER", "ShortString", 40, "Damper"},     {"SPAN", "Word16", 0, "Span width"},
    {"REMARK", "BlobMemo", 0, "Remark"},
};

// Puts the nine columns both variants share first, then the variant's own columns, then DESC and
// COMMENTS last, matching their position in either file.
std::vector<TExpectedColumn> DeviceColumns(std::vector<TExpectedColumn> Own)
{
    std::vector<TExpectedColumn> c = {
        {"ID", "AutoInc", 0, "ID of recorder"},
        {"PROJID", "Word32", 0, "Project ID"},
        {"SERIALNO", "ShortString", 15, "Serial no. of recorder"},
        {"MODEL", "ShortString", 9, "Recorder type"},
        {"WIND", "Boolean", 0, "Wind available"},
        {"TEMPR", "Boolean", 0, "Temperature available"},
        {"SW", "ShortString", 30, "Recorder software version"},
        {"HW", "ShortString", 20, "Recorder hardware version"},
        {"DIST", "Double", 0, "Distance between sensor and clamp"},
    };
    c.insert(c.end(), Own.begin(), Own.end());
    c.push_back({"DESC", "ShortString", 80, "Recorder description"});
    c.push_back({"COMMENTS", "BlobMemo", 0, "Comments"});
    return c;
}

// These layers belong to devices through DEVICEID, unlike the library layers table, which refers
// to conductors through CONDID.
const TExpectedTable Layers = {"layers",
                               {{"ID", "AutoInc", 0, "ID of layer"},
                                {"DEVICEID", "Word32", 0, "Device ID"},
                                {"N", "Byte", 0, "Number of strains"},
                                {"D", "Double", 0, "Diamater"},
                                {"MAT", "Byte", 0, "Material ID"}},
                               {"DEVICEID", "ID"}};

// The three measurement tables are the same in both variants, each indexed by recorder and then
// ID.
const std::vector<TExpectedTable> Measurements = {
    {"matrices",
     {{"ID", "AutoInc", 0, "ID of matrix"},
      {"DATAVERSION", "Byte", 0, "Version number of data"},
      {"DEVICEID", "Word32", 0, "Recorder ID"},
      {"BEGIN", "DateTime", 0, "Begin of measurement"},
      {"END", "DateTime", 0, "End of measurement"},
      {"DESC", "ShortString", 80, "Description of measurement"},
      {"DATA", "BlobMemo", 0, "Matrix data"}},
     {"DEVICEID", "ID"}},
    {"timehist",
     {{"ID", "AutoInc", 0, "ID of timehistory"},
      {"DATAVERSION", "Byte", 0, "Version number of DATA"},
      {"DEVICEID", "Word32", 0, "Recorder ID"},
      {"DATE", "DateTime", 0, "Date/time of timehistory"},
      {"MAXDIFF", "Word16", 0, "Maximum difference"},
      {"TEMP", "Double", 0, "Temperature"},
      {"WIND", "Double", 0, "Wind speed"},
      {"DESC", "ShortString", 80, "Description of measurement"},
      {"DATA", "BlobMemo", 0, "Time history data"}},
     {"DEVICEID", "ID"}},
    {"slowtimehist",
     {{"ID", "AutoInc", 0, "ID of slow timehistory"},
      {"DATAVERSION", "Byte", 0, "Version number of DATA"},
      {"DEVICEID", "Word32", 0, "Recorder ID"},
      {"DATE", "DateTime", 0, "Date/time of slow timehistory"},
      {"FIRST", "DateTime", 0, "First measurement"},
      {"LAST", "DateTime", 0, "Last measurement"},
      {"DESC", "ShortString", 80, "Description of measurement"},
      {"DATA", "BlobMemo", 0, "Slow timehistory data"}},
     {"DEVICEID", "ID"}},
};

// Tables in creation order: project, devices, layers only outside QL2, then the measurement
// tables; ExpectTables compares this order exactly.
std::vector<TExpectedTable> ExpectedProject(bool QL2)
{
    std::vector<TExpectedTable> t = {{"project", ProjectColumns, {"ID"}}};
    if (QL2) {
        t.push_back({"devices",
                     DeviceColumns({{"WEIGHT", "Double", 0, "Conductor weight [kg/m]"},
                                    {"FORCE", "Double", 0, "Conductor tension force"},
                                    {"SUBSPAN", "Double", 0, "Subspan length"},
                                    {"BUNDLE", "Double", 0, "Bundle spacing"},
                                    {"BUNDLETYP", "ShortString", 80, "Bundle type"}}),
                     {"PROJID", "SERIALNO", "ID"}});
    } else {
        t.push_back({"devices",
                     DeviceColumns({{"A", "Double", 0, "Parameter of SN curve"},
                                    {"B", "Double", 0, "Parameter of SN curve"},
                                    {"Y", "Double", 0, "Parameter of SN curve"},
                                    {"Z", "Double", 0, "Parameter of SN curve"},
                                    {"M", "Double", 0, "Parameter of SN curve"},
                                    {"MAT", "Byte", 0, "Material (ID) of outer layer"},
                                    {"STRESS", "Double", 0, "Conductor tensile stress"},
                                    {"MAXBEND", "Double", 0, "Maximum bending strain"},
                                    {"MAXAMP", "Double", 0, "Maximum bending amplitude"},
                                    {"TEMP", "Double", 0, "at temperature"},
                                    {"AREA", "Double", 0, "Conductor area"},
                                    {"EI", "Double", 0, "Conductor EI"},
                                    {"FACTOR", "Double", 0, "Stress/ampli factor"},
                                    {"USE", "Byte", 0, "What to use"},
                                    {"DOUT", "Double", 0, "Strand diameter of outer layer"}}),
                     {"PROJID", "SERIALNO", "ID"}});
        t.push_back(Layers);
    }
    t.insert(t.end(), Measurements.begin(), Measurements.end());
    return t;
}

// Checks three independent sources against Expected: the table list from sqlite_master, each
// table's dictionary rows by FIELDNO, the real column names, and the index columns, so a
// dictionary that drifts from the actual tables fails.
void ExpectTables(TDatabase& Db, const std::vector<TExpectedTable>& Expected)
{
    std::vector<std::string> tables;
    TStatement list(Db.Handle(),
                    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT IN ('sqlite_sequence', 'dictionary') "
                    "ORDER BY rowid");
    while (list.Step())
        tables.push_back(std::get<std::string>(list.Column(0)));
    std::vector<std::string> names;
    for (const auto& t : Expected)
        names.push_back(t.Name);
    EXPECT_EQ(tables, names);

    for (const auto& t : Expected) {
        SCOPED_TRACE(t.Name);
        TStatement dict(Db.Handle(),
                        "SELECT FIELDNAME, FIELDTYPE, FIELDSIZE, DESCRIPTION FROM dictionary WHERE TABLENAME = ? "
                        "ORDER BY FIELDNO");
        dict.Bind(1, std::string(t.Name));
        std::size_t i = 0;
        while (dict.Step()) {
            // Stops before indexing past Columns when the dictionary lists extra fields; the count
            // check after the loop catches missing ones.
            ASSERT_LT(i, t.Columns.size());
            const auto& c = t.Columns[i++];
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(std::get<std::string>(dict.Column(0)), c.Name);
            EXPECT_EQ(std::get<std::string>(dict.Column(1)), c.Type);
            EXPECT_EQ(std::get<std::int64_t>(dict.Column(2)), c.Size);
            EXPECT_EQ(std::get<std::string>(dict.Column(3)), c.Description);
        }
        EXPECT_EQ(i, t.Columns.size());
        std::vector<std::string> columns = Db.ColumnNames(t.Name);
        ASSERT_EQ(columns.size(), t.Columns.size());
        for (std::size_t k = 0; k < columns.size(); ++k)
            EXPECT_EQ(columns[k], t.Columns[k].Name);

        std::vector<std::string> index;
        TStatement info(Db.Handle(), "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        // A table with no index of that name yields no rows, and the empty list then fails against
        // the expected index.
        info.Bind(1, std::string(t.Name) + "_ID");
        while (info.Step())
            index.push_back(std::get<std::string>(info.Column(0)));
        EXPECT_EQ(index, t.Index);
    }
}

}  // namespace

TEST(ProjectSchema, TablesColumnsSizesDescriptionsAndIndicesOfBothPrograms)
{
    // Each variant's file must be recognised by its own variant and refused by the other, because
    // their device columns differ.
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        SCOPED_TRACE(variant->ProgramName);
        TDatabase db(":memory:", true);
        CreateProjectTables(db, *variant);
        ExpectTables(db, ExpectedProject(variant->IsQL2()));
        EXPECT_TRUE(IsProjectDatabase(db, *variant));
        EXPECT_FALSE(IsProjectDatabase(db, variant->IsQL2() ? OrmalixVariant() : OrmalixQL2Variant()));
    }
}

TEST(ProjectSchema, LibraryTables)
{
    using Create = void (*)(TDatabase&);
    // Each library table is created alone in a fresh in-memory database, so ExpectTables sees
    // exactly that one table.
    const std::pair<Create, TExpectedTable> cases[] = {
        {CreateConductorTable,
         {"conductors",
          {{"ID", "AutoInc", 0, "ID of conductor"},
           {"NAME", "ShortString", 80, "Name of conductor"},
           {"MAT", "Byte", 0, "Material (ID) of outer layer"},
           {"STRESS", "Double", 0, "Conductor tensile stress"},
           {"TEMP", "Double", 0, "at temperature"},
           {"DOUT", "Double", 0, "Strand diameter of outer layer"}},
          {"NAME", "ID"}}},
        {CreateConductorLayerTable,
         {"layers",
          {{"ID", "AutoInc", 0, "ID of layer"},
           {"CONDID", "Word32", 0, "Conductor ID"},
           {"N", "Byte", 0, "Number of strains"},
           {"D", "Double", 0, "Diameter"},
           {"MAT", "Byte", 0, "Material ID"}},
          {"CONDID", "ID"}}},
        {CreateMaterialTable,
         {"materials",
          {{"ID", "AutoInc", 0, "Material ID"}, {"NAME", "ShortString", 80, "Material name"},
           {"E", "Double", 0, "Young's modulus"}},
          {"ID"}}},
    };
    for (const auto& [create, expected] : cases) {
        TDatabase db(":memory:", true);
        create(db);
        ExpectTables(db, {expected});
    }
}

TEST(ProjectSchema, TheFileItselfRefusesValuesOutsideTheFieldTypes)
{
    // Another writer than the data module still cannot store a wrapped byte or an overlong text.
    TDatabase db(":memory:", true);
    CreateProjectTables(db, OrmalixVariant());
    db.Exec("INSERT INTO project (ID) VALUES (1)");
    db.Exec("INSERT INTO devices (ID, PROJID) VALUES (1, 1)");
    // Each statement breaks one rule: MAT, a Byte, refuses 256 and -1; SERIALNO takes at most 15
    // characters; SPAN, a Word16, refuses 65536; WIND, a Boolean, refuses 2; DEVICEID must name an
    // existing recorder.
    const char* refused[] = {
        "UPDATE devices SET MAT = 256",
        "UPDATE devices SET MAT = -1",
        "UPDATE devices SET SERIALNO = '1234567890123456'",
        "UPDATE project SET SPAN = 65536",
        "UPDATE devices SET WIND = 2",
        "INSERT INTO matrices (DEVICEID) VALUES (99)",  // no such recorder
    };
    for (const char* sql : refused)
        EXPECT_THROW(db.Exec(sql), EDatabaseError) << sql;
    // The bounds themselves pass: MAT 255 and a 15-character serial number are stored.
    EXPECT_NO_THROW(db.Exec("UPDATE devices SET MAT = 255, SERIALNO = '123456789012345'"));
}
