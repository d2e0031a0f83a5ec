#pragma once

// The SQLite side of the store (engine-internal): opening and checking a save file,
// reading its rows, and the cached statements that write it. Policy (what to do when a
// call fails) belongs to Store.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cw::detail {

// Outcome of one database call: SQLite's extended result code (0 = OK) and message.
struct DbResult {
    int code = 0;
    std::string message;
    bool Ok() const { return code == 0; }
};

// One key and value read from the file.
struct SaveRow {
    std::string key;
    std::int32_t value = 0;
    // Set when the value comes from the backup because the file's own was not usable;
    // the store writes it back at the next save.
    bool restored = false;
};

class SaveDb;

// What opening a save file gave: the connection (empty when none could be made, with
// the reason in error) and the rows read from it.
struct OpenedSave {
    std::unique_ptr<SaveDb> db;
    std::vector<SaveRow> rows;
    // Keys whose stored value was not usable (skipped with a warning).
    std::vector<std::string> skippedKeys;
    DbResult error;
    // Set when the file is damaged and could not be moved aside (already logged).
    bool damaged = false;
};

// Opens (creating) the save file and checks it. A file that is damaged, unreadable or
// holds nothing is moved aside (never deleted) and the backup restored in its place; with
// no usable backup a fresh file is created. Each outcome is logged on the "store" logger;
// a failure to restore is logged once per kind in reported. Rows that are not usable are
// skipped with a warning naming the key, and taken from a sound backup when it has them.
// A sound file that behind (when set) judges to hold less progress than a sound backup is
// moved aside and the backup restored. When the file can neither be read nor replaced now,
// the rows are the backup's, marked restored. Implemented in StartUp.cpp.
using RowsBehind =
    std::function<bool(const std::vector<SaveRow>& save, const std::vector<SaveRow>& backup)>;
OpenedSave OpenSaveFile(const std::filesystem::path& file, std::set<int>& reported,
                        const RowsBehind& behind);

// Replaces a save file found damaged when writing (why): moves it aside, restores the
// backup (or creates a new file) and opens it; logs one error naming the files. The rows
// are those of the restored backup. Implemented in StartUp.cpp.
OpenedSave ReplaceDamagedSave(const std::filesystem::path& file, const DbResult& why,
                              std::set<int>& reported);

// One try at opening a save file, before any repair.
struct OpenAttempt {
    OpenedSave opened;
    // The file itself is at fault (its content or its kind), as opposed to a file that
    // cannot be reached right now.
    bool damaged = false;
    // The file is a sound database that holds nothing (zero bytes, or no table at all).
    // Only reported when asked for, and then the file is left untouched.
    bool empty = false;
    // The file exists but reading it failed.
    bool unreadable = false;
    // The file is sound but the caller's check refused its rows; it is left untouched.
    bool refused = false;
};

// Opens (creating) the file, checks it and reads its rows, then readies it for writing
// (write-ahead log, full sync, table kv, statements). With stopWhenEmpty an existing file
// that holds nothing is left as it is and reported as empty. When accept is given and
// returns false for the rows read, the file is left as it is and reported as refused.
OpenAttempt
TryOpenSaveFile(const std::filesystem::path& file, bool stopWhenEmpty,
                const std::function<bool(const std::vector<SaveRow>& rows)>& accept = {});

// Whether a failed write says that the file itself is damaged (SQLite found it corrupt or
// not a database, or its header asks for a file format the game cannot write), as opposed
// to a full disk or a folder that cannot be written now.
bool IsWriteDamage(const DbResult& result, const std::filesystem::path& file);

// The first problem PRAGMA integrity_check finds in an open database (code 0 when sound).
DbResult IntegrityCheck(sqlite3* db);

// The kind of a failed write, for logging each kind once: a full disk fails a write with
// SQLITE_FULL or its sync with an I/O error, which are one kind.
int WriteErrorKind(const DbResult& result);

// Whether the file is a sound database with a kv table the store can read (code 0), or
// the reason it is not. Nothing is written; the usable rows are returned in rows.
DbResult CheckCopy(const std::filesystem::path& file, std::vector<SaveRow>& rows);

// Reads the usable rows of a sound save file that cannot be opened for writing (a
// read-only folder or file), without writing anything; code 0 when they were read.
DbResult ReadWithoutWriting(const std::filesystem::path& file, std::vector<SaveRow>& rows);

class SaveDb {
public:
    // Takes over an open connection.
    explicit SaveDb(sqlite3* db) : db_(db) {}
    // Closes the connection.
    ~SaveDb();
    SaveDb(const SaveDb&) = delete;
    SaveDb& operator=(const SaveDb&) = delete;

    // Opens a transaction (BEGIN).
    DbResult Begin();
    // Ends the open transaction durably (COMMIT).
    DbResult Commit();
    // Drops the open transaction (ROLLBACK).
    DbResult Rollback();
    // Marks a point inside the open transaction that RollbackToSavepoint returns to.
    DbResult Savepoint();
    // Forgets the innermost savepoint, keeping its writes in the transaction.
    DbResult ReleaseSavepoint();
    // Undoes the writes since the innermost savepoint and forgets it.
    DbResult RollbackToSavepoint();
    // Inserts or replaces the value of a key.
    DbResult Upsert(std::string_view key, std::int32_t value);

    // Prepares the cached statements; fails when table kv lacks the expected layout.
    DbResult PrepareStatements();

    // Whether a transaction is open (SQLite may end one itself after an I/O error).
    bool InTransaction() const;
    // Whether the file could only be opened for reading.
    bool ReadOnly() const;
    // The connection, for reading at open time.
    sqlite3* Handle() const { return db_; }

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    DbResult Prepare(Statement& statement, const char* sql);
    DbResult Run(const Statement& statement);
    DbResult Failure(int code) const;

    sqlite3* db_;
    Statement begin_, commit_, rollback_, savepoint_, release_, rollbackTo_, upsert_;
};

} // namespace cw::detail
