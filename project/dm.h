#pragma once
// The data module: owns the open project's database with its six (ORMALIX_QL2: five) tables, the
// conductor library, the blob writers and readers of the stored measurements, and the record of what
// the open project's edits changed since it was last saved, which Save or Discard ends.
#include "project/database/blob_layouts.h"
#include "project/database/data_set.h"
#include "project/database/database.h"
#include "project/database/edit_session.h"
#include "project/database/schema.h"
#include "records/kddata.h"
#include "variant/variant.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

// DATAVERSION of every blob layout written.
constexpr int CurrentDataVersion = 1;

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(const TVariant& Variant = CurrentVariant(), QObject* Parent = nullptr);
    ~TDM() override;

    const TVariant& Variant() const { return ProgramVariant; }
    bool HasLibrary() const { return !ProgramVariant.IsQL2(); }

    // The open project's tables; nxTLayers stays closed in ORMALIX_QL2.
    TDataSet nxTProjects, nxTDevices, nxTLayers, nxTMatrices, nxTTimeHist, nxTSlowTimeHist;
    // The conductor library (ORMALIX only); changes are final at once.
    TDataSet nxTConductors, nxTCondLayers, nxTMaterial;

    // Master first: projects, devices, [layers,] matrices, timehist, slowtimehist.
    std::vector<TDataSet*> ProjectTables();
    // The order in which Save posts and Discard cancels: devices, [layers,] timehist, slowtimehist,
    // matrices, projects.
    std::vector<TDataSet*> PostOrder();

    // Takes the database as the open project (ProjectName names it) and opens its tables.
    void OpenProjectTables(std::shared_ptr<TDatabase> Database, const std::string& ProjectName);
    // Closes the tables and the database; unsaved edits go with the working copy.
    void CloseProjectTables();
    bool ProjectOpen() const { return ProjectDb != nullptr; }
    TDatabase* ProjectDatabase() const { return ProjectDb.get(); }
    std::shared_ptr<TDatabase> ProjectDatabaseShared() const { return ProjectDb; }
    const std::string& ProjectName() const { return Name; }

    // Why the open project's file cannot be written, as found when it was opened; empty when it can.
    // Recorder downloads are refused then: they could not be kept in that file.
    const std::string& ProjectNotWritable() const { return NotWritable; }
    void SetProjectNotWritable(const std::string& Reason) { NotWritable = Reason; }

    // Every edit is committed to the working copy at once; these say and handle what the edits since
    // the last save changed.
    // Also true for a change made to the working copy past the data sets: the record holds it.
    bool HasUnsavedChanges() const { return ProjectDb && (Unsaved || (Edits && !Edits->IsEmpty())); }
    // Called before each change of a project table.
    void MarkEdited();
    // The file now holds the edits: recording starts afresh.
    void TakeEditsAsSaved();
    // Takes every edit since the last save back out of the working copy. Throws EDatabaseError.
    void DiscardEdits();
    // What the edits since the last save changed, as a changeset. Throws EDatabaseError.
    TBytes EditChanges() const;

    // The three library files in Folder: "conductors.kd3", "layers.kd3", "materials.kd3". Creates and
    // seeds them when "conductors.kd3" is missing. Throws EDatabaseError.
    void OpenLibraryTables(const std::string& Folder);
    void CloseLibraryTables();
    bool LibraryOpen() const { return ConductorsDb != nullptr; }

    // Blob writers: the table must be editing or inserting; the caller posts afterwards.
    void WriteMatrixData(TDataSet& Table, const TRecorderSetup& Setup, const TMatrixData& Matrix);
    void WriteTimeHistData(TDataSet& Table, const TRecorderSetup& Setup, const TTimeHistData& TimeHist);
    void WriteSlowTimeHistData(TDataSet& Table, const TRecorderSetup& Setup, const TSlowTimeHists& Entries);
    // Blob readers of the current row: a whole blob fills the records; a damaged one leaves them (and
    // Entries) as the caller passed them and says what is wrong.
    TBlobRead ReadMatrixData(TDataSet& Table, TRecorderSetup& Setup, TMatrixData& Matrix);
    TBlobRead ReadTimeHistData(TDataSet& Table, TRecorderSetup& Setup, TTimeHistData& TimeHist);
    TBlobRead ReadSlowTimeHistData(TDataSet& Table, TRecorderSetup& Setup, TSlowTimeHists& Entries);

private:
    void InstallProjectHandlers();
    void SetNewRecordValues(TDataSet& Table);
    void CheckDeviceDeletable(TDataSet& Devices);

    const TVariant& ProgramVariant;
    std::shared_ptr<TDatabase> ProjectDb;
    std::unique_ptr<TEditSession> Edits;  // alive while a project is open
    bool Unsaved = false;
    std::unique_ptr<TDatabase> ConductorsDb, CondLayersDb, MaterialsDb;
    std::string Name;
    std::string NotWritable;
};
