/*
 * Tests the data module TDM in both program variants. It covers the values of new records and how
 * values too long, too large or of the wrong type are cut or refused. It covers the order of
 * recorders and how measurement blobs are laid out, written and read back whole or reported
 * damaged. It also covers the tracking and discarding of unsaved edits, the rules for deleting a
 * recorder and the library tables kept in their own files. Each test builds its own TDM and
 * usually opens a new project with an empty path, then adds a recorder before touching the
 * measurement tables, which take the current recorder as their DEVICEID.
 */
#include "project/dm.h"
#include "project_fixture.h"
#include "records/kddata_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Pairs a field name with the value a new record is expected to hold in it.
struct TDefault {
    const char* Field;
    TValue Value;
};

// Compares each listed field of the current record, naming table and field on failure.
void ExpectValues(TDataSet& Table, const std::vector<TDefault>& Expected)
{
    for (const auto& d : Expected)
        EXPECT_EQ(Table.Value(d.Field), d.Value) << Table.TableName << "." << d.Field;
}

// SQLite's memory held to Bytes for the lifetime: what it would allocate beyond fails.
class THeapLimit {
public:
    // sqlite3_hard_heap_limit64 returns the limit that was in force before, which is kept so the
    // destructor can put it back. This makes the limit hold only within one scope.
    explicit THeapLimit(sqlite3_int64 Bytes) : Before(sqlite3_hard_heap_limit64(Bytes)) {}
    ~THeapLimit() { sqlite3_hard_heap_limit64(Before); }
    // Copying is deleted, since a copy would restore the old limit a second time.
    THeapLimit(const THeapLimit&) = delete;
    THeapLimit& operator=(const THeapLimit&) = delete;

private:
    sqlite3_int64 Before;
};

}  // namespace

TEST(DataModule, NewRecordValuesOfBothPrograms)
{
    const std::string empty;
    // The project record's defaults are the same in both variants: empty texts, an empty REMARK
    // blob and a null SPAN.
    const std::vector<TDefault> project = {
        {"NAME", std::string("New project")}, {"LINE", empty}, {"VOLT", empty}, {"LOCATION", empty},
        {"COMPANY", empty}, {"ENGINEER", empty}, {"TERRAIN", empty}, {"DAMPER", empty},
        {"REMARK", TBytes{}}, {"SPAN", TValue{}}};
    struct TCase {
        const TVariant& Variant;
        std::vector<TDefault> Devices;
    };
    const TCase cases[] = {
        {OrmalixVariant(),
         {{"DIST", 89.0}, {"A", 450.0}, {"B", 263.0}, {"Y", -0.2}, {"Z", -0.17}, {"M", 15.6},
          {"MAT", std::int64_t{1}}, {"STRESS", 50.0}, {"MAXBEND", 300.0}, {"MAXAMP", 300.0}, {"TEMP", 20.0},
          {"FACTOR", 20.0}, {"USE", std::int64_t{3}}, {"AREA", TValue{}}, {"EI", TValue{}}, {"DOUT", TValue{}},
          {"DESC", TValue{}}, {"COMMENTS", TValue{}}, {"SERIALNO", std::string("1001")}}},
        {OrmalixQL2Variant(),
         {{"DIST", 0.0}, {"WEIGHT", TValue{}}, {"FORCE", TValue{}}, {"SUBSPAN", TValue{}}, {"BUNDLE", TValue{}},
          {"BUNDLETYP", TValue{}}, {"DESC", TValue{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Variant.ProgramName);
        TDM dm(c.Variant);
        OpenNewProject(dm, "", c.Variant);
        ExpectValues(dm.nxTProjects, project);

        AddDevice(dm, "1001");
        ExpectValues(dm.nxTDevices, c.Devices);
        // The new recorder belongs to the open project.
        EXPECT_EQ(dm.nxTDevices.AsInteger("PROJID"), dm.nxTProjects.CurrentId());
        // Each measurement table starts a new row at data version 1, under the recorder just
        // added.
        for (TDataSet* t : {&dm.nxTMatrices, &dm.nxTTimeHist, &dm.nxTSlowTimeHist}) {
            t->Append();
            ExpectValues(*t, {{"DATAVERSION", std::int64_t{1}}, {"DEVICEID", dm.nxTDevices.CurrentId()}});
        }
        // Layers exist only when the library is open, and the library is not opened in this test.
        if (dm.HasLibrary()) {
            dm.nxTLayers.Append();
            ExpectValues(dm.nxTLayers, {{"DEVICEID", dm.nxTDevices.CurrentId()}, {"N", TValue{}}, {"MAT", TValue{}}});
        }
    }
}

TEST(DataModule, FieldValuesAreCutOrRefusedButNeverWrapped)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "7");
    TDataSet& d = dm.nxTDevices;
    d.Edit();
    struct TCase {
        const char* Field;
        TValue Given;
        // A null Stored marks a value that must be refused with EDatabaseError while the field
        // keeps its old value. Other values are stored, with text cut to the field's width: for
        // example, 16 characters become 15 for SERIALNO.
        TValue Stored;  // empty: refused, the field keeps its value
    } cases[] = {
        {"SERIALNO", std::string(16, 'S'), std::string(15, 'S')},
        {"DESC", std::string(81, 'd'), std::string(80, 'd')},
        {"HW", std::string(21, '\xB5'), std::string(20, '\xB5')},  // 8-bit text: one character each
        {"MODEL", std::string("RM-1234567"), std::string("RM-123456")},
        {"MAT", std::int64_t{255}, std::int64_t{255}},
        {"MAT", std::int64_t{256}, TValue{}},
        {"USE", std::int64_t{-1}, TValue{}},
        {"MAT", 2.5, TValue{}},
        {"WIND", std::int64_t{1}, std::int64_t{1}},
        {"WIND", std::int64_t{2}, TValue{}},
        {"STRESS", std::int64_t{40}, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Field));
        const TValue before = d.Value(c.Field);
        // Refusal is checked both by the exception and by the field reading the same value as
        // before the call.
        if (IsNull(c.Stored)) {
            EXPECT_THROW(d.SetValue(c.Field, c.Given), EDatabaseError);
            EXPECT_EQ(d.Value(c.Field), before);
        } else {
            d.SetValue(c.Field, c.Given);
            EXPECT_EQ(d.Value(c.Field), c.Stored);
        }
    }
    d.Post();
    EXPECT_EQ(d.AsString("SERIALNO"), std::string(15, 'S'));
    EXPECT_EQ(d.AsInteger("MAT"), 255);
    EXPECT_EQ(d.AsString("HW"), std::string(20, '\xB5'));
    // The stored MAT is 255 itself, not 256+255 taken modulo 256, so no value beyond the byte was
    // written and then wrapped.
    EXPECT_FALSE(d.Locate("MAT", std::int64_t{256 + 255}));
    EXPECT_TRUE(d.Locate("MAT", std::int64_t{255}));
}

TEST(DataModule, RecordersOfAProjectInOrderOfSerialNumberThenId)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    for (const char* serial : {"300", "100", "200", "100"})
        AddDevice(dm, serial);
    std::vector<std::pair<std::string, std::int64_t>> seen;
    for (dm.nxTDevices.First(); !dm.nxTDevices.Eof(); dm.nxTDevices.Next())
        seen.emplace_back(dm.nxTDevices.AsString("SERIALNO"), dm.nxTDevices.CurrentId());
    // Ids follow insertion (300 is 1, 100 is 2, 200 is 3, the second 100 is 4). Sorting by serial
    // number, then id, gives 100/2, 100/4, 200/3, 300/1.
    const std::vector<std::pair<std::string, std::int64_t>> expected = {{"100", 2}, {"100", 4}, {"200", 3}, {"300", 1}};
    EXPECT_EQ(seen, expected);
}

TEST(DataModule, BlobsHoldTheRecordBytesExactly)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        SCOPED_TRACE(variant->ProgramName);
        TDM dm(*variant);
        OpenNewProject(dm, "", *variant);
        AddDevice(dm, "42");

        // Arbitrary bytes decoded into records: whatever the codec keeps must reach the blob unchanged.
        const TBytes setupBytes = RandomBytes(RecorderSetupSize, 1);
        TBytes matrixBytes = RandomBytes(variant->MatrixDataSize(), 2);
        // A stored matrix has a measuring period: its two dates are 2023-03-15 12:00.
        const std::size_t firstMeas = variant->IsQL2() ? 8884 : 4788;
        // Both doubles of the measuring period, 8 bytes apart, are overwritten. With random bytes
        // there, the read below would report the matrix damaged for having no calendar dates.
        for (std::size_t at : {firstMeas, firstMeas + 8}) {
            const double date = 45000.5;
            std::memcpy(&matrixBytes[at], &date, sizeof date);
        }
        const TBytes timeBytes = RandomBytes(TimeHistDataSize, 3);
        const TRecorderSetup setup = DecodeSetup(setupBytes);
        const TMatrixData matrix = DecodeMatrix(matrixBytes, variant->MatrixLayout);
        const TTimeHistData timeHist = DecodeTimeHist(timeBytes);
        TSlowTimeHists entries;
        for (int i = 0; i < 3; ++i)
            entries.push_back(DecodeSlowTimeHist(RandomBytes(SlowTimeHistSize, 10 + i)));

        dm.nxTMatrices.Append();
        dm.nxTMatrices.Edit();
        dm.WriteMatrixData(dm.nxTMatrices, setup, matrix);
        dm.nxTMatrices.Post();
        TBytes expected = setupBytes;
        expected.insert(expected.end(), matrixBytes.begin(), matrixBytes.end());
        EXPECT_EQ(StoredData(dm.nxTMatrices), expected);
        // A matrix blob is the setup bytes followed by the matrix bytes: 742 + 17186 = 17928 in
        // the bundle variant, 13792 in the other.
        EXPECT_EQ(expected.size(), variant->IsQL2() ? 742u + 17186u : 13792u);

        dm.nxTTimeHist.Append();
        dm.nxTTimeHist.Edit();
        dm.WriteTimeHistData(dm.nxTTimeHist, setup, timeHist);
        dm.nxTTimeHist.Post();
        expected = setupBytes;
        expected.insert(expected.end(), timeBytes.begin(), timeBytes.end());
        EXPECT_EQ(StoredData(dm.nxTTimeHist), expected);
        EXPECT_EQ(expected.size(), 4083u);

        dm.nxTSlowTimeHist.Append();
        dm.nxTSlowTimeHist.Edit();
        dm.WriteSlowTimeHistData(dm.nxTSlowTimeHist, setup, entries);
        dm.nxTSlowTimeHist.Post();
        const TBytes slow = StoredData(dm.nxTSlowTimeHist);
        // The wind/temperature blob is the 742 setup bytes, a 4-byte entry count, then 12 bytes
        // per entry: 742 + 4 + 3 × 12 = 782.
        ASSERT_EQ(slow.size(), 746u + 36u);
        EXPECT_TRUE(std::equal(setupBytes.begin(), setupBytes.end(), slow.begin()));
        // The count is stored little-endian as a 32-bit value, so three entries read 3, 0, 0, 0.
        EXPECT_EQ((TBytes{slow.begin() + 742, slow.begin() + 746}), (TBytes{3, 0, 0, 0}));
        for (int i = 0; i < 3; ++i) {
            const TBytes e = RandomBytes(SlowTimeHistSize, 10 + i);
            EXPECT_TRUE(std::equal(e.begin(), e.end(), slow.begin() + 746 + 12 * i)) << "entry " << i;
        }

        TRecorderSetup s2{};
        TMatrixData m2{};
        // Reading back and encoding again must reproduce the stored blob byte for byte. That holds
        // only if decoding and encoding lose nothing the codec keeps.
        ASSERT_TRUE(dm.ReadMatrixData(dm.nxTMatrices, s2, m2).Whole());
        TBytes again;
        EncodeSetup(s2, again);
        EncodeMatrix(m2, variant->MatrixLayout, again);
        EXPECT_EQ(again, StoredData(dm.nxTMatrices));
        TTimeHistData t2{};
        ASSERT_TRUE(dm.ReadTimeHistData(dm.nxTTimeHist, s2, t2).Whole());
        EXPECT_TRUE(t2 == timeHist);
        TSlowTimeHists e2;
        EXPECT_TRUE(dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s2, e2).Whole());
        ASSERT_EQ(e2.size(), 3u);
        TBytes e2Bytes, eBytes;
        // The entries are compared by their encoded bytes rather than field by field.
        for (int i = 0; i < 3; ++i) {
            EncodeSlowTimeHist(e2[i], e2Bytes);
            EncodeSlowTimeHist(entries[i], eBytes);
        }
        EXPECT_EQ(e2Bytes, eBytes);
    }
}

TEST(DataModule, WindTemperatureBlobSizes)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1");
    const TRecorderSetup setup{};
    // Both ends of the range are checked: no entries at all, and the most one blob may hold.
    for (std::size_t n : {std::size_t{0}, std::size_t{MaxSlowTimeHists}}) {
        TSlowTimeHists entries(n);
        for (std::size_t i = 0; i < n; ++i)
            entries[i].DateTime = 45000.0 + static_cast<double>(i) / 96.0;
        dm.nxTSlowTimeHist.Append();
        dm.nxTSlowTimeHist.Edit();
        dm.WriteSlowTimeHistData(dm.nxTSlowTimeHist, setup, entries);
        dm.nxTSlowTimeHist.Post();
        // Zero entries leave just the setup and the count, 742 + 4 = 746 bytes. The full blob is
        // 421226 bytes, which agrees with 746 + 12 × 35040.
        EXPECT_EQ(StoredData(dm.nxTSlowTimeHist).size(), n == 0 ? 746u : 421226u);
        TRecorderSetup s{};
        // The output list starts with one entry, so an empty read shows that ReadSlowTimeHistData
        // replaces its contents rather than appending to them.
        TSlowTimeHists back{TSlowTimeHist{}};
        EXPECT_TRUE(dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s, back).Whole());
        ASSERT_EQ(back.size(), n);
        if (n) {
            EXPECT_EQ(back.back().DateTime, 45000.0 + static_cast<double>(n - 1) / 96.0);
        }
    }
}

// Every blob whose length disagrees with its layout (or with its entry count) is damaged, in both
// programs' layouts, and fills none of the records passed.
TEST(DataModule, DamagedBlobsAreToldFromWholeOnesAndFillNothing)
{
    // Builds a wind/temperature blob from 742 zero setup bytes, the count written little-endian (a
    // negative count as its two's complement) and entries × 12 + extra further bytes.
    auto slowBlob = [](std::int32_t count, std::size_t entries, std::size_t extra = 0) {
        TBytes b(742, 0);
        const auto c = static_cast<std::uint32_t>(count);
        for (int s = 0; s < 32; s += 8)
            b.push_back(static_cast<std::uint8_t>(c >> s));
        for (std::size_t i = 0; i < entries * 12 + extra; ++i)
            b.push_back(static_cast<std::uint8_t>(i % 12 == 0 ? 0x40 : 0));
        return b;
    };
    // A whole matrix blob whose little-endian double at Offset (within the matrix) is Value.
    auto datedMatrix = [](std::size_t Size, std::size_t Offset, double Value) {
        // A whole matrix blob of ones, with one double written little-endian at Offset past the
        // 742 setup bytes. The offsets used below are the first and second measuring dates, 4788
        // and 4796, or 8884 and 8892 in the bundle variant.
        TBytes b(Size, 1);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &Value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            b[742 + Offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        return b;
    };
    enum class TKind { Matrix, TimeHist, SlowTimeHist };
    struct TCase {
        const char* Name;
        const TVariant& Variant;
        TKind Kind;
        TBytes Blob;
        std::string Damage;  // empty: whole
    };
    // Sizes: slowBlob(10, 3) holds 746 + 36 = 782 bytes but its count needs 746 + 120 = 866.
    // slowBlob(1, 2) holds 770 against 758 needed, and two entries plus 5 stray bytes hold 775
    // against 770. A blob of 744 bytes is too short even to hold the count.
    const TCase cases[] = {
        {"matrix whole", OrmalixVariant(), TKind::Matrix, TBytes(13792, 1), ""},
        {"bundle matrix whole", OrmalixQL2Variant(), TKind::Matrix, TBytes(742 + 17186, 1), ""},
        {"matrix empty", OrmalixVariant(), TKind::Matrix, {}, "It holds no data."},
        {"matrix short", OrmalixVariant(), TKind::Matrix, TBytes(500, 1),
         "Its data are 500 bytes long instead of 13792."},
        {"matrix long", OrmalixVariant(), TKind::Matrix, TBytes(13793, 1),
         "Its data are 13793 bytes long instead of 13792."},
        {"standard matrix in the bundle program", OrmalixQL2Variant(), TKind::Matrix, TBytes(13792, 1),
         "Its data are 13792 bytes long instead of 17928."},
        {"matrix first measured on no date", OrmalixVariant(), TKind::Matrix,
         datedMatrix(13792, 4788, std::numeric_limits<double>::quiet_NaN()),
         "Its measuring period has no calendar dates."},
        {"matrix last measured after 9999", OrmalixVariant(), TKind::Matrix, datedMatrix(13792, 4796, 3.0e6),
         "Its measuring period has no calendar dates."},
        {"bundle matrix last measured at infinity", OrmalixQL2Variant(), TKind::Matrix,
         datedMatrix(742 + 17186, 8892, std::numeric_limits<double>::infinity()),
         "Its measuring period has no calendar dates."},
        {"time history whole", OrmalixVariant(), TKind::TimeHist, TBytes(4083, 1), ""},
        {"time history short", OrmalixQL2Variant(), TKind::TimeHist, TBytes(4082, 1),
         "Its data are 4082 bytes long instead of 4083."},
        {"wind/temperature empty history", OrmalixVariant(), TKind::SlowTimeHist, slowBlob(0, 0), ""},
        {"wind/temperature whole", OrmalixQL2Variant(), TKind::SlowTimeHist, slowBlob(2, 2), ""},
        {"wind/temperature cut in the count", OrmalixVariant(), TKind::SlowTimeHist, TBytes(744, 0),
         "Its data are 744 bytes long instead of 746."},
        {"wind/temperature more counted than held", OrmalixVariant(), TKind::SlowTimeHist, slowBlob(10, 3),
         "It counts 10 entries, which take 866 bytes, but its data are 782 bytes long."},
        {"wind/temperature fewer counted than held", OrmalixVariant(), TKind::SlowTimeHist, slowBlob(1, 2),
         "It counts 1 entries, which take 758 bytes, but its data are 770 bytes long."},
        {"wind/temperature part of an entry", OrmalixVariant(), TKind::SlowTimeHist, slowBlob(2, 2, 5),
         "It counts 2 entries, which take 770 bytes, but its data are 775 bytes long."},
        {"wind/temperature negative count", OrmalixVariant(), TKind::SlowTimeHist, slowBlob(-5, 2),
         "It counts -5 entries; a recorder holds 0 to 35040."},
        {"wind/temperature count beyond any recorder", OrmalixVariant(), TKind::SlowTimeHist,
         slowBlob(2147483647, 1), "It counts 2147483647 entries; a recorder holds 0 to 35040."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDM dm(c.Variant);
        OpenNewProject(dm, "", c.Variant);
        AddDevice(dm, "1");
        TDataSet& table = c.Kind == TKind::Matrix     ? dm.nxTMatrices
                          : c.Kind == TKind::TimeHist ? dm.nxTTimeHist
                                                      : dm.nxTSlowTimeHist;
        table.Append();
        table.Edit();
        table.SetValue("DATA", c.Blob);
        table.Post();

        // Records passed in with a mark that a damaged read must leave alone.
        TRecorderSetup setup{};
        setup.SerialNumber = "MARK";
        TMatrixData matrix{};
        matrix.NoOfMess = 77;
        TTimeHistData timeHist{};
        timeHist.Samples[0] = 77;
        TSlowTimeHists entries(7);
        const TBlobRead read = c.Kind == TKind::Matrix     ? dm.ReadMatrixData(table, setup, matrix)
                               : c.Kind == TKind::TimeHist ? dm.ReadTimeHistData(table, setup, timeHist)
                                                           : dm.ReadSlowTimeHistData(table, setup, entries);
        EXPECT_EQ(read.Damage, c.Damage);
        // A whole read is checked by building the blob again from what was read and comparing it
        // with the stored bytes.
        if (read.Whole()) {
            TBytes again;
            if (c.Kind == TKind::Matrix)
                again = MatrixBlob(setup, matrix, c.Variant.MatrixLayout);
            else if (c.Kind == TKind::TimeHist)
                again = TimeHistBlob(setup, timeHist);
            else
                again = SlowTimeHistBlob(setup, entries);
            EXPECT_EQ(again, c.Blob);
        } else {
            EXPECT_EQ(setup.SerialNumber.str(), "MARK");
            EXPECT_EQ(matrix.NoOfMess, 77u);
            EXPECT_EQ(timeHist.Samples[0], 77);
            EXPECT_EQ(entries.size(), 7u);
            // The damage text is joined to the heading with a carriage return.
            EXPECT_EQ(DamagedMeasurementText(read), "The measurement is damaged.\r" + c.Damage);
        }
    }
}

// A blob far longer than its layout is damaged by its length alone, and its bytes are never read:
// SQLite could not even hand them over within the memory it is left here. The same for text of zero
// bytes, which SQLite's length() would count as empty.
TEST(DataModule, ABlobLongerThanItsLayoutIsToldDamagedWithoutBeingRead)
{
    // 48 MiB, that is 50331648 bytes.
    constexpr std::int64_t blobBytes = std::int64_t{48} << 20;
    const std::string length = std::to_string(blobBytes);
    enum class TKind { Matrix, TimeHist, SlowTimeHist };
    const std::vector<std::tuple<TKind, const char*, std::string>> cases = {
        {TKind::Matrix, "matrices", "Its data are " + length + " bytes long instead of 13792."},
        {TKind::TimeHist, "timehist", "Its data are " + length + " bytes long instead of 4083."},
        {TKind::SlowTimeHist, "slowtimehist",
         "Its data are " + length + " bytes long; a recorder's 35040 entries take at most 421226."},
    };
    const std::string zeros = "zeroblob(" + length + ")";
    // Each stored form is tried in each of the three tables, six cases in all; the UPDATE below
    // sets the one row the table has.
    for (const std::string& stored : {zeros, "CAST(" + zeros + " AS TEXT)"})
    for (const auto& [kind, table, damage] : cases) {
        SCOPED_TRACE(std::string(table) + " = " + stored);
        TDM dm(OrmalixVariant());
        OpenNewProject(dm, "", OrmalixVariant());
        AddDevice(dm, "1");
        TDataSet& set = kind == TKind::Matrix ? dm.nxTMatrices : kind == TKind::TimeHist ? dm.nxTTimeHist
                                                                                        : dm.nxTSlowTimeHist;
        set.Append();
        set.Post();
        // The oversized value is written in SQL directly, so no blob of that size is ever built in
        // this process.
        dm.ProjectDatabase()->Exec(std::string("UPDATE ") + table + " SET DATA = " + stored);
        TRecorderSetup setup{};
        TMatrixData matrix{};
        TTimeHistData timeHist{};
        TSlowTimeHists entries;
        TBlobRead read;
        {
            // The limit allows only half the blob beyond SQLite's current use, so any attempt to
            // read the value would fail. The damage must therefore be found from the length alone,
            // and the block ends the limit before the checks.
            const THeapLimit limit(sqlite3_memory_used() + blobBytes / 2);
            read = kind == TKind::Matrix     ? dm.ReadMatrixData(set, setup, matrix)
                   : kind == TKind::TimeHist ? dm.ReadTimeHistData(set, setup, timeHist)
                                             : dm.ReadSlowTimeHistData(set, setup, entries);
        }
        EXPECT_EQ(read.Damage, damage);
    }
}

TEST(DataModule, WritingABlobOutsideEditStateIsRefused)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1");
    dm.nxTMatrices.Append();
    // Append leaves the data set in Browse state rather than Edit.
    EXPECT_EQ(dm.nxTMatrices.State(), TDataSetState::Browse);
    // A blob write outside edit state is refused, and DATA stays null.
    EXPECT_THROW(dm.WriteMatrixData(dm.nxTMatrices, TRecorderSetup{}, TMatrixData{}), EDatabaseError);
    EXPECT_TRUE(IsNull(dm.nxTMatrices.Value("DATA")));
}

TEST(DataModule, FirstChangeMarksTheProjectEditedAndDiscardForgetsEverythingSinceSave)
{
    QTemporaryDir dir;
    TDM dm(OrmalixVariant());
    // The library tables are opened from a temporary directory, apart from the project file, so
    // discarding project edits leaves library changes alone.
    dm.OpenLibraryTables(dir.path().toStdString());
    OpenNewProject(dm, TempPath(dir, "P.kd3"), OrmalixVariant());
    AddDevice(dm, "1");
    dm.TakeEditsAsSaved();
    EXPECT_FALSE(dm.HasUnsavedChanges());

    dm.nxTMatrices.Append();
    // Appending a row alone already counts as an unsaved change.
    EXPECT_TRUE(dm.HasUnsavedChanges());
    const std::int64_t first = dm.nxTMatrices.CurrentId();
    EXPECT_GT(first, 0);
    dm.nxTMatrices.Edit();
    dm.WriteMatrixData(dm.nxTMatrices, TRecorderSetup{}, TMatrixData{});
    dm.nxTMatrices.Post();
    dm.nxTMatrices.Append();  // one more unsaved edit
    // Ids are handed out one after the other, starting above 0.
    EXPECT_EQ(dm.nxTMatrices.CurrentId(), first + 1);
    dm.nxTConductors.Append();
    dm.nxTConductors.SetValue("NAME", std::string("ACSR 240/40"));
    dm.nxTConductors.Post();

    // Discard reverts everything since TakeEditsAsSaved: both matrix rows vanish from the data set
    // and the database alike. The conductor, a library row, stays.
    dm.DiscardEdits();
    EXPECT_FALSE(dm.HasUnsavedChanges());
    EXPECT_TRUE(dm.nxTMatrices.IsEmpty());
    // An empty data set stands at both its beginning and its end.
    EXPECT_TRUE(dm.nxTMatrices.Bof() && dm.nxTMatrices.Eof());
    EXPECT_TRUE(IsNull(dm.ProjectDatabase()->Scalar("SELECT 1 FROM matrices")));
    ASSERT_EQ(dm.nxTConductors.RecordCount(), 1);
    EXPECT_EQ(dm.nxTConductors.AsString("NAME"), "ACSR 240/40");

    // A failing change (an overlong blob write is fine; a refused value is not) keeps the edit state.
    dm.nxTDevices.Edit();
    EXPECT_THROW(dm.nxTDevices.SetValue("MAT", std::int64_t{300}), EDatabaseError);
    // A refused value leaves the set in edit state, so Cancel is still needed to leave it.
    EXPECT_EQ(dm.nxTDevices.State(), TDataSetState::Edit);
    dm.nxTDevices.Cancel();
}

TEST(DataModule, DeletingARecorderTakesItsLayersAndIsRefusedWhileItHasMeasurements)
{
    for (const char* measurement : {"", "matrices", "timehist", "slowtimehist"}) {
        SCOPED_TRACE(measurement);
        TDM dm(OrmalixVariant());
        OpenNewProject(dm, "", OrmalixVariant());
        AddDevice(dm, "1");
        AddDevice(dm, "2");
        // Layers are appended under the current recorder, so recorder 1 must be current first.
        dm.nxTDevices.Locate("SERIALNO", std::string("1"));
        dm.nxTLayers.Append();
        dm.nxTLayers.Append();
        const std::string table = measurement;
        // Only the table named by this pass gets a measurement for recorder 1; the empty name adds
        // none.
        for (TDataSet* t : {&dm.nxTMatrices, &dm.nxTTimeHist, &dm.nxTSlowTimeHist})
            if (t->Def().Name == table)
                t->Append();
        dm.TakeEditsAsSaved();
        // The current row is set to recorder 1 again before the delete.
        dm.nxTDevices.Locate("SERIALNO", std::string("1"));
        if (table.empty()) {
            // Without measurements, deleting the recorder takes both of its layers too, and
            // discarding brings them back.
            dm.nxTDevices.Delete();
            EXPECT_EQ(dm.nxTDevices.RecordCount(), 1);
            EXPECT_EQ(std::get<std::int64_t>(dm.ProjectDatabase()->Scalar("SELECT COUNT(*) FROM layers")), 0);
            dm.DiscardEdits();
            EXPECT_EQ(std::get<std::int64_t>(dm.ProjectDatabase()->Scalar("SELECT COUNT(*) FROM layers")), 2);
        } else {
            // Any measurement under the recorder makes the delete throw. Then nothing changes: no
            // unsaved change, both recorders and both layers remain.
            EXPECT_THROW(dm.nxTDevices.Delete(), EDatabaseError);
            EXPECT_EQ(dm.nxTDevices.RecordCount(), 2);
            EXPECT_FALSE(dm.HasUnsavedChanges());
            EXPECT_EQ(dm.nxTLayers.RecordCount(), 2);
        }
    }
}

TEST(DataModule, TheLibraryIsCreatedOnceWithThreeMaterials)
{
    QTemporaryDir dir;
    {
        TDM dm(OrmalixVariant());
        // Opening the library in an empty directory creates its three files and fills the material
        // table with ids 1 to 3.
        dm.OpenLibraryTables(dir.path().toStdString());
        std::vector<std::tuple<std::int64_t, std::string, double>> materials;
        for (dm.nxTMaterial.First(); !dm.nxTMaterial.Eof(); dm.nxTMaterial.Next())
            materials.emplace_back(dm.nxTMaterial.CurrentId(), dm.nxTMaterial.AsString("NAME"),
                                   dm.nxTMaterial.AsFloat("E"));
        const std::vector<std::tuple<std::int64_t, std::string, double>> expected = {
            {1, "Steel", 206010.0}, {2, "Aluminium", 70000.0}, {3, "Alloy", 71000.0}};
        EXPECT_EQ(materials, expected);
        for (const char* file : {"conductors.kd3", "layers.kd3", "materials.kd3"})
            EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(file))) << file;
        dm.nxTMaterial.Locate("NAME", std::string("Alloy"));
        // The deletion is made inside the first data module's scope, so the second module below
        // opens the same files after it.
        dm.nxTMaterial.Delete();
    }
    TDM dm(OrmalixVariant());
    dm.OpenLibraryTables(dir.path().toStdString());
    // Opening again finds the files already there and does not add the three materials again, so
    // the deleted one stays deleted.
    EXPECT_EQ(dm.nxTMaterial.RecordCount(), 2);

    // Lookups of the project tables read the library.
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1");
    // Material and EOut are looked up from the library by the recorder's MAT, which defaults to 1.
    EXPECT_EQ(dm.nxTDevices.Value("Material"), TValue{std::string("Steel")});
    EXPECT_EQ(dm.nxTDevices.Value("EOut"), TValue{206010.0});
    dm.nxTDevices.Edit();
    // MAT 3 names no material any more, so the lookups come back null.
    dm.nxTDevices.SetValue("MAT", std::int64_t{3});  // deleted material: empty name and modulus
    EXPECT_TRUE(dm.nxTDevices.IsNull("Material"));
}

// A change that reaches the working copy past the data sets is still saved and discarded with the rest.
TEST(DataModule, AChangePastTheDataSetsIsAnUnsavedEditToo)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    ASSERT_FALSE(dm.HasUnsavedChanges());
    // The UPDATE bypasses the data sets and goes to the project database itself.
    dm.ProjectDatabase()->Exec("UPDATE project SET NAME = 'changed'");
    EXPECT_TRUE(dm.HasUnsavedChanges());
    // EditChanges lists the changes found in the working copy, including this one.
    EXPECT_FALSE(dm.EditChanges().empty());
    dm.DiscardEdits();
    EXPECT_FALSE(dm.HasUnsavedChanges());
    // After the discard, the project row reads its default name again.
    EXPECT_EQ(dm.nxTProjects.AsString("NAME"), "New project");
}
