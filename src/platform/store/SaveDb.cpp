#include "platform/store/SaveDb.h"

#include "platform/services/Log.h"
#include "platform/store/MoveAside.h"
#include "platform/store/Store.h"

#include <sqlite3.h>

#include <charconv>
#include <limits>
#include <system_error>

namespace cw::detail {
namespace {

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsertSql = "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

} // namespace

void SaveDb::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SaveDb::~SaveDb() {
    // The statements are finalized after this by their members; close_v2 waits for them.
    sqlite3_close_v2(db_);
}

DbResult SaveDb::Failure(int code) const {
    return {code, sqlite3_errmsg(db_)};
}

DbResult SaveDb::Prepare(Statement& statement, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement.reset(raw);
    return rc == SQLITE_OK ? DbResult{} : Failure(rc);
}

DbResult SaveDb::PrepareStatements() {
    const std::pair<Statement*, const char*> all[] = {
        {&begin_, "BEGIN"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&savepoint_, "SAVEPOINT record"},
        {&release_, "RELEASE record"},
        {&rollbackTo_, "ROLLBACK TO record"},
        {&upsert_, kUpsertSql},
    };
    for (const auto& [statement, sql] : all) {
        if (DbResult result = Prepare(*statement, sql); !result.Ok()) {
            return result;
        }
    }
    return {};
}

DbResult SaveDb::Run(const Statement& statement) {
    const int rc = sqlite3_step(statement.get());
    DbResult result = rc == SQLITE_DONE || rc == SQLITE_ROW ? DbResult{} : Failure(rc);
    sqlite3_reset(statement.get());
    return result;
}

DbResult SaveDb::Begin() {
    return Run(begin_);
}
DbResult SaveDb::Commit() {
    return Run(commit_);
}
DbResult SaveDb::Rollback() {
    return Run(rollback_);
}
DbResult SaveDb::Savepoint() {
    return Run(savepoint_);
}
DbResult SaveDb::ReleaseSavepoint() {
    return Run(release_);
}

DbResult SaveDb::RollbackToSavepoint() {
    DbResult result = Run(rollbackTo_);
    return result.Ok() ? Run(release_) : result;
}

DbResult SaveDb::Upsert(std::string_view key, std::int32_t value) {
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {SQLITE_TOOBIG, "key too long"};
    }
    sqlite3_stmt* s = upsert_.get();
    // Bound without a copy: the bindings are cleared before key can go away.
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, value);
    DbResult result = Run(upsert_);
    sqlite3_clear_bindings(s);
    return result;
}

bool SaveDb::InTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}
bool SaveDb::ReadOnly() const {
    return sqlite3_db_readonly(db_, "main") == 1;
}

namespace {

const Logger& Log() {
    return GetLogger("store");
}

using QueryPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

DbResult Error(sqlite3* db, int code) {
    return {code, sqlite3_errmsg(db)};
}

DbResult Exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? DbResult{} : Error(db, rc);
}

// The first problem PRAGMA quick_check reports (code 0 when the file is sound). A file
// that is not a database opens without complaint and fails here with SQLITE_NOTADB.
DbResult QuickCheck(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    const QueryPtr check(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return Error(db, rc);
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const std::string_view line = text ? text : "";
        if (line != "ok") {
            return {SQLITE_CORRUPT, "integrity check: " + std::string(line)};
        }
    }
    return rc == SQLITE_DONE ? DbResult{} : Error(db, rc);
}

const char* StorageClassName(int type) {
    switch (type) {
    case SQLITE_FLOAT:
        return "a real number";
    case SQLITE_BLOB:
        return "a blob";
    case SQLITE_NULL:
        return "NULL";
    default:
        return "text";
    }
}

std::int32_t Clamped(const std::filesystem::path& file, const std::string& key, std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (v >= lo && v <= hi) {
        return static_cast<std::int32_t>(v);
    }
    const std::int64_t clamped = v < lo ? lo : hi;
    Log().Warning("{}: key '{}' holds {}, beyond 32 bits; using {}", file.string(), key, v,
                  clamped);
    return static_cast<std::int32_t>(clamped);
}

// The row's value when it is an integer, or text that is exactly one (a hand-made
// table with text values); nothing otherwise.
std::optional<std::int64_t> IntegerValue(sqlite3_stmt* row) {
    const int type = sqlite3_column_type(row, 1);
    if (type == SQLITE_INTEGER) {
        return sqlite3_column_int64(row, 1);
    }
    if (type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        const char* end = text + sqlite3_column_bytes(row, 1);
        std::int64_t v = 0;
        const auto [ptr, ec] = std::from_chars(text, end, v);
        if (ec == std::errc{} && ptr == end && ptr != text) {
            return v;
        }
    }
    return std::nullopt;
}

// Reads every row of kv, skipping (with a warning naming the key) those without a usable
// integer value.
DbResult ReadRows(sqlite3* db, const std::filesystem::path& file, std::vector<SaveRow>& rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &raw, nullptr);
    const QueryPtr select(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return Error(db, rc);
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) {
            Log().Warning("{}: a row of table kv has a key that is not text; ignoring it",
                          file.string());
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        if (const auto v = IntegerValue(raw)) {
            rows.push_back({key, Clamped(file, key, *v)});
        } else {
            Log().Warning("{}: key '{}' holds {}, not an integer; ignoring it", file.string(), key,
                          StorageClassName(sqlite3_column_type(raw, 1)));
        }
    }
    return rc == SQLITE_DONE ? DbResult{} : Error(db, rc);
}

struct Found {
    bool found = false;
    DbResult error;
};

Found TableExists(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = 'kv'", -1, &raw, nullptr);
    const QueryPtr query(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return {false, Error(db, rc)};
    }
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        return {rc == SQLITE_ROW, {}};
    }
    return {false, Error(db, rc)};
}

// Whether an existing kv can be read and written as the store does: the statements
// only prepare when it has the columns key and value, with key as its primary key.
DbResult CheckLayout(sqlite3* db) {
    for (const char* sql : {"SELECT key, value FROM kv", kUpsertSql}) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        const QueryPtr statement(raw, sqlite3_finalize);
        if (rc != SQLITE_OK) {
            return {rc, "table kv has another layout: " + std::string(sqlite3_errmsg(db))};
        }
    }
    return {};
}

// One try at opening the file. damaged tells that the file itself is at fault (its
// content or its kind), as opposed to a file that cannot be reached right now.
struct Attempt {
    OpenedSave opened;
    bool damaged = false;
};

Attempt Failed(DbResult error, bool damaged) {
    Attempt a;
    a.opened.error = std::move(error);
    a.damaged = damaged;
    return a;
}

Attempt TryOpen(const std::filesystem::path& file, bool inMemory) {
    if (!inMemory) {
        std::error_code ec;
        const auto status = std::filesystem::status(file, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            return Failed({SQLITE_CANTOPEN, "not a regular file"}, true);
        }
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto db = std::make_unique<SaveDb>(raw);
    if (rc != SQLITE_OK) {
        return Failed(raw ? Error(raw, rc) : DbResult{rc, sqlite3_errstr(rc)}, IsDamage(rc));
    }
    sqlite3_extended_result_codes(raw, 1);
    // SQLite deletes a write-ahead log it cannot use when the connection closes; while
    // the file is unchecked, keep it so a damaged save is moved aside whole.
    int keepLog = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    // Another copy of the game writing the same file is the only contender.
    sqlite3_busy_timeout(raw, 100);

    if (DbResult check = QuickCheck(raw); !check.Ok()) {
        return Failed(check, IsDamage(check.code));
    }
    // Check an existing table before changing anything, so that a file moved aside is
    // exactly the file the player had.
    Attempt a;
    const Found table = TableExists(raw);
    if (!table.error.Ok()) {
        return Failed(table.error, IsDamage(table.error.code));
    }
    if (table.found) {
        if (DbResult layout = CheckLayout(raw); !layout.Ok()) {
            return Failed(layout, true);
        }
        if (DbResult read = ReadRows(raw, file, a.opened.rows); !read.Ok()) {
            return Failed(read, IsDamage(read.code));
        }
    }
    if (!inMemory) {
        // Without WAL the store still works (rollback journal), so this is not fatal.
        if (DbResult wal = Exec(raw, "PRAGMA journal_mode=WAL"); !wal.Ok()) {
            Log().Warning("{}: cannot use write-ahead logging: {}", file.string(), wal.message);
        }
    }
    // A flushed save must survive a power cut.
    if (DbResult sync = Exec(raw, "PRAGMA synchronous=FULL"); !sync.Ok()) {
        return Failed(sync, IsDamage(sync.code));
    }
    if (DbResult create = Exec(raw, kCreateSql); !create.Ok()) {
        return Failed(create, IsDamage(create.code));
    }
    if (DbResult prepared = db->PrepareStatements(); !prepared.Ok()) {
        return Failed(prepared, IsDamage(prepared.code));
    }
    keepLog = 0;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    a.opened.db = std::move(db);
    return a;
}

} // namespace

OpenedSave OpenSaveFile(const std::filesystem::path& file) {
    const bool inMemory = file == std::filesystem::path(Store::kInMemory);
    Attempt first = TryOpen(file, inMemory);
    if (!first.damaged || inMemory) {
        return std::move(first.opened);
    }
    // Close the damaged file before moving it.
    first.opened.db.reset();
    const DbResult& why = first.opened.error;
    std::string moveError;
    const auto moved = MoveAside(file, moveError);
    if (!moved) {
        Log().Error("save file {} is damaged ({}) and could not be moved aside: {}", file.string(),
                    why.message, moveError);
        first.opened.damaged = true;
        return std::move(first.opened);
    }
    Log().Error("save file {} is damaged ({}); moved it to {} and starting with an empty store",
                file.string(), why.message, moved->string());
    return std::move(TryOpen(file, false).opened);
}

} // namespace cw::detail
