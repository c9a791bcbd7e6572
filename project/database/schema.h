#pragma once
// The table layouts of a project data file and of the conductor library, and the operations that
// create them. A project file holds its tables as SQLite tables; the nested tables are child tables
// that carry their parent row's ID in a link field.
#include "project/database/database.h"
#include "variant/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TFieldType { AutoInc, ShortString, Byte, Word16, Word32, Boolean, Double, DateTime, BlobMemo };

struct TFieldDef {
    std::string Name;
    TFieldType Type;
    int Size;  // characters of a ShortString, else 0
    std::string Description;
};

// What a delete of a master row does to the rows that refer to it.
enum class TOnMasterDelete { None, Cascade, Refuse };

struct TTableDef {
    std::string Name;        // table name inside the file: "project", "devices", "materials", ...
    std::string NameSuffix;  // after the project name, e.g. ":devices:matrices"; library: none
    std::vector<TFieldDef> Fields;
    std::vector<std::string> IndexFields;  // the index "ID", the table's order
    std::string Master;                    // master table name, empty for a top table
    std::string LinkField;                 // field holding the master's ID
    TOnMasterDelete OnMasterDelete = TOnMasterDelete::None;

    const TFieldDef* Field(const std::string& FieldName) const;  // name without regard to case
    int FieldIndex(const std::string& FieldName) const;          // -1 when absent
};

// The tables of a project file of the given program, master before detail: project, devices, then
// (ORMALIX only) layers, then matrices, timehist, slowtimehist.
const std::vector<TTableDef>& ProjectTableDefs(const TVariant& Variant);
const TTableDef& ProjectTableDef(const TVariant& Variant, const std::string& Table);

const TTableDef& ConductorTableDef();
const TTableDef& ConductorLayerTableDef();
const TTableDef& MaterialTableDef();

// The name of a project file's table as the rest of the program addresses it: the project name
// followed by the nested suffix ("Span12:devices:matrices").
std::string NestedTableName(const std::string& ProjectName, const TTableDef& Table);

// A project file carries its program's mark; a file of the other program or any other SQLite file
// is not a project.
std::int32_t ProjectFileMark(const TVariant& Variant);
constexpr std::int32_t LibraryFileMark = 0x4B44334C;  // "KD3L"

// Each builds its tables in an empty database (a new file, or a fresh in-memory database) with the
// field descriptions in the table "dictionary". Throws EDatabaseError.
void CreateProjectTables(TDatabase& Database, const TVariant& Variant);
void CreateConductorTable(TDatabase& Database);
void CreateConductorLayerTable(TDatabase& Database);
void CreateMaterialTable(TDatabase& Database);

// Why the database is not a project of the given program, or empty when it is: its mark, no triggers
// or views, and each table with the columns, column types and primary key the program writes, so
// that every change of the open project can be saved exactly.
std::string WhyNotProjectDatabase(TDatabase& Database, const TVariant& Variant);
bool IsProjectDatabase(TDatabase& Database, const TVariant& Variant);

// The values an integer field of Type stores: Byte, Word16, Word32 and Boolean ranges, AutoInc as
// Word32; nullopt for any other type, which takes every 64-bit integer.
struct TIntegerRange {
    std::int64_t Min = 0;
    std::int64_t Max = 0;
};
std::optional<TIntegerRange> IntegerFieldRange(TFieldType Type);
bool FieldAcceptsInteger(TFieldType Type, std::int64_t Value);
