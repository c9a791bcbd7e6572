/*
 * Reads one stored column value through SQLite's incremental blob handle, so its length is known
 * before any byte is fetched. The bytes are fetched only when that length is within the caller's
 * bound. TBlobHandle opens the value read-only in the main database and closes it when it leaves
 * scope. When the handle cannot be opened, the column's stored type decides the outcome: NULL or a
 * number gives an empty result, while text or a blob gives an EDatabaseError.
 */
#include "project/database/bounded_bytes.h"

#include <sqlite3.h>

namespace {

std::string Quote(const std::string& Name)
{
    return "\"" + Name + "\"";
}

class TBlobHandle {
public:
    TBlobHandle(sqlite3* Db, const std::string& Table, const std::string& Column, std::int64_t Id)
    {
        // Flag 0 opens read-only. Opening fails for a value that is neither text nor blob, which
        // is why a failure is followed by a type check rather than thrown at once.
        Opened = sqlite3_blob_open(Db, "main", Table.c_str(), Column.c_str(), Id, 0, &Blob) == SQLITE_OK;
    }
    ~TBlobHandle() { sqlite3_blob_close(Blob); }
    TBlobHandle(const TBlobHandle&) = delete;
    TBlobHandle& operator=(const TBlobHandle&) = delete;

    sqlite3_blob* Blob = nullptr;
    bool Opened = false;
};

}  // namespace

TBoundedBytes ReadStoredBytesUpTo(TDatabase& Database, const std::string& Table, const std::string& Column,
                                  std::int64_t Id, std::uint64_t Longest)
{
    // A blob handle takes a text's or a blob's length in bytes from the record and reads no more than
    // asked for.
    const TBlobHandle handle(Database.Handle(), Table, Column, Id);
    if (!handle.Opened) {
        const std::string why = sqlite3_errmsg(Database.Handle());
        const int code = sqlite3_extended_errcode(Database.Handle());
        const TValue type = Database.Scalar("SELECT typeof(" + Quote(Column) + ") FROM " + Quote(Table) +
                                                " WHERE \"ID\" = ?",
                                            {Id});
        if (type == TValue{std::string("text")} || type == TValue{std::string("blob")})
            throw EDatabaseError("Cannot read " + Column + " of " + Table + ": " + why, code);
        return {};
    }
    // The length counts every byte of a text or blob, including bytes after an embedded zero.
    const int length = sqlite3_blob_bytes(handle.Blob);
    TBoundedBytes read{static_cast<std::uint64_t>(length), {}};
    // Over the bound, the length is returned with empty Bytes, and the readers treat that as
    // damage.
    if (read.Length > Longest)
        return read;
    read.Bytes.resize(read.Length);
    // A zero length skips the read and returns Length 0 with no bytes.
    if (length > 0 && sqlite3_blob_read(handle.Blob, read.Bytes.data(), length, 0) != SQLITE_OK)
        throw EDatabaseError("Cannot read " + Column + " of " + Table + ": " + sqlite3_errmsg(Database.Handle()),
                             sqlite3_extended_errcode(Database.Handle()));
    return read;
}
