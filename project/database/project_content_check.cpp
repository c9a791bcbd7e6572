/*
 * Checks a project database for content the program could not work with. It looks for row IDs
 * outside FirstRowId to LastRowId, including AUTOINCREMENT sequences already past the limit, and
 * for rows whose link field names no row of their master table. The first problem found is
 * returned as a message for the user, and an empty string means the content is usable. ID checks
 * run before link checks.
 */
#include "project/database/project_content_check.h"

#include "project/database/row_id.h"
#include "project/database/schema.h"

namespace {

std::int64_t Count(TDatabase& Database, const std::string& Sql)
{
    const TValue n = Database.Scalar(Sql);
    // Anything but an integer result counts as 0, so such a count reports no problem.
    return std::holds_alternative<std::int64_t>(n) ? std::get<std::int64_t>(n) : 0;
}

std::string Quote(const std::string& Name)
{
    return "\"" + Name + "\"";
}

std::string WhyIdsUnusable(TDatabase& Database, const TVariant& Variant)
{
    const std::string limit = std::to_string(LastRowId + 1);
    // sqlite_sequence exists only once an AUTOINCREMENT table was made. A seq past LastRowId means
    // the next insert would get an ID beyond the limit even if no such row remains.
    if (Database.HasTable("sqlite_sequence") &&
        Count(Database, "SELECT count(*) FROM sqlite_sequence WHERE seq > " + std::to_string(LastRowId)) > 0)
        return "Its row IDs reach " + limit + " or more, beyond what this program can address.";
    for (const TTableDef& def : ProjectTableDefs(Variant)) {
        const std::string table = Quote(def.Name);
        if (Count(Database, "SELECT count(*) FROM " + table + " WHERE \"ID\" > " + std::to_string(LastRowId)) > 0)
            return "Its row IDs reach " + limit + " or more, beyond what this program can address.";
        if (Count(Database, "SELECT count(*) FROM " + table + " WHERE \"ID\" < " + std::to_string(FirstRowId)) > 0)
            return "Its table " + def.Name + " has row IDs below " + std::to_string(FirstRowId) +
                   ", which this program cannot address.";
    }
    return {};
}

// Rows whose link names no row of their master table would never be shown, nor saved with it.
std::string WhyRowsUnreachable(TDatabase& Database, const TVariant& Variant)
{
    if (Count(Database, "SELECT count(*) FROM project") == 0)
        return "It holds no project row, so its recorders and measurements could not be shown.";
    for (const TTableDef& def : ProjectTableDefs(Variant)) {
        if (def.Master.empty())
            continue;
        // IS NULL is tested separately because NOT IN gives null, not true, for a null link, and
        // such a row would otherwise go uncounted.
        const std::int64_t lost =
            Count(Database, "SELECT count(*) FROM " + Quote(def.Name) + " WHERE " + Quote(def.LinkField) +
                                " IS NULL OR " + Quote(def.LinkField) + " NOT IN (SELECT \"ID\" FROM " +
                                Quote(def.Master) + ")");
        if (lost > 0)
            return std::to_string(lost) + (lost == 1 ? " row" : " rows") + " of its table " + def.Name +
                   " belong to no row of its table " + def.Master + ", so they could not be shown.";
    }
    return {};
}

}  // namespace

std::string WhyContentUnusable(TDatabase& Database, const TVariant& Variant)
{
    if (std::string why = WhyIdsUnusable(Database, Variant); !why.empty())
        return why;
    return WhyRowsUnreachable(Database, Variant);
}
