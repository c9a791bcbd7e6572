#pragma once
// A thin owner of one SQLite connection: statements, typed values and the error type of the data
// layer. The project file, the scratch project and the conductor library each have one.
#include "records/kddata_codec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The one exception type of the data layer; callers report its message. Code is SQLite's extended
// result code when SQLite gave the error (0 otherwise), so that callers can tell a lock from damage.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string& Message, int Code = 0) : std::runtime_error(Message), ResultCode(Code)
    {
    }
    int Code() const { return ResultCode; }
    // Another connection holds a lock that kept this one waiting past its time-out.
    bool IsBusy() const;
    // The system refused to open or write a file the statement needed (permissions, a read-only
    // medium, an I/O error).
    bool IsWriteRefused() const;
    // Memory ran out: no fault of the file.
    bool IsOutOfMemory() const;

private:
    int ResultCode;
};

// A column value as the data layer holds it: empty, integer, real, 8-bit text or bytes.
using TValue = std::variant<std::monostate, std::int64_t, double, std::string, TBytes>;

inline bool IsNull(const TValue& Value) { return std::holds_alternative<std::monostate>(Value); }

class TDatabase;

class TStatement {
public:
    TStatement(sqlite3* Db, const std::string& Sql);
    // A statement of Database's, whose failures Database words.
    TStatement(TDatabase& Database, const std::string& Sql);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Parameters are numbered from 1. 8-bit text is the Western code page in memory (records/code_page.h)
    // and UTF-8 in the file, so the files read well with any tool.
    void Bind(int Index, const TValue& Value);
    // True while a row is there; false when done. Throws on failure.
    bool Step();
    void Reset();
    TValue Column(int Index) const;
    // A text of more than LongestText characters is read only up to there: a file may hold any length in
    // a short field, past a zero byte at which SQLite's length check stops counting.
    TValue Column(int Index, std::size_t LongestText) const;

private:
    sqlite3* Db;
    const TDatabase* Owner = nullptr;
    sqlite3_stmt* Stmt = nullptr;
};

// The file holds what was written, but the system could not confirm that it reached the disk for good.
class EWriteNotConfirmed : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

enum class TOpenMode {
    ReadWrite,
    Create,
    // For reading: the file keeps its journal mode and content (a crash's journal is played back,
    // which only restores what was last committed; a write-ahead log is left as it is).
    Inspect,
};

class TDatabase {
public:
    // Opens a file, or an in-memory database for ":memory:", in SQLite's defensive mode and without trusting the file's schema. Throws EDatabaseError when the file cannot be opened.
    // BusyMilliseconds: how long a statement waits for another process's lock before it fails.
    TDatabase(const std::string& FileName, TOpenMode Mode, int BusyMilliseconds = 2000);
    TDatabase(const std::string& FileName, bool Create)
        : TDatabase(FileName, Create ? TOpenMode::Create : TOpenMode::ReadWrite)
    {
    }
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const std::string& FileName() const { return Name; }
    sqlite3* Handle() const { return Db; }

    void Exec(const std::string& Sql);
    // First column of the first row, or an empty value.
    TValue Scalar(const std::string& Sql, const std::vector<TValue>& Params = {});
    std::int64_t LastInsertId() const;
    int Changes() const;

    // SQLite's text of ResultCode, a call's result on this connection, with the system's reason when
    // it gives one ("unable to open database file (No space left on device)").
    std::string ErrorText(int ResultCode) const;
    // The text of the call that just failed on this connection.
    std::string LastErrorText() const;
    // What a write that finds no room on the disk means for this file and the way on, said in place of
    // SQLite's own "database or disk is full"; asked at the failure, so that it can tell the room left.
    void SetNoRoomText(std::function<std::string()> Text) { NoRoomText = std::move(Text); }

    bool InTransaction() const;
    void Begin();
    void Commit();
    void Rollback();

    bool HasTable(const std::string& Table);
    // SQL that would run of its own accord when tables are read or written; no file of ours has any.
    bool HoldsTriggersOrViews();
    // "ok", or the first damage SQLite's quick check finds. A check that memory or a failed read of the
    // disk stopped, or whose pages could not be had for either, throws EDatabaseError: that is no
    // fault of the file.
    std::string QuickCheck();
    // Reads Size bytes at Offset of the database file through the connection's own descriptor (opening
    // another one and closing it would drop every lock SQLite holds on the file in this process); what
    // lies beyond the end of the file reads as zeros. Throws EDatabaseError.
    void ReadFileBytes(void* Buffer, std::int64_t Size, std::int64_t Offset);
    std::vector<std::string> ColumnNames(const std::string& Table);
    // The database's pages as a file of it holds them, in bytes.
    std::int64_t SizeInBytes();

private:
    std::string Name;
    sqlite3* Db = nullptr;
    std::function<std::string()> NoRoomText;
};

// Holds a connection's read lock for its lifetime, so that what is read in between is one state of
// the file; inside a transaction of the caller it only makes sure the lock is taken.
class TReadLock {
public:
    explicit TReadLock(TDatabase& Db);
    ~TReadLock();
    TReadLock(const TReadLock&) = delete;
    TReadLock& operator=(const TReadLock&) = delete;

private:
    TDatabase& Db;
    bool Own;
};
