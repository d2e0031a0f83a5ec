#include "platform/store/SaveDb.h"

#include "platform/services/Log.h"
#include "platform/store/Store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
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

} // namespace

// The first problem PRAGMA integrity_check reports (code 0 when the file is sound). A file
// that is not a database opens without complaint and fails here with SQLITE_NOTADB. The
// full check (not quick_check) also compares the key index with the table: a damaged
// index would let the next write add a second row for a key that is already stored. A
// save is a few kilobytes, so the check costs well under a millisecond.
DbResult IntegrityCheck(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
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

namespace {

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

// Reads every row of kv, skipping (with a warning naming the key, when warn is set) those
// without a usable integer value; their keys go to skipped.
DbResult ReadRows(sqlite3* db, const std::filesystem::path& file, std::vector<SaveRow>& rows,
                  std::vector<std::string>& skipped, bool warn) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &raw, nullptr);
    const QueryPtr select(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return Error(db, rc);
    }
    std::set<std::string, std::less<>> seen;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) {
            if (warn) {
                Log().Warning("{}: a row of table kv has a key that is not text; ignoring it",
                              file.string());
            }
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        // The key is the table's primary key: a second row for it means the file is
        // damaged, and either row may be the stale one.
        if (!seen.insert(key).second) {
            return {SQLITE_CORRUPT, "key '" + key + "' is stored twice"};
        }
        if (const auto v = IntegerValue(raw)) {
            rows.push_back({key, Clamped(file, key, *v)});
        } else {
            if (warn) {
                Log().Warning("{}: key '{}' holds {}, not an integer; ignoring it", file.string(),
                              key, StorageClassName(sqlite3_column_type(raw, 1)));
            }
            skipped.push_back(std::move(key));
        }
    }
    return rc == SQLITE_DONE ? DbResult{} : Error(db, rc);
}

struct Found {
    bool found = false;
    DbResult error;
};

// Whether the schema has an entry named name, or any entry at all when name is empty.
Found SchemaHas(sqlite3* db, std::string_view name) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                name.empty() ? "SELECT 1 FROM sqlite_schema"
                                             : "SELECT 1 FROM sqlite_schema WHERE name = ?1",
                                -1, &raw, nullptr);
    const QueryPtr query(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return {false, Error(db, rc)};
    }
    if (!name.empty()) {
        sqlite3_bind_text(raw, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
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

// The file format bytes of an SQLite header (write and read version at offsets 18 and
// 19) are 1 or 2. SQLite opens a file with a higher write version read-only, so every
// commit fails, and refuses one with a higher read version as an unsupported format:
// either way the header is damaged, as no build of the game ever wrote such a file.
DbResult HeaderDamage(const std::filesystem::path& file) {
    static constexpr std::string_view kMagic{"SQLite format 3\0", 16};
    std::ifstream in(file, std::ios::binary);
    std::array<char, 20> header{};
    if (!in.read(header.data(), header.size()) ||
        std::string_view(header.data(), kMagic.size()) != kMagic) {
        return {}; // not an SQLite header at all: opening it tells what is wrong
    }
    const auto write = static_cast<unsigned char>(header[18]);
    const auto read = static_cast<unsigned char>(header[19]);
    const auto known = [](unsigned char version) { return version == 1 || version == 2; };
    if (known(write) && known(read)) {
        return {};
    }
    return {SQLITE_CORRUPT,
            fmt::format("its header names file format versions {} and {} (1 or 2 expected)", write,
                        read)};
}

OpenAttempt Failed(DbResult error, bool damaged) {
    OpenAttempt a;
    a.opened.error = std::move(error);
    a.damaged = damaged;
    return a;
}

// Read errors on an existing file: it is there but its bytes cannot be had.
bool IsReadFailure(int code) {
    return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ ||
           (code & 0xff) == SQLITE_PERM;
}

OpenAttempt Unreadable(DbResult error) {
    OpenAttempt a = Failed(std::move(error), false);
    a.unreadable = true;
    return a;
}

} // namespace

int WriteErrorKind(const DbResult& result) {
    const int primary = result.code & 0xff;
    return primary == SQLITE_IOERR ? SQLITE_FULL : primary;
}

bool IsWriteDamage(const DbResult& result, const std::filesystem::path& file) {
    const int primary = result.code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        return true;
    }
    if (result.message.find("unsupported file format") != std::string::npos) {
        return true;
    }
    // A read-only database is a read-only file or folder (which may change) unless the
    // header itself asks for it.
    return (primary == SQLITE_READONLY || primary == SQLITE_ERROR) && !HeaderDamage(file).Ok();
}

namespace {

// Checks made of an existing file before SQLite opens it: a regular file, readable, with
// a header the game writes. An attempt to return when one fails; existed tells whether
// the file was there.
std::optional<OpenAttempt> CheckBeforeOpening(const std::filesystem::path& file, bool& existed) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    existed = std::filesystem::exists(status);
    if (existed && !std::filesystem::is_regular_file(status)) {
        return Failed({SQLITE_CANTOPEN, "not a regular file"}, true);
    }
    if (existed && ::access(file.c_str(), R_OK) != 0) {
        return Unreadable({SQLITE_PERM, "no permission to read it"});
    }
    if (DbResult header = existed ? HeaderDamage(file) : DbResult{}; !header.Ok()) {
        return Failed(std::move(header), true);
    }
    return std::nullopt;
}

// Reads the kv table into a's rows, checking an existing table before changing anything,
// so that a file moved aside is exactly the file the player had. An attempt to return
// when the file is refused, damaged, another program's or (with stopWhenEmpty) empty.
std::optional<OpenAttempt>
ReadTable(sqlite3* raw, const std::filesystem::path& file, bool existed, bool inMemory,
          bool stopWhenEmpty, const std::function<bool(const std::vector<SaveRow>& rows)>& accept,
          OpenAttempt& a) {
    const Found table = SchemaHas(raw, "kv");
    if (!table.error.Ok()) {
        return Failed(table.error, IsDamage(table.error.code));
    }
    if (table.found) {
        if (DbResult layout = CheckLayout(raw); !layout.Ok()) {
            return Failed(layout, true);
        }
        if (DbResult read = ReadRows(raw, file, a.opened.rows, a.opened.skippedKeys, true);
            !read.Ok()) {
            return Failed(read, IsDamage(read.code));
        }
        if (accept && !accept(a.opened.rows)) {
            a.refused = true;
            return std::move(a);
        }
    } else if (existed && !inMemory) {
        const Found any = SchemaHas(raw, "");
        if (!any.error.Ok()) {
            return Failed(any.error, IsDamage(any.error.code));
        }
        // Another program's database: writing our table into it would change a file
        // that is not ours.
        if (any.found) {
            return Failed({SQLITE_NOTFOUND, "it has no table kv"}, true);
        }
        if (stopWhenEmpty) {
            a.opened.error = {SQLITE_NOTFOUND, "it holds no table at all"};
            a.empty = true;
            return std::move(a);
        }
    }
    return std::nullopt;
}

// Sets the connection up for the game's writes: write-ahead logging, full syncs, the kv
// table and the prepared statements. What failed, if anything.
std::optional<OpenAttempt> PrepareForWriting(sqlite3* raw, const std::filesystem::path& file,
                                             bool inMemory, SaveDb& db) {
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
    if (DbResult prepared = db.PrepareStatements(); !prepared.Ok()) {
        return Failed(prepared, IsDamage(prepared.code));
    }
    return std::nullopt;
}

} // namespace

OpenAttempt TryOpenSaveFile(const std::filesystem::path& file, bool stopWhenEmpty,
                            const std::function<bool(const std::vector<SaveRow>& rows)>& accept) {
    const bool inMemory = file == std::filesystem::path(Store::kInMemory);
    bool existed = false;
    if (!inMemory) {
        if (auto refused = CheckBeforeOpening(file, existed)) {
            return std::move(*refused);
        }
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto db = std::make_unique<SaveDb>(raw);
    if (rc != SQLITE_OK) {
        // Opening reads the file's header already.
        DbResult error =
            raw ? Error(raw, sqlite3_extended_errcode(raw)) : DbResult{rc, sqlite3_errstr(rc)};
        if (existed && IsReadFailure(error.code)) {
            return Unreadable(std::move(error));
        }
        return Failed(std::move(error), IsDamage(rc));
    }
    sqlite3_extended_result_codes(raw, 1);
    // SQLite deletes a write-ahead log it cannot use when the connection closes; while
    // the file is unchecked, keep it so a damaged save is moved aside whole.
    int keepLog = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    // Another copy of the game writing the same file is the only contender.
    sqlite3_busy_timeout(raw, 100);

    if (DbResult check = IntegrityCheck(raw); !check.Ok()) {
        if (existed && IsReadFailure(check.code)) {
            return Unreadable(check);
        }
        return Failed(check, IsDamage(check.code));
    }
    OpenAttempt a;
    if (auto ended = ReadTable(raw, file, existed, inMemory, stopWhenEmpty, accept, a)) {
        return std::move(*ended);
    }
    if (auto failed = PrepareForWriting(raw, file, inMemory, *db)) {
        return std::move(*failed);
    }
    keepLog = 0;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    a.opened.db = std::move(db);
    return a;
}

namespace {

// A file name as an SQLite URI path: the characters a URI gives a meaning are escaped.
std::string UriPath(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        } else {
            uri += c;
        }
    }
    return uri;
}

// Checks and reads the database that name opens (a path, or a URI with SQLITE_OPEN_URI).
DbResult ReadCopy(const std::string& name, int flags, const std::filesystem::path& file,
                  std::vector<SaveRow>& rows) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY | flags, nullptr);
    const SaveDb db(raw);
    if (rc != SQLITE_OK) {
        return raw ? Error(raw, rc) : DbResult{rc, sqlite3_errstr(rc)};
    }
    sqlite3_extended_result_codes(raw, 1);
    if (DbResult check = IntegrityCheck(raw); !check.Ok()) {
        return check;
    }
    const Found table = SchemaHas(raw, "kv");
    if (!table.error.Ok()) {
        return table.error;
    }
    if (!table.found) {
        return {SQLITE_NOTFOUND, "it has no table kv"};
    }
    if (DbResult layout = CheckLayout(raw); !layout.Ok()) {
        return layout;
    }
    std::vector<std::string> skipped;
    return ReadRows(raw, file, rows, skipped, false);
}

} // namespace

DbResult CheckCopy(const std::filesystem::path& file, std::vector<SaveRow>& rows) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return {SQLITE_CANTOPEN, "no such file"};
    }
    if (DbResult header = HeaderDamage(file); !header.Ok()) {
        return header;
    }
    return ReadCopy(file.string(), 0, file, rows);
}

DbResult ReadWithoutWriting(const std::filesystem::path& file, std::vector<SaveRow>& rows) {
    rows.clear();
    DbResult read = CheckCopy(file, rows);
    if (read.Ok()) {
        return read;
    }
    // A database in write-ahead-log mode cannot be opened even for reading where its
    // shared-memory file cannot be made (a read-only folder). With no log beside it the
    // file holds every commit, so it can be read as an unchanging file.
    std::error_code ec;
    const auto log = std::filesystem::path(file.string() + "-wal");
    if (std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > 0) {
        return read;
    }
    rows.clear();
    return ReadCopy(UriPath(file) + "?immutable=1", SQLITE_OPEN_URI, file, rows);
}

} // namespace cw::detail
