#include "project/dm.h"
#include "project_fixture.h"
#include "records/kddata_codec.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

struct TDefault {
    const char* Field;
    TValue Value;
};

void ExpectValues(TDataSet& Table, const std::vector<TDefault>& Expected)
{
    for (const auto& d : Expected)
        EXPECT_EQ(Table.Value(d.Field), d.Value) << Table.TableName << "." << d.Field;
}

}  // namespace

TEST(DataModule, NewRecordValuesOfBothPrograms)
{
    const std::string empty;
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
        EXPECT_EQ(dm.nxTDevices.AsInteger("PROJID"), dm.nxTProjects.CurrentId());
        for (TDataSet* t : {&dm.nxTMatrices, &dm.nxTTimeHist, &dm.nxTSlowTimeHist}) {
            t->Append();
            ExpectValues(*t, {{"DATAVERSION", std::int64_t{1}}, {"DEVICEID", dm.nxTDevices.CurrentId()}});
        }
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
        const TBytes matrixBytes = RandomBytes(variant->MatrixDataSize(), 2);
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
        ASSERT_EQ(slow.size(), 746u + 36u);
        EXPECT_TRUE(std::equal(setupBytes.begin(), setupBytes.end(), slow.begin()));
        EXPECT_EQ((TBytes{slow.begin() + 742, slow.begin() + 746}), (TBytes{3, 0, 0, 0}));
        for (int i = 0; i < 3; ++i) {
            const TBytes e = RandomBytes(SlowTimeHistSize, 10 + i);
            EXPECT_TRUE(std::equal(e.begin(), e.end(), slow.begin() + 746 + 12 * i)) << "entry " << i;
        }

        TRecorderSetup s2{};
        TMatrixData m2{};
        dm.ReadMatrixData(dm.nxTMatrices, s2, m2);
        TBytes again;
        EncodeSetup(s2, again);
        EncodeMatrix(m2, variant->MatrixLayout, again);
        EXPECT_EQ(again, StoredData(dm.nxTMatrices));
        TTimeHistData t2{};
        dm.ReadTimeHistData(dm.nxTTimeHist, s2, t2);
        EXPECT_TRUE(t2 == timeHist);
        TSlowTimeHists e2;
        EXPECT_TRUE(dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s2, e2));
        ASSERT_EQ(e2.size(), 3u);
        TBytes e2Bytes, eBytes;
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
    for (std::size_t n : {std::size_t{0}, std::size_t{MaxSlowTimeHists}}) {
        TSlowTimeHists entries(n);
        for (std::size_t i = 0; i < n; ++i)
            entries[i].DateTime = 45000.0 + static_cast<double>(i) / 96.0;
        dm.nxTSlowTimeHist.Append();
        dm.nxTSlowTimeHist.Edit();
        dm.WriteSlowTimeHistData(dm.nxTSlowTimeHist, setup, entries);
        dm.nxTSlowTimeHist.Post();
        EXPECT_EQ(StoredData(dm.nxTSlowTimeHist).size(), n == 0 ? 746u : 421226u);
        TRecorderSetup s{};
        TSlowTimeHists back{TSlowTimeHist{}};
        EXPECT_TRUE(dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s, back));
        ASSERT_EQ(back.size(), n);
        if (n)
            EXPECT_EQ(back.back().DateTime, 45000.0 + static_cast<double>(n - 1) / 96.0);
    }
}

TEST(DataModule, ShortOrDamagedBlobsReadOnlyWhatIsThere)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1");
    auto storeRaw = [&](TDataSet& t, const TBytes& data) {
        t.Append();
        t.Edit();
        t.SetValue("DATA", data);
        t.Post();
    };
    auto slowBlob = [](std::int32_t count, std::size_t entries) {
        TBytes b(742, 0);
        const auto c = static_cast<std::uint32_t>(count);
        for (int s = 0; s < 32; s += 8)
            b.push_back(static_cast<std::uint8_t>(c >> s));
        for (std::size_t i = 0; i < entries * 12; ++i)
            b.push_back(static_cast<std::uint8_t>(i % 12 == 0 ? 0x40 : 0));
        return b;
    };

    // Empty and short matrix blobs: the records keep their cleared values past the stored bytes.
    storeRaw(dm.nxTMatrices, {});
    TRecorderSetup s{};
    TMatrixData m{};
    dm.ReadMatrixData(dm.nxTMatrices, s, m);
    EXPECT_TRUE(s == TRecorderSetup{});
    EXPECT_TRUE(m == TMatrixData{});
    storeRaw(dm.nxTMatrices, TBytes{3, 'A', 'B', 'C'});
    dm.ReadMatrixData(dm.nxTMatrices, s, m);
    EXPECT_EQ(s.SerialNumber.str(), "ABC");
    EXPECT_TRUE(m == TMatrixData{});

    struct TCase {
        std::int32_t Count;
        std::size_t Entries;
        std::size_t Read;
        bool Trusted;
    } cases[] = {{2, 2, 2, true}, {10, 3, 3, false}, {-5, 2, 0, false}, {0, 4, 0, true}, {2147483647, 1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        storeRaw(dm.nxTSlowTimeHist, slowBlob(c.Count, c.Entries));
        TSlowTimeHists e(7);
        EXPECT_EQ(dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s, e), c.Trusted);
        EXPECT_EQ(e.size(), c.Read);
    }
    // Cut inside the count: nothing can be trusted.
    storeRaw(dm.nxTSlowTimeHist, TBytes(744, 0));
    TSlowTimeHists e(2);
    dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s, e);
    EXPECT_TRUE(e.empty());
}

TEST(DataModule, WritingABlobOutsideEditStateIsRefused)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1");
    dm.nxTMatrices.Append();
    EXPECT_EQ(dm.nxTMatrices.State(), TDataSetState::Browse);
    EXPECT_THROW(dm.WriteMatrixData(dm.nxTMatrices, TRecorderSetup{}, TMatrixData{}), EDatabaseError);
    EXPECT_TRUE(IsNull(dm.nxTMatrices.Value("DATA")));
}

TEST(DataModule, FirstChangeOpensTheTransactionAndDiscardForgetsEverythingSinceSave)
{
    QTemporaryDir dir;
    TDM dm(OrmalixVariant());
    dm.OpenLibraryTables(dir.path().toStdString());
    OpenNewProject(dm, TempPath(dir, "P.kd3"), OrmalixVariant());
    AddDevice(dm, "1");
    dm.CommitEditTransaction();
    EXPECT_FALSE(dm.InTransaction());

    dm.nxTMatrices.Append();
    EXPECT_TRUE(dm.InTransaction());
    const std::int64_t first = dm.nxTMatrices.CurrentId();
    EXPECT_GT(first, 0);
    dm.nxTMatrices.Edit();
    dm.WriteMatrixData(dm.nxTMatrices, TRecorderSetup{}, TMatrixData{});
    dm.nxTMatrices.Post();
    dm.nxTMatrices.Append();  // joins the same transaction
    EXPECT_EQ(dm.nxTMatrices.CurrentId(), first + 1);
    dm.nxTConductors.Append();
    dm.nxTConductors.SetValue("NAME", std::string("ACSR 240/40"));
    dm.nxTConductors.Post();

    dm.RollbackEditTransaction();
    EXPECT_FALSE(dm.InTransaction());
    EXPECT_TRUE(dm.nxTMatrices.IsEmpty());
    EXPECT_TRUE(dm.nxTMatrices.Bof() && dm.nxTMatrices.Eof());
    EXPECT_TRUE(IsNull(dm.ProjectDatabase()->Scalar("SELECT 1 FROM matrices")));
    ASSERT_EQ(dm.nxTConductors.RecordCount(), 1);
    EXPECT_EQ(dm.nxTConductors.AsString("NAME"), "ACSR 240/40");

    // A failing change (an overlong blob write is fine; a refused value is not) keeps the edit state.
    dm.nxTDevices.Edit();
    EXPECT_THROW(dm.nxTDevices.SetValue("MAT", std::int64_t{300}), EDatabaseError);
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
        dm.nxTDevices.Locate("SERIALNO", std::string("1"));
        dm.nxTLayers.Append();
        dm.nxTLayers.Append();
        const std::string table = measurement;
        for (TDataSet* t : {&dm.nxTMatrices, &dm.nxTTimeHist, &dm.nxTSlowTimeHist})
            if (t->Def().Name == table)
                t->Append();
        dm.CommitEditTransaction();
        dm.nxTDevices.Locate("SERIALNO", std::string("1"));
        if (table.empty()) {
            dm.nxTDevices.Delete();
            EXPECT_EQ(dm.nxTDevices.RecordCount(), 1);
            EXPECT_EQ(std::get<std::int64_t>(dm.ProjectDatabase()->Scalar("SELECT COUNT(*) FROM layers")), 0);
            dm.RollbackEditTransaction();
            EXPECT_EQ(std::get<std::int64_t>(dm.ProjectDatabase()->Scalar("SELECT COUNT(*) FROM layers")), 2);
        } else {
            EXPECT_THROW(dm.nxTDevices.Delete(), EDatabaseError);
            EXPECT_EQ(dm.nxTDevices.RecordCount(), 2);
            EXPECT_FALSE(dm.InTransaction());
            EXPECT_EQ(dm.nxTLayers.RecordCount(), 2);
        }
    }
}

TEST(DataModule, TheLibraryIsCreatedOnceWithThreeMaterials)
{
    QTemporaryDir dir;
    {
        TDM dm(OrmalixVariant());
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
        dm.nxTMaterial.Delete();
    }
    TDM dm(OrmalixVariant());
    dm.OpenLibraryTables(dir.path().toStdString());
    EXPECT_EQ(dm.nxTMaterial.RecordCount(), 2);

    // Lookups of the project tables read the library.
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1");
    EXPECT_EQ(dm.nxTDevices.Value("Material"), TValue{std::string("Steel")});
    EXPECT_EQ(dm.nxTDevices.Value("EOut"), TValue{206010.0});
    dm.nxTDevices.Edit();
    dm.nxTDevices.SetValue("MAT", std::int64_t{3});  // deleted material: empty name and modulus
    EXPECT_TRUE(dm.nxTDevices.IsNull("Material"));
}
