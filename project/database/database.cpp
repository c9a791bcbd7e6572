#include "project/database/database.h"

#include "records/code_page.h"
#include "records/shown_bytes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// The system's reason for a failed write or open, when it gives one: the number may be left over
// from an earlier call that failed on purpose (a missing journal looked for).
std::string SystemReason(sqlite3* Db, int ResultCode)
{
    const int primary = ResultCode & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN && primary != SQLITE_FULL && primary != SQLITE_READONLY)
        return {};
    const int error = sqlite3_system_errno(Db);
    const bool telling = error == ENOSPC || error == EDQUOT || error == EACCES || error == EPERM || error == EROFS ||
                         error == EIO;
    return telling ? std::strerror(error) : std::string();
}

std::string WithReason(std::string Text, const std::string& Reason)
{
    if (!Reason.empty() && Text.find(Reason) == std::string::npos)
        Text += " (" + Reason + ")";
    return Text;
}

// SQLite's messages and findings quote names from a file's schema, which may hold line breaks,
// direction marks or thousands of characters: they are shown escaped, and cut after this many.
constexpr std::size_t MaxShownSqliteText = 160;

std::string ShownSqliteText(const char* Text)
{
    return ShownBytes(Text ? Text : "", MaxShownSqliteText);
}

// SQLite's message, with the system's reason when the system refused (a full disk says "unable to
// open database file" when its journal cannot be created).
std::string ConnectionError(sqlite3* Db)
{
    if (!Db)
        return "out of memory";
    return WithReason(ShownSqliteText(sqlite3_errmsg(Db)), SystemReason(Db, sqlite3_extended_errcode(Db)));
}

int ErrorCode(sqlite3* Db)
{
    return Db ? sqlite3_extended_errcode(Db) : SQLITE_NOMEM;
}

// A write refused because the disk has no room left (SQLite says so, or the system does through it).
bool NoRoomLeft(sqlite3* Db, int ResultCode)
{
    const int primary = ResultCode & 0xff;
    const int error = Db ? sqlite3_system_errno(Db) : 0;
    return primary == SQLITE_FULL || (primary == SQLITE_IOERR && (error == ENOSPC || error == EDQUOT));
}

// Why the quick check names a page it could not have, rather than stopping: memory for it refused,
// or a read of the disk that failed. Neither is damage.
enum class TPageNotHad { Damage, Memory, ReadFault };

// A read of Page through the connection's own file: SQLite's result.
int ReadPage(sqlite3* Db, std::int64_t Page, std::int64_t PageSize)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return SQLITE_OK;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(PageSize));
    return file->pMethods->xRead(file, bytes.data(), static_cast<int>(PageSize), (Page - 1) * PageSize);
}

// The code SQLite gives says which; where the finding gives none, the page is read once more: a read
// that fails again is the disk's. Its number was checked against the file's size first, so its bytes
// are there; only the page that SQLite keeps for its locks (at 1 GiB) is refused for damage.
TPageNotHad WhyPageNotHad(sqlite3* Db, const std::string& Findings, std::int64_t PageSize, int& ReadCode)
{
    const std::string errorCode = "unable to get the page. error code=";
    if (const std::size_t at = Findings.find(errorCode); at != std::string::npos) {
        ReadCode = std::atoi(Findings.c_str() + at + errorCode.size());
        if (ReadCode == SQLITE_NOMEM || ReadCode == SQLITE_IOERR_NOMEM)
            return TPageNotHad::Memory;
        return (ReadCode & 0xff) == SQLITE_IOERR ? TPageNotHad::ReadFault : TPageNotHad::Damage;
    }
    const std::string notHad = "failed to get page ";
    if (const std::size_t at = Findings.find(notHad); at != std::string::npos && PageSize > 0) {
        const long long page = std::atoll(Findings.c_str() + at + notHad.size());
        if (page == (std::int64_t{1} << 30) / PageSize + 1)
            return TPageNotHad::Damage;
        ReadCode = ReadPage(Db, page, PageSize);
        const bool readFails = (ReadCode & 0xff) == SQLITE_IOERR && ReadCode != SQLITE_IOERR_SHORT_READ &&
                               ReadCode != SQLITE_IOERR_NOMEM;
        return readFails ? TPageNotHad::ReadFault : TPageNotHad::Memory;
    }
    return TPageNotHad::Damage;
}

[[noreturn]] void Fail(sqlite3* Db, const std::string& What)
{
    throw EDatabaseError(What + ": " + ConnectionError(Db), ErrorCode(Db));
}

// The first Characters characters of a UTF-8 text.
std::string_view Utf8Prefix(std::string_view Text, std::size_t Characters)
{
    if (Text.size() <= Characters)
        return Text;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < Characters && pos < Text.size(); ++n)
        NextUtf8Character(Text, pos);
    return Text.substr(0, pos);
}

}  // namespace

bool EDatabaseError::IsBusy() const
{
    const int primary = ResultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool EDatabaseError::IsWriteRefused() const
{
    const int primary = ResultCode & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

bool EDatabaseError::IsOutOfMemory() const
{
    return (ResultCode & 0xff) == SQLITE_NOMEM;
}

TStatement::TStatement(sqlite3* Db, const std::string& Sql) : Db(Db)
{
    if (sqlite3_prepare_v2(Db, Sql.c_str(), static_cast<int>(Sql.size()), &Stmt, nullptr) != SQLITE_OK)
        Fail(Db, "Cannot prepare \"" + Sql + "\"");
}

TStatement::TStatement(TDatabase& Database, const std::string& Sql) : TStatement(Database.Handle(), Sql)
{
    Owner = &Database;
}

TStatement::~TStatement()
{
    sqlite3_finalize(Stmt);
}

void TStatement::Bind(int Index, const TValue& Value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(Value)) {
        rc = sqlite3_bind_null(Stmt, Index);
    } else if (auto i = std::get_if<std::int64_t>(&Value)) {
        rc = sqlite3_bind_int64(Stmt, Index, *i);
    } else if (auto d = std::get_if<double>(&Value)) {
        rc = sqlite3_bind_double(Stmt, Index, *d);
    } else if (auto s = std::get_if<std::string>(&Value)) {
        const std::string utf8 = CodePageToUtf8(*s);
        rc = sqlite3_bind_text(Stmt, Index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else {
        const TBytes& b = std::get<TBytes>(Value);
        // A zero-length blob stays a blob (not NULL): an emptied DATA field reads back empty.
        rc = sqlite3_bind_blob(Stmt, Index, b.empty() ? "" : static_cast<const void*>(b.data()),
                               static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        Fail(Db, "Cannot bind a value");
}

bool TStatement::Step()
{
    const int rc = sqlite3_step(Stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const std::string message = Owner ? Owner->LastErrorText() : ConnectionError(Db);
    const int code = ErrorCode(Db);
    sqlite3_reset(Stmt);
    throw EDatabaseError(message, code);
}

void TStatement::Reset()
{
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
}

TValue TStatement::Column(int Index) const
{
    return Column(Index, std::numeric_limits<std::size_t>::max());
}

TValue TStatement::Column(int Index, std::size_t LongestText) const
{
    switch (sqlite3_column_type(Stmt, Index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(Stmt, Index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(Stmt, Index);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Index));
        // A character the code page cannot hold (a file edited by another tool) reads as '?'; a row
        // writes back only the fields the user changed, so the file keeps it.
        const std::string_view whole(text, static_cast<std::size_t>(sqlite3_column_bytes(Stmt, Index)));
        return Utf8ToCodePage(std::string(Utf8Prefix(whole, LongestText)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(Stmt, Index));
        const int size = sqlite3_column_bytes(Stmt, Index);
        return data ? TBytes(data, data + size) : TBytes{};
    }
    default:
        return std::monostate{};
    }
}

TDatabase::TDatabase(const std::string& FileName, TOpenMode Mode, int BusyMilliseconds) : Name(FileName)
{
    const int flags = SQLITE_OPEN_READWRITE | (Mode == TOpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(FileName.c_str(), &Db, flags, nullptr) != SQLITE_OK) {
        const std::string message = ConnectionError(Db);
        const int code = ErrorCode(Db);
        sqlite3_close(Db);
        throw EDatabaseError("Cannot open \"" + ShownFileName(FileName) + "\": " + message, code);
    }
    sqlite3_extended_result_codes(Db, 1);
    sqlite3_busy_timeout(Db, BusyMilliseconds);
    // A file may come from anywhere: its schema must not make the program run SQL it did not write,
    // nor may a statement of ours write into the file's structures behind SQLite's back.
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    try {
        // The first statement also proves the file is a database at all.
        if (Mode == TOpenMode::Inspect) {
            // Closing the last connection would move another program's log into the file; an empty
            // log is left to go as usual, so that reading leaves nothing behind.
            struct stat log {};
            if (::stat((FileName + "-wal").c_str(), &log) == 0 && log.st_size > 0)
                sqlite3_db_config(Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            Exec("SELECT count(*) FROM sqlite_master");
        } else {
            // A closed project is one file; a crash inside a transaction leaves a hot journal that the
            // next opening rolls back.
            Exec("PRAGMA journal_mode=DELETE");
            Exec("PRAGMA synchronous=FULL");
        }
        Exec("PRAGMA foreign_keys=ON");
    } catch (const EDatabaseError& e) {
        sqlite3_close(Db);
        Db = nullptr;
        throw EDatabaseError("Cannot open \"" + ShownFileName(FileName) + "\": " + e.what(), e.Code());
    }
}

TDatabase::~TDatabase()
{
    if (Db) {
        if (!sqlite3_get_autocommit(Db))
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(Db);
    }
}

void TDatabase::Exec(const std::string& Sql)
{
    char* error = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        throw EDatabaseError(LastErrorText(), ErrorCode(Db));
    }
}

TValue TDatabase::Scalar(const std::string& Sql, const std::vector<TValue>& Params)
{
    TStatement st(*this, Sql);
    for (std::size_t i = 0; i < Params.size(); ++i)
        st.Bind(static_cast<int>(i) + 1, Params[i]);
    return st.Step() ? st.Column(0) : TValue{};
}

std::int64_t TDatabase::LastInsertId() const
{
    return sqlite3_last_insert_rowid(Db);
}

int TDatabase::Changes() const
{
    return sqlite3_changes(Db);
}

std::string TDatabase::ErrorText(int ResultCode) const
{
    if (NoRoomText && NoRoomLeft(Db, ResultCode))
        return NoRoomText();
    return WithReason(sqlite3_errstr(ResultCode), SystemReason(Db, ResultCode));
}

std::string TDatabase::LastErrorText() const
{
    if (NoRoomText && NoRoomLeft(Db, ErrorCode(Db)))
        return NoRoomText();
    return ConnectionError(Db);
}

bool TDatabase::InTransaction() const
{
    return Db && !sqlite3_get_autocommit(Db);
}

void TDatabase::Begin()
{
    Exec("BEGIN IMMEDIATE");
}

void TDatabase::Commit()
{
    // A COMMIT refused for a lock leaves the transaction open; after an I/O error or a full disk
    // SQLite may have rolled it back already (InTransaction tells).
    Exec("COMMIT");
}

void TDatabase::Rollback()
{
    if (InTransaction())
        Exec("ROLLBACK");
}

bool TDatabase::HoldsTriggersOrViews()
{
    return !IsNull(Scalar("SELECT 1 FROM sqlite_master WHERE type IN ('trigger', 'view') LIMIT 1"));
}

std::string TDatabase::QuickCheck()
{
    // Read as SQLite gives it, not through the code page: the findings name what they found as the
    // file spells it.
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(Db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> check(raw, sqlite3_finalize);
    const int rc = prepared == SQLITE_OK ? sqlite3_step(raw) : prepared;
    // A file that could not be read, for want of memory or for a fault of its disk, is not damaged.
    if ((rc & 0xff) == SQLITE_NOMEM || ((rc & 0xff) == SQLITE_IOERR && rc != SQLITE_IOERR_CORRUPTFS))
        Fail(Db, "Cannot check \"" + Name + "\"");
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return ConnectionError(Db);
    const auto* text = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)) : nullptr;
    if (!text && rc == SQLITE_ROW)
        throw EDatabaseError("Cannot check \"" + Name + "\": out of memory", SQLITE_NOMEM);
    if (!text)
        return "no result";
    // "*** in database main ***" heads the findings; only the findings say anything.
    std::string findings = text;
    const std::string heading = "*** in database main ***\n";
    if (findings.rfind(heading, 0) == 0)
        findings.erase(0, heading.size());
    int readCode = SQLITE_OK;
    switch (WhyPageNotHad(Db, findings, std::get<std::int64_t>(Scalar("PRAGMA page_size")), readCode)) {
    case TPageNotHad::Memory:
        throw EDatabaseError("Cannot check \"" + Name + "\": " + ShownSqliteText(findings.c_str()) + " (out of memory)",
                             SQLITE_NOMEM);
    case TPageNotHad::ReadFault:
        throw EDatabaseError("Cannot check \"" + Name + "\": " + ShownSqliteText(findings.c_str()) + " (" +
                                 sqlite3_errstr(readCode) + ")",
                             readCode);
    case TPageNotHad::Damage:
        break;
    }
    return ShownSqliteText(findings.c_str());
}

void TDatabase::ReadFileBytes(void* Buffer, std::int64_t Size, std::int64_t Offset)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        throw EDatabaseError("Cannot read \"" + ShownFileName(Name) + "\": it is not open");
    auto* at = static_cast<unsigned char*>(Buffer);
    // The file's own read takes an int: large files are read in pieces.
    constexpr std::int64_t piece = 1 << 30;
    for (std::int64_t done = 0; done < Size; done += piece) {
        const int n = static_cast<int>(std::min(piece, Size - done));
        const int rc = file->pMethods->xRead(file, at + done, n, Offset + done);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            throw EDatabaseError("Cannot read \"" + ShownFileName(Name) + "\": " + sqlite3_errstr(rc));
    }
}

TReadLock::TReadLock(TDatabase& Db) : Db(Db), Own(!Db.InTransaction())
{
    if (Own)
        Db.Exec("BEGIN");
    try {
        Db.Scalar("SELECT count(*) FROM sqlite_master");  // a deferred transaction takes the lock here
    } catch (...) {
        if (Own)
            Db.Rollback();
        throw;
    }
}

TReadLock::~TReadLock()
{
    if (!Own)
        return;
    try {
        Db.Rollback();
    } catch (const EDatabaseError&) {
        // A read transaction holds no changes; closing the connection ends it as well.
    }
}

bool TDatabase::HasTable(const std::string& Table)
{
    return !IsNull(Scalar("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", {Table}));
}

std::vector<std::string> TDatabase::ColumnNames(const std::string& Table)
{
    std::vector<std::string> names;
    TStatement st(Db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    st.Bind(1, Table);
    while (st.Step())
        names.push_back(std::get<std::string>(st.Column(0)));
    return names;
}

std::int64_t TDatabase::SizeInBytes()
{
    return std::get<std::int64_t>(Scalar("PRAGMA page_count")) * std::get<std::int64_t>(Scalar("PRAGMA page_size"));
}
