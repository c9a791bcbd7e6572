/*
 * Builds the table layouts of a project file and of the conductor library, writes them into
 * SQLite, and checks an opened file against them. The project layout comes in two column sets,
 * chosen by the variant's IsQL2, and each set is built once into a function-local static and
 * handed out by reference. Creation turns each definition into CREATE TABLE and CREATE INDEX
 * statements plus rows of a shared dictionary table, all in one transaction that also stamps
 * application_id and user_version. WhyNotProjectDatabase reads these back: first the mark, then
 * the absence of triggers and views, then each table column by column against the same
 * definitions.
 */
#include "project/database/schema.h"

#include "records/shown_bytes.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

using F = TFieldType;

// Field order is column order: CreateTable writes the columns in this order and WhyTableDiffers
// compares them by position, so moving a field makes every existing file fail the check.
std::vector<TFieldDef> ProjectFields()
{
    return {
        {"ID", F::AutoInc, 0, "Project ID"},
        {"NAME", F::ShortString, 80, "Name of project"},
        {"LINE", F::ShortString, 80, "Transmission line"},
        {"VOLT", F::ShortString, 20, "Voltage"},
        {"LOCATION", F::ShortString, 80, "Location"},
        {"COMPANY", F::ShortString, 80, "Name of company"},
        {"ENGINEER", F::ShortString, 80, "Test engineer"},
        {"TERRAIN", F::ShortString, 80, "Terrain"},
        {"DAMPER", F::ShortString, 40, "Damper"},
        {"SPAN", F::Word16, 0, "Span width"},
        {"REMARK", F::BlobMemo, 0, "Remark"},
    };
}

// The common fields come first, then one of two variant blocks, then DESC and COMMENTS. With QL2
// that is 9+5+2 = 16 columns, otherwise 9+15+2 = 26.
std::vector<TFieldDef> DevicesFields(bool QL2)
{
    std::vector<TFieldDef> fields = {
        {"ID", F::AutoInc, 0, "ID of recorder"},
        {"PROJID", F::Word32, 0, "Project ID"},
        {"SERIALNO", F::ShortString, 15, "Serial no. of recorder"},
        {"MODEL", F::ShortString, 9, "Recorder type"},
        {"WIND", F::Boolean, 0, "Wind available"},
        {"TEMPR", F::Boolean, 0, "Temperature available"},
        {"SW", F::ShortString, 30, "Recorder software version"},
        {"HW", F::ShortString, 20, "Recorder hardware version"},
        {"DIST", F::Double, 0, "Distance between sensor and clamp"},
    };
    const std::vector<TFieldDef> own = QL2
        ? std::vector<TFieldDef>{
              {"WEIGHT", F::Double, 0, "Conductor weight [kg/m]"},
              {"FORCE", F::Double, 0, "Conductor tension force"},
              {"SUBSPAN", F::Double, 0, "Subspan length"},
              {"BUNDLE", F::Double, 0, "Bundle spacing"},
              {"BUNDLETYP", F::ShortString, 80, "Bundle type"},
          }
        : std::vector<TFieldDef>{
              {"A", F::Double, 0, "Parameter of SN curve"},
              {"B", F::Double, 0, "Parameter of SN curve"},
              {"Y", F::Double, 0, "Parameter of SN curve"},
              {"Z", F::Double, 0, "Parameter of SN curve"},
              {"M", F::Double, 0, "Parameter of SN curve"},
              {"MAT", F::Byte, 0, "Material (ID) of outer layer"},
              {"STRESS", F::Double, 0, "Conductor tensile stress"},
              {"MAXBEND", F::Double, 0, "Maximum bending strain"},
              {"MAXAMP", F::Double, 0, "Maximum bending amplitude"},
              {"TEMP", F::Double, 0, "at temperature"},
              {"AREA", F::Double, 0, "Conductor area"},
              {"EI", F::Double, 0, "Conductor EI"},
              {"FACTOR", F::Double, 0, "Stress/ampli factor"},
              {"USE", F::Byte, 0, "What to use"},
              {"DOUT", F::Double, 0, "Strand diameter of outer layer"},
          };
    // Appended after the common block, so ID stays in column 0, the one WhyTableDiffers names in
    // its key message.
    fields.insert(fields.end(), own.begin(), own.end());
    fields.push_back({"DESC", F::ShortString, 80, "Recorder description"});
    fields.push_back({"COMMENTS", F::BlobMemo, 0, "Comments"});
    return fields;
}

// Master before detail: each table is pushed after the table its Master names, so a referenced
// table is created before any table that refers to it, and mismatches are reported in this order.
std::vector<TTableDef> MakeProjectDefs(bool QL2)
{
    std::vector<TTableDef> defs;
    // The top table has no suffix, master or link field, so ColumnSql adds no REFERENCES clause to
    // any of its columns.
    defs.push_back({"project", "", ProjectFields(), {"ID"}, "", "", TOnMasterDelete::None});
    // Project rows are never deleted while recorders refer to them.
    defs.push_back({"devices", ":devices", DevicesFields(QL2), {"PROJID", "SERIALNO", "ID"}, "project", "PROJID",
                    TOnMasterDelete::Refuse});
    // Each detail table is indexed by its recorder and then by ID, so a recorder's rows come
    // together in ID order.
    const std::vector<std::string> byDevice = {"DEVICEID", "ID"};
    // Only the non-QL2 layout has layers. Its rows go with their recorder on delete (Cascade),
    // while the three measurement tables below refuse such a delete.
    if (!QL2) {
        defs.push_back({"layers", ":devices:layers",
                        {{"ID", F::AutoInc, 0, "ID of layer"},
                         {"DEVICEID", F::Word32, 0, "Device ID"},
                         {"N", F::Byte, 0, "Number of strains"},
                         {"D", F::Double, 0, "Diamater"},
                         {"MAT", F::Byte, 0, "Material ID"}},
                        byDevice, "devices", "DEVICEID", TOnMasterDelete::Cascade});
    }
    // DATAVERSION comes before DEVICEID here, so the link field is not always the second column:
    // it has to be found through LinkField, not by position.
    defs.push_back({"matrices", ":devices:matrices",
                    {{"ID", F::AutoInc, 0, "ID of matrix"},
                     {"DATAVERSION", F::Byte, 0, "Version number of data"},
                     {"DEVICEID", F::Word32, 0, "Recorder ID"},
                     {"BEGIN", F::DateTime, 0, "Begin of measurement"},
                     {"END", F::DateTime, 0, "End of measurement"},
                     {"DESC", F::ShortString, 80, "Description of measurement"},
                     {"DATA", F::BlobMemo, 0, "Matrix data"}},
                    byDevice, "devices", "DEVICEID", TOnMasterDelete::Refuse});
    defs.push_back({"timehist", ":devices:timehist",
                    {{"ID", F::AutoInc, 0, "ID of timehistory"},
                     {"DATAVERSION", F::Byte, 0, "Version number of DATA"},
                     {"DEVICEID", F::Word32, 0, "Recorder ID"},
                     {"DATE", F::DateTime, 0, "Date/time of timehistory"},
                     {"MAXDIFF", F::Word16, 0, "Maximum difference"},
                     {"TEMP", F::Double, 0, "Temperature"},
                     {"WIND", F::Double, 0, "Wind speed"},
                     {"DESC", F::ShortString, 80, "Description of measurement"},
                     {"DATA", F::BlobMemo, 0, "Time history data"}},
                    byDevice, "devices", "DEVICEID", TOnMasterDelete::Refuse});
    defs.push_back({"slowtimehist", ":devices:slowtimehist",
                    {{"ID", F::AutoInc, 0, "ID of slow timehistory"},
                     {"DATAVERSION", F::Byte, 0, "Version number of DATA"},
                     {"DEVICEID", F::Word32, 0, "Recorder ID"},
                     {"DATE", F::DateTime, 0, "Date/time of slow timehistory"},
                     {"FIRST", F::DateTime, 0, "First measurement"},
                     {"LAST", F::DateTime, 0, "Last measurement"},
                     {"DESC", F::ShortString, 80, "Description of measurement"},
                     {"DATA", F::BlobMemo, 0, "Slow timehistory data"}},
                    byDevice, "devices", "DEVICEID", TOnMasterDelete::Refuse});
    return defs;
}

// Double quotes make SQLite read the name as an identifier, so SQL keywords such as BEGIN, END and
// DESC can serve as column names.
std::string Quote(const std::string& Name)
{
    return "\"" + Name + "\"";
}

// This is the text stored in dictionary.FIELDTYPE. The switch covers all nine enumerators, so the
// empty string answers only a value outside the enum.
const char* TypeName(TFieldType Type)
{
    switch (Type) {
    case F::AutoInc: return "AutoInc";
    case F::ShortString: return "ShortString";
    case F::Byte: return "Byte";
    case F::Word16: return "Word16";
    case F::Word32: return "Word32";
    case F::Boolean: return "Boolean";
    case F::Double: return "Double";
    case F::DateTime: return "DateTime";
    case F::BlobMemo: return "BlobMemo";
    }
    return "";
}

// For NAME (ShortString, 80) this gives "NAME" VARCHAR(80) CHECK (length("NAME") <= 80); for SPAN
// (Word16) it gives "SPAN" INTEGER CHECK ("SPAN" BETWEEN 0 AND 65535). Each declared type is one
// that Affinity maps to AffinityOf of its field, so a file this writes passes WhyTableDiffers.
std::string ColumnSql(const TTableDef& Table, const TFieldDef& Field)
{
    const std::string q = Quote(Field.Name);
    std::string sql = q + " ";
    // The CHECK makes SQLite refuse an insert or update whose integer lies outside the bounds that
    // IntegerFieldRange reports for the same type.
    auto range = [&](const char* Max) { return "INTEGER CHECK (" + q + " BETWEEN 0 AND " + Max + ")"; };
    switch (Field.Type) {
    case F::AutoInc: sql += "INTEGER PRIMARY KEY AUTOINCREMENT"; break;
    case F::ShortString:
        // length() counts characters of text, matching Size as characters. A NULL passes, since a
        // CHECK that yields NULL does not fail.
        sql += "VARCHAR(" + std::to_string(Field.Size) + ") CHECK (length(" + q + ") <= " +
               std::to_string(Field.Size) + ")";
        break;
    case F::Byte: sql += range("255"); break;
    case F::Word16: sql += range("65535"); break;
    // The upper bound equals LastRowId, the largest ID a project keeps.
    case F::Word32: sql += range("4294967295"); break;
    case F::Boolean: sql += "BOOLEAN CHECK (" + q + " IN (0, 1))"; break;
    case F::Double:
    // A DateTime is stored as REAL just like a Double; only the dictionary's FIELDTYPE tells the
    // two apart.
    case F::DateTime: sql += "REAL"; break;
    case F::BlobMemo: sql += "BLOB"; break;
    }
    // A library table lives in a file of its own, so its link to the conductors is not a foreign key.
    if (Table.OnMasterDelete != TOnMasterDelete::None && Field.Name == Table.LinkField) {
        // For example, DEVICEID of matrices becomes "DEVICEID" ... REFERENCES "devices"("ID") ON
        // DELETE RESTRICT.
        sql += " REFERENCES " + Quote(Table.Master) + "(\"ID\")";
        // SQLite acts on these clauses only while foreign keys are enforced on the connection that
        // deletes.
        if (Table.OnMasterDelete == TOnMasterDelete::Cascade)
            sql += " ON DELETE CASCADE";
        else if (Table.OnMasterDelete == TOnMasterDelete::Refuse)
            sql += " ON DELETE RESTRICT";
    }
    return sql;
}

// This works inside the caller's transaction: first the table, then an index named after the table
// plus _ID over IndexFields (for example "devices_ID" on PROJID, SERIALNO, ID), then one
// dictionary row per field.
void CreateTable(TDatabase& Database, const TTableDef& Table)
{
    std::string sql = "CREATE TABLE " + Quote(Table.Name) + " (";
    for (std::size_t i = 0; i < Table.Fields.size(); ++i)
        sql += (i ? ", " : "") + ColumnSql(Table, Table.Fields[i]);
    sql += ")";
    Database.Exec(sql);

    std::string index = "CREATE INDEX " + Quote(Table.Name + "_ID") + " ON " + Quote(Table.Name) + " (";
    for (std::size_t i = 0; i < Table.IndexFields.size(); ++i)
        index += (i ? ", " : "") + Quote(Table.IndexFields[i]);
    Database.Exec(index + ")");

    // IF NOT EXISTS because each table of the file adds its rows to the one dictionary; the first
    // CreateTable call makes it.
    Database.Exec("CREATE TABLE IF NOT EXISTS dictionary (TABLENAME TEXT, FIELDNO INTEGER, FIELDNAME TEXT, "
                  "FIELDTYPE TEXT, FIELDSIZE INTEGER, DESCRIPTION TEXT)");
    // One prepared statement serves every field, with Reset before each row's binds.
    TStatement insert(Database.Handle(), "INSERT INTO dictionary VALUES (?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < Table.Fields.size(); ++i) {
        const TFieldDef& f = Table.Fields[i];
        insert.Reset();
        insert.Bind(1, Table.Name);
        // FIELDNO is the field's 0-based position, which restarts for each table; for example,
        // NAME of project is 1.
        insert.Bind(2, static_cast<std::int64_t>(i));
        insert.Bind(3, f.Name);
        insert.Bind(4, std::string(TypeName(f.Type)));
        insert.Bind(5, static_cast<std::int64_t>(f.Size));
        insert.Bind(6, f.Description);
        insert.Step();
    }
}

// The tables, the file mark and user_version 1 go in one transaction. A failure anywhere rolls all
// of them back, and the catch rethrows the same exception to the caller.
void CreateTables(TDatabase& Database, const std::vector<const TTableDef*>& Tables, std::int32_t Mark)
{
    Database.Exec("BEGIN");
    try {
        for (const TTableDef* table : Tables)
            CreateTable(Database, *table);
        // WhyNotProjectDatabase reads this mark back before anything else; library files get
        // LibraryFileMark here.
        Database.Exec("PRAGMA application_id=" + std::to_string(Mark));
        Database.Exec("PRAGMA user_version=1");
        Database.Exec("COMMIT");
    } catch (...) {
        Database.Rollback();
        throw;
    }
}

}  // namespace

// The pointer is into Fields, so it stays valid as long as the definition does; those handed out
// here are statics.
const TFieldDef* TTableDef::Field(const std::string& FieldName) const
{
    const int i = FieldIndex(FieldName);
    return i < 0 ? nullptr : &Fields[static_cast<std::size_t>(i)];
}

// A linear search that ignores case through strcasecmp; the first match wins.
int TTableDef::FieldIndex(const std::string& FieldName) const
{
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (strcasecmp(Fields[i].Name.c_str(), FieldName.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

// Both layouts are built on the first call and live until the program ends, so the reference and
// any pointers into it stay valid.
const std::vector<TTableDef>& ProjectTableDefs(const TVariant& Variant)
{
    static const std::vector<TTableDef> standard = MakeProjectDefs(false);
    static const std::vector<TTableDef> bundle = MakeProjectDefs(true);
    return Variant.IsQL2() ? bundle : standard;
}

// Unlike FieldIndex, the name must match exactly, case included. For example, asking a QL2 variant
// for "layers" throws, since its layout has no such table.
const TTableDef& ProjectTableDef(const TVariant& Variant, const std::string& Table)
{
    for (const TTableDef& def : ProjectTableDefs(Variant))
        if (def.Name == Table)
            return def;
    throw EDatabaseError("No table " + Table + " in a project of " + Variant.ProgramName);
}

const TTableDef& ConductorTableDef()
{
    static const TTableDef def{"conductors", "",
                               {{"ID", F::AutoInc, 0, "ID of conductor"},
                                {"NAME", F::ShortString, 80, "Name of conductor"},
                                {"MAT", F::Byte, 0, "Material (ID) of outer layer"},
                                {"STRESS", F::Double, 0, "Conductor tensile stress"},
                                {"TEMP", F::Double, 0, "at temperature"},
                                {"DOUT", F::Double, 0, "Strand diameter of outer layer"}},
                               {"NAME", "ID"},
                               "",
                               ""};
    return def;
}

const TTableDef& ConductorLayerTableDef()
{
    // Same table name as the project's layers, but this one links by CONDID to conductors instead
    // of by DEVICEID.
    static const TTableDef def{"layers", "",
                               {{"ID", F::AutoInc, 0, "ID of layer"},
                                {"CONDID", F::Word32, 0, "Conductor ID"},
                                {"N", F::Byte, 0, "Number of strains"},
                                {"D", F::Double, 0, "Diameter"},
                                {"MAT", F::Byte, 0, "Material ID"}},
                               {"CONDID", "ID"},
                               "conductors",
                               "CONDID"};
    return def;
}

const TTableDef& MaterialTableDef()
{
    static const TTableDef def{"materials", "",
                               {{"ID", F::AutoInc, 0, "Material ID"},
                                {"NAME", F::ShortString, 80, "Material name"},
                                {"E", F::Double, 0, "Young's modulus"}},
                               {"ID"},
                               "",
                               ""};
    return def;
}

// The suffix is appended unchanged: "Line A" with timehist gives "Line A:devices:timehist", and a
// definition with an empty suffix gives the bare name.
std::string NestedTableName(const std::string& ProjectName, const TTableDef& Table)
{
    return ProjectName + Table.NameSuffix;
}

// CreateProjectTables writes this value as application_id and WhyNotProjectDatabase expects it
// back, so each program refuses the other program's files.
std::int32_t ProjectFileMark(const TVariant& Variant)
{
    return Variant.IsQL2() ? 0x514C3250 /* "QL2P" */ : 0x4B443350 /* "KD3P" */;
}

// Pointers into the static definitions go, in master-before-detail order, to a single CreateTables
// call.
void CreateProjectTables(TDatabase& Database, const TVariant& Variant)
{
    std::vector<const TTableDef*> tables;
    for (const TTableDef& def : ProjectTableDefs(Variant))
        tables.push_back(&def);
    CreateTables(Database, tables, ProjectFileMark(Variant));
}

// Each library table is created in its own transaction. Calling two of these on one database
// stamps LibraryFileMark twice and adds both tables' rows to the one dictionary.
void CreateConductorTable(TDatabase& Database)
{
    CreateTables(Database, {&ConductorTableDef()}, LibraryFileMark);
}

void CreateConductorLayerTable(TDatabase& Database)
{
    CreateTables(Database, {&ConductorLayerTableDef()}, LibraryFileMark);
}

void CreateMaterialTable(TDatabase& Database)
{
    CreateTables(Database, {&MaterialTableDef()}, LibraryFileMark);
}

namespace {

// SQLite's type affinity of a declared column type: what it makes of the values stored.
char Affinity(std::string Type)
{
    for (char& c : Type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (Type.find("INT") != std::string::npos)
        return 'I';
    if (Type.find("CHAR") != std::string::npos || Type.find("CLOB") != std::string::npos ||
        Type.find("TEXT") != std::string::npos)
        return 'T';
    // A column declared with no type has BLOB affinity.
    if (Type.empty() || Type.find("BLOB") != std::string::npos)
        return 'B';
    if (Type.find("REAL") != std::string::npos || Type.find("FLOA") != std::string::npos ||
        Type.find("DOUB") != std::string::npos)
        return 'R';
    // Anything else, BOOLEAN included, is NUMERIC.
    return 'N';
}

// These are the affinities of the types ColumnSql declares. A column another tool retyped still
// passes if its affinity is the same; BIGINT for a Word32, for example, is I.
char AffinityOf(const TFieldDef& Field)
{
    switch (Field.Type) {
    case F::AutoInc:
    case F::Byte:
    case F::Word16:
    case F::Word32: return 'I';
    case F::ShortString: return 'T';
    case F::Boolean: return 'N';
    case F::Double:
    case F::DateTime: return 'R';
    case F::BlobMemo: return 'B';
    }
    return 'B';
}

// Why one table differs from what the program writes; empty when it does not.
std::string WhyTableDiffers(TDatabase& Database, const TTableDef& Def)
{
    // Columns come in cid order, their declared order, and are compared by position with Fields.
    // pk is nonzero for each column in the primary key.
    TStatement info(Database.Handle(), "SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid");
    info.Bind(1, Def.Name);
    std::size_t column = 0;
    // A missing table yields no rows, which leaves column at 0.
    for (; info.Step(); ++column) {
        if (column >= Def.Fields.size())
            return "Its table " + Def.Name + " has more columns than a project file has.";
        const TFieldDef& field = Def.Fields[column];
        const std::string name = std::get<std::string>(info.Column(0));
        const TValue type = info.Column(1);
        const std::int64_t key = std::get<std::int64_t>(info.Column(2));
        if (strcasecmp(name.c_str(), field.Name.c_str()) != 0)
            return "Its table " + Def.Name + " has the column " + QuotedBytes(name) + " where a project file has " +
                   field.Name + ".";
        // Any type value that is not text counts as no declared type, which Affinity takes as
        // BLOB.
        const std::string declared = std::holds_alternative<std::string>(type) ? std::get<std::string>(type) : "";
        // The check fails in two cases: a key column other than the AutoInc field (as in a
        // composite key), or an AutoInc field declared as, say, INT. Only the exact type INTEGER
        // makes the column an alias of SQLite's row ID.
        const bool isKey = field.Type == F::AutoInc;
        // Only an INTEGER PRIMARY KEY is the row's own ID, which every change of the project names.
        if (isKey != (key != 0) || (isKey && strcasecmp(declared.c_str(), "INTEGER") != 0))
            return "Its table " + Def.Name + " does not have " + (isKey ? "" : "only ") + "the column " + Def.Fields[0].Name +
                   " as its INTEGER PRIMARY KEY, so its changes could not be saved.";
        // Affinity is compared, not the type text, so VARCHAR(40) in place of VARCHAR(80) passes
        // here.
        if (Affinity(declared) != AffinityOf(field))
            return "The column " + field.Name + " of its table " + Def.Name + " is of the type " + QuotedBytes(declared) +
                   ", which a project file does not use.";
    }
    if (column == 0)
        return "It has no table " + Def.Name + ".";
    // For example, a devices table with 25 of the 26 non-QL2 columns ends here.
    if (column != Def.Fields.size())
        return "Its table " + Def.Name + " has fewer columns than a project file has.";
    const TValue withoutRowId =
        Database.Scalar("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?", {Def.Name});
    if (withoutRowId == TValue{std::int64_t{1}})
        return "Its table " + Def.Name + " is a table without row IDs, which a project file does not use.";
    return {};
}

}  // namespace

// The cheapest test comes first: the header mark (a value that is not an integer counts as
// foreign), then a schema-wide look for triggers or views, then each table in definition order.
// The first reason found is returned.
std::string WhyNotProjectDatabase(TDatabase& Database, const TVariant& Variant)
{
    const std::string notOurs = "It is not a project file of " + Variant.ProgramName + ".";
    const TValue mark = Database.Scalar("PRAGMA application_id");
    if (!std::holds_alternative<std::int64_t>(mark) || std::get<std::int64_t>(mark) != ProjectFileMark(Variant))
        return notOurs;
    if (Database.HoldsTriggersOrViews())
        return "It holds triggers or views, which no project file of " + Variant.ProgramName + " has, so it is not one.";
    for (const TTableDef& def : ProjectTableDefs(Variant))
        if (std::string why = WhyTableDiffers(Database, def); !why.empty())
            return why;
    return {};
}

// Only EDatabaseError becomes false; any other exception reaches the caller.
bool IsProjectDatabase(TDatabase& Database, const TVariant& Variant)
{
    try {
        return WhyNotProjectDatabase(Database, Variant).empty();
    } catch (const EDatabaseError&) {
        return false;
    }
}

// AutoInc gets the Word32 range, although ColumnSql gives its column no CHECK. ShortString,
// Double, DateTime and BlobMemo get nullopt.
std::optional<TIntegerRange> IntegerFieldRange(TFieldType Type)
{
    switch (Type) {
    case F::Byte: return TIntegerRange{0, 255};
    case F::Word16: return TIntegerRange{0, 65535};
    case F::Word32:
    case F::AutoInc: return TIntegerRange{0, 4294967295LL};
    case F::Boolean: return TIntegerRange{0, 1};
    default: return std::nullopt;
    }
}

// With no range, any value is accepted. For example, Byte with 256 gives false, Double with -7
// gives true, and Boolean takes only 0 or 1.
bool FieldAcceptsInteger(TFieldType Type, std::int64_t Value)
{
    const auto range = IntegerFieldRange(Type);
    return !range || (Value >= range->Min && Value <= range->Max);
}
