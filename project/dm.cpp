#include "project/dm.h"

#include "records/code_page.h"
#include "records/kddata_codec.h"
#include "records/shown_bytes.h"

#include <filesystem>

namespace {

const char* const DataField = "data";

void RequireEditing(const TDataSet& Table)
{
    if (!Table.Editing())
        throw EDatabaseError("Table " + Table.TableName + " is not in edit or insert state");
}

void SetDefaults(TDataSet& Table, const std::vector<std::pair<const char*, TValue>>& Values)
{
    for (const auto& [field, value] : Values)
        Table.SetValue(field, value);
}

}  // namespace

TDM::TDM(const TVariant& Variant, QObject* Parent)
    : QObject(Parent),
      nxTProjects(ProjectTableDef(Variant, "project")),
      nxTDevices(ProjectTableDef(Variant, "devices")),
      nxTLayers(ProjectTableDef(OrmalixVariant(), "layers")),
      nxTMatrices(ProjectTableDef(Variant, "matrices")),
      nxTTimeHist(ProjectTableDef(Variant, "timehist")),
      nxTSlowTimeHist(ProjectTableDef(Variant, "slowtimehist")),
      nxTConductors(ConductorTableDef()),
      nxTCondLayers(ConductorLayerTableDef()),
      nxTMaterial(MaterialTableDef()),
      ProgramVariant(Variant)
{
    nxTDevices.SetMaster(&nxTProjects);
    nxTLayers.SetMaster(&nxTDevices);
    nxTMatrices.SetMaster(&nxTDevices);
    nxTTimeHist.SetMaster(&nxTDevices);
    nxTSlowTimeHist.SetMaster(&nxTDevices);
    nxTCondLayers.SetMaster(&nxTConductors);
    nxTConductors.OrderFields = {"ID"};
    InstallProjectHandlers();

    // What grids show; every other field simply shows its name and value.
    nxTDevices.Display("SERIALNO") = {"Serial no.", 8, true, ""};
    nxTDevices.Display("DESC") = {"Description", 30, true, ""};
    for (const char* hidden : {"MODEL", "ID", "WIND", "TEMPR", "SW", "HW", "DIST", "COMMENTS"})
        nxTDevices.Display(hidden).Visible = false;
    if (HasLibrary()) {
        for (const char* hidden : {"A", "B", "Y", "Z", "M", "STRESS", "TEMP", "AREA", "EI", "FACTOR", "DOUT"})
            nxTDevices.Display(hidden).Visible = false;
        nxTDevices.AddLookupField("Material", "MAT", &nxTMaterial, "NAME");
        nxTDevices.AddLookupField("EOut", "MAT", &nxTMaterial, "E");
        nxTDevices.Display("Material") = {"", 80, false, ""};
        nxTDevices.Display("EOut").Visible = false;
        nxTLayers.AddLookupField("Material", "MAT", &nxTMaterial, "NAME");
        nxTLayers.AddLookupField("E", "MAT", &nxTMaterial, "E");
        nxTLayers.Display("Material") = {"Strands material", 20, false, ""};
        nxTCondLayers.AddLookupField("Material", "MAT", &nxTMaterial, "NAME");
        nxTCondLayers.Display("Material") = {"Strands material", 15, true, ""};
        nxTMaterial.Display("NAME") = {"Material", 20, true, ""};
        nxTMaterial.Display("ID").Visible = false;
        nxTMaterial.Display("E").Visible = false;
        nxTSlowTimeHist.Display("FIRST") = {"First meas.", 18, true, ""};
        nxTSlowTimeHist.Display("LAST") = {"Last meas.", 18, true, ""};
        nxTSlowTimeHist.Display("DESC") = {"Description", 40, true, ""};
        for (const char* hidden : {"ID", "DATE", "DATA"})
            nxTSlowTimeHist.Display(hidden).Visible = false;
    }
    nxTTimeHist.Display("TEMP").Format = "0";
    nxTTimeHist.Display("WIND").Format = "0.0";
}

TDM::~TDM()
{
    CloseProjectTables();
    CloseLibraryTables();
}

std::vector<TDataSet*> TDM::ProjectTables()
{
    if (HasLibrary())
        return {&nxTProjects, &nxTDevices, &nxTLayers, &nxTMatrices, &nxTTimeHist, &nxTSlowTimeHist};
    return {&nxTProjects, &nxTDevices, &nxTMatrices, &nxTTimeHist, &nxTSlowTimeHist};
}

std::vector<TDataSet*> TDM::PostOrder()
{
    if (HasLibrary())
        return {&nxTDevices, &nxTLayers, &nxTTimeHist, &nxTSlowTimeHist, &nxTMatrices, &nxTProjects};
    return {&nxTDevices, &nxTTimeHist, &nxTSlowTimeHist, &nxTMatrices, &nxTProjects};
}

void TDM::InstallProjectHandlers()
{
    for (TDataSet* table : {&nxTProjects, &nxTDevices, &nxTLayers, &nxTMatrices, &nxTTimeHist, &nxTSlowTimeHist}) {
        auto begin = [this](TDataSet&) { MarkEdited(); };
        table->BeforeInsert = begin;
        table->BeforeEdit = begin;
        table->BeforeDelete = begin;
        // Posted at once, so the new row has its ID and the caller edits it like any stored row.
        table->AfterInsert = [](TDataSet& t) { t.Post(); };
        table->OnNewRecord = [this](TDataSet& t) { SetNewRecordValues(t); };
    }
    nxTDevices.BeforeDelete = [this](TDataSet& devices) {
        CheckDeviceDeletable(devices);
        MarkEdited();
    };
}

void TDM::SetNewRecordValues(TDataSet& Table)
{
    if (&Table == &nxTProjects) {
        SetDefaults(Table, {{"NAME", std::string("New project")}});
        for (const char* text : {"LINE", "VOLT", "LOCATION", "COMPANY", "ENGINEER", "TERRAIN", "DAMPER"})
            Table.SetValue(text, std::string());
        Table.SetValue("REMARK", TBytes{});
    } else if (&Table == &nxTDevices) {
        if (ProgramVariant.IsQL2()) {
            SetDefaults(Table, {{"DIST", 0.0}});
        } else {
            SetDefaults(Table, {{"DIST", 89.0}, {"A", 450.0}, {"B", 263.0}, {"Y", -0.2}, {"Z", -0.17}, {"M", 15.6},
                                {"MAT", std::int64_t{1}}, {"STRESS", 50.0}, {"MAXBEND", 300.0}, {"MAXAMP", 300.0},
                                {"TEMP", 20.0}, {"FACTOR", 20.0}, {"USE", std::int64_t{3}}});
        }
    } else if (&Table == &nxTMatrices || &Table == &nxTTimeHist || &Table == &nxTSlowTimeHist) {
        Table.SetValue("DATAVERSION", std::int64_t{CurrentDataVersion});
    }
}

void TDM::CheckDeviceDeletable(TDataSet& Devices)
{
    const std::int64_t id = Devices.CurrentId();
    for (const char* table : {"matrices", "timehist", "slowtimehist"}) {
        const TValue found =
            ProjectDb->Scalar(std::string("SELECT 1 FROM \"") + table + "\" WHERE \"DEVICEID\" = ? LIMIT 1", {id});
        if (!IsNull(found))
            throw EDatabaseError("Recorder no. " +
                                 ShownBytes(CodePageToUtf8(Devices.AsString("SERIALNO")), MaxShownValue) +
                                 " still has stored measurements and cannot be deleted.");
    }
}

void TDM::OpenProjectTables(std::shared_ptr<TDatabase> Database, const std::string& ProjectName)
{
    CloseProjectTables();
    ProjectDb = std::move(Database);
    Name = ProjectName;
    try {
        Edits = std::make_unique<TEditSession>(*ProjectDb);
        for (TDataSet* table : ProjectTables()) {
            table->TableName = NestedTableName(Name, table->Def());
            table->Open(*ProjectDb);
        }
    } catch (...) {
        CloseProjectTables();
        throw;
    }
}

void TDM::CloseProjectTables()
{
    for (TDataSet* table : ProjectTables())
        table->Close();
    Edits.reset();
    Unsaved = false;
    ProjectDb.reset();
    Name.clear();
    NotWritable.clear();
}

void TDM::MarkEdited()
{
    if (ProjectDb)
        Unsaved = true;
}

TBytes TDM::EditChanges() const
{
    if (!ProjectDb)
        return {};
    if (!Edits)
        throw EDatabaseError("The changes of the open project were not recorded");
    return Edits->Changeset();
}

void TDM::TakeEditsAsSaved()
{
    if (!ProjectDb)
        return;
    // A fresh record before the old one goes: a failure leaves the edits recorded and unsaved.
    auto fresh = std::make_unique<TEditSession>(*ProjectDb);
    Edits.reset();
    Edits = std::move(fresh);
    Unsaved = false;
}

void TDM::DiscardEdits()
{
    if (!HasUnsavedChanges())
        return;
    const TBytes undo = InvertChangeset(EditChanges());
    // Taking the edits back is not an edit, and must not cascade once more: the changes hold every
    // row a cascade touched. Should it fail, the record of the edits stays as it was.
    Edits->Pause(true);
    try {
        ProjectDb->Exec("PRAGMA foreign_keys=OFF");
        ProjectDb->Begin();
        try {
            ApplyChangeset(*ProjectDb, undo);
            ProjectDb->Commit();
        } catch (...) {
            ProjectDb->Rollback();
            throw;
        }
        ProjectDb->Exec("PRAGMA foreign_keys=ON");
    } catch (...) {
        Edits->Pause(false);
        try {
            ProjectDb->Exec("PRAGMA foreign_keys=ON");
        } catch (const EDatabaseError&) {
            // The failure that led here is the one to report.
        }
        throw;
    }
    Edits = std::make_unique<TEditSession>(*ProjectDb);
    Unsaved = false;
    nxTProjects.Refresh();
}

void TDM::OpenLibraryTables(const std::string& LibraryFolder)
{
    CloseLibraryTables();
    namespace fs = std::filesystem;
    const fs::path folder(LibraryFolder);
    const fs::path conductors = folder / "conductors.kd3";
    const fs::path layers = folder / "layers.kd3";
    const fs::path materials = folder / "materials.kd3";
    try {
        const bool create = !fs::exists(conductors);
        if (create) {
            struct TNew {
                const fs::path& File;
                void (*Create)(TDatabase&);
            };
            for (const TNew& table : {TNew{layers, CreateConductorLayerTable}, TNew{conductors, CreateConductorTable},
                                      TNew{materials, CreateMaterialTable}}) {
                fs::remove(table.File);
                fs::remove(table.File.string() + "-journal");
                TDatabase db(table.File.string(), true);
                table.Create(db);
            }
        }
        auto open = [](const fs::path& File, const TTableDef& Def) {
            auto db = std::make_unique<TDatabase>(File.string(), false);
            const TValue mark = db->Scalar("PRAGMA application_id");
            if (mark != TValue{std::int64_t{LibraryFileMark}} || !db->HasTable(Def.Name) || db->HoldsTriggersOrViews())
                throw EDatabaseError(File.string() + " is not a conductor library file");
            return db;
        };
        ConductorsDb = open(conductors, ConductorTableDef());
        CondLayersDb = open(layers, ConductorLayerTableDef());
        MaterialsDb = open(materials, MaterialTableDef());
        nxTConductors.Open(*ConductorsDb);
        nxTCondLayers.Open(*CondLayersDb);
        nxTMaterial.Open(*MaterialsDb);
        if (create) {
            MaterialsDb->Begin();  // one commit for the three, not one each
            for (const auto& [name, e] : {std::pair{"Steel", 206010.0}, {"Aluminium", 70000.0}, {"Alloy", 71000.0}}) {
                nxTMaterial.Append();
                nxTMaterial.SetValue("NAME", std::string(name));
                nxTMaterial.SetValue("E", e);
                nxTMaterial.Post();
            }
            MaterialsDb->Commit();
            nxTMaterial.Refresh();
            nxTMaterial.First();
        }
    } catch (const std::filesystem::filesystem_error& e) {
        CloseLibraryTables();
        throw EDatabaseError(e.what());
    } catch (...) {
        CloseLibraryTables();
        throw;
    }
}

void TDM::CloseLibraryTables()
{
    nxTCondLayers.Close();
    nxTConductors.Close();
    nxTMaterial.Close();
    ConductorsDb.reset();
    CondLayersDb.reset();
    MaterialsDb.reset();
}

void TDM::WriteMatrixData(TDataSet& Table, const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    RequireEditing(Table);
    Table.SetValue(DataField, MatrixBlob(Setup, Matrix, ProgramVariant.MatrixLayout));
}

// A blob longer than its reader takes is not read: a file may hold one of any length.
TBlobRead TDM::ReadMatrixData(TDataSet& Table, TRecorderSetup& Setup, TMatrixData& Matrix)
{
    const TMatrixLayout layout = ProgramVariant.MatrixLayout;
    return ReadMatrixBlob(Table.AsBytesUpTo(DataField, LongestMatrixBlob(layout)), layout, Setup, Matrix);
}

void TDM::WriteTimeHistData(TDataSet& Table, const TRecorderSetup& Setup, const TTimeHistData& TimeHist)
{
    RequireEditing(Table);
    Table.SetValue(DataField, TimeHistBlob(Setup, TimeHist));
}

TBlobRead TDM::ReadTimeHistData(TDataSet& Table, TRecorderSetup& Setup, TTimeHistData& TimeHist)
{
    return ReadTimeHistBlob(Table.AsBytesUpTo(DataField, LongestTimeHistBlob()), Setup, TimeHist);
}

void TDM::WriteSlowTimeHistData(TDataSet& Table, const TRecorderSetup& Setup, const TSlowTimeHists& Entries)
{
    RequireEditing(Table);
    Table.SetValue(DataField, SlowTimeHistBlob(Setup, Entries));
}

TBlobRead TDM::ReadSlowTimeHistData(TDataSet& Table, TRecorderSetup& Setup, TSlowTimeHists& Entries)
{
    return ReadSlowTimeHistBlob(Table.AsBytesUpTo(DataField, LongestSlowTimeHistBlob()), Setup, Entries);
}
