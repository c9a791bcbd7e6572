#pragma once
// Shared helpers of the project database tests: a temporary folder and a project opened in a TDM.
#include "project/dm.h"

#include <QDir>
#include <QTemporaryDir>

#include <random>
#include <string>

inline std::string TempPath(const QTemporaryDir& Dir, const std::string& Name)
{
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
}

// Creates a new project file (or an in-memory one for an empty FileName), opens it in DM and gives it
// its committed project row.
inline void OpenNewProject(TDM& DM, const std::string& FileName, const TVariant& Variant)
{
    auto db = std::make_unique<TDatabase>(FileName.empty() ? ":memory:" : FileName, true);
    CreateProjectTables(*db, Variant);
    DM.OpenProjectTables(std::move(db), "P");
    DM.nxTProjects.Append();
    DM.TakeEditsAsSaved();
}

inline void AddDevice(TDM& DM, const std::string& Serial)
{
    DM.nxTDevices.Append();
    DM.nxTDevices.Edit();
    DM.nxTDevices.SetValue("SERIALNO", Serial);
    DM.nxTDevices.Post();
}

// A recorder row as another tool may leave it, its serial number and model given as SQL expressions
// that the file's checks would refuse; made the current recorder.
inline std::int64_t AddRawDevice(TDM& DM, const std::string& SerialSql, const std::string& ModelSql = "NULL")
{
    TDatabase& db = *DM.ProjectDatabase();
    db.Exec("PRAGMA ignore_check_constraints = ON");
    db.Exec("INSERT INTO \"devices\" (\"PROJID\", \"SERIALNO\", \"MODEL\") VALUES (" +
            std::to_string(DM.nxTProjects.CurrentId()) + ", " + SerialSql + ", " + ModelSql + ")");
    const std::int64_t device = db.LastInsertId();
    db.Exec("PRAGMA ignore_check_constraints = OFF");
    DM.nxTDevices.Refresh();
    DM.nxTDevices.Locate("ID", device);
    return device;
}

// A layers row of the current recorder: wires, wire diameter (mm), material ID.
inline void AddLayer(TDM& DM, int N, double D, int Mat)
{
    DM.nxTLayers.Append();
    DM.nxTLayers.Edit();
    DM.nxTLayers.SetValue("N", std::int64_t{N});
    DM.nxTLayers.SetValue("D", D);
    DM.nxTLayers.SetValue("MAT", std::int64_t{Mat});
    DM.nxTLayers.Post();
}

inline TBytes RandomBytes(std::size_t Size, unsigned Seed)
{
    std::mt19937 gen(Seed);
    TBytes bytes(Size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(gen());
    return bytes;
}

// The stored DATA bytes of a table's current row, straight from the file.
inline TBytes StoredData(TDataSet& Table)
{
    const TValue v = Table.Database()->Scalar("SELECT DATA FROM \"" + Table.Def().Name + "\" WHERE ID = ?",
                                              {Table.CurrentId()});
    return std::holds_alternative<TBytes>(v) ? std::get<TBytes>(v) : TBytes{};
}
