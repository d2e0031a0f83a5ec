#pragma once

// The SQLite side of the store (engine-internal): opening and checking a save file,
// reading its rows, and the cached statements that write it. Policy (what to do when a
// call fails) belongs to Store.
#include <cstdint>
#include <filesystem>
#include <memory>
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
};

class SaveDb;

// What opening a save file gave: the connection (empty when none could be made, with
// the reason in error) and the rows read from it.
struct OpenedSave {
    std::unique_ptr<SaveDb> db;
    std::vector<SaveRow> rows;
    DbResult error;
    // Set when the file is damaged and could not be moved aside (already logged).
    bool damaged = false;
};

// Opens (creating) the save file and checks it. A damaged file is moved aside (logged
// as an error) and a fresh one created in its place; rows that are not usable are
// skipped with a warning naming the key.
OpenedSave OpenSaveFile(const std::filesystem::path& file);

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
