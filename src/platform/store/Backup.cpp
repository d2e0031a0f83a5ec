#include "platform/store/Backup.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace cw::detail {
namespace {

DbResult SqliteError(sqlite3* db, int code, std::string_view what) {
    return {code, fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
}

DbResult SystemError(int code, std::string_view what) {
    return {code, fmt::format("{}: {}", what, std::strerror(errno))};
}

// Flushes a file or folder to the disk.
DbResult Sync(const std::filesystem::path& path, bool folder, int failureCode) {
    const int fd = ::open(path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return SystemError(failureCode, fmt::format("cannot open {} to sync it", path.string()));
    }
    const int rc = ::fsync(fd);
    const DbResult result =
        rc == 0 ? DbResult{}
                : SystemError(failureCode, fmt::format("cannot sync {}", path.string()));
    ::close(fd);
    return result;
}

// Copies the committed pages of from into the fresh database at temp.
DbResult CopyPages(const std::filesystem::path& from, const std::filesystem::path& temp) {
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> sourceOwner(source, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        return SqliteError(source, rc, fmt::format("cannot open {}", from.string()));
    }
    sqlite3_extended_result_codes(source, 1);
    // The game's own connection may be committing at this moment.
    sqlite3_busy_timeout(source, 200);

    sqlite3* target = nullptr;
    rc =
        sqlite3_open_v2(temp.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> targetOwner(target, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        return SqliteError(target, rc, fmt::format("cannot create {}", temp.string()));
    }
    sqlite3_extended_result_codes(target, 1);
    // The temporary copy is synced once, whole, before it replaces the backup, and thrown
    // away when anything fails on the way, so its own writes need neither a journal nor a
    // sync each: without these the copy and its change of journal mode synced the disk
    // about ten times per backup.
    rc = sqlite3_exec(target, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr,
                      nullptr);
    if (rc != SQLITE_OK) {
        return SqliteError(target, rc, fmt::format("cannot prepare {}", temp.string()));
    }

    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup == nullptr) {
        return SqliteError(target, sqlite3_extended_errcode(target),
                           fmt::format("cannot copy {}", from.string()));
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    rc = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        return SqliteError(target, stepped == SQLITE_OK ? rc : stepped,
                           fmt::format("cannot copy {} to {}", from.string(), temp.string()));
    }
    if (rc != SQLITE_OK) {
        return SqliteError(target, rc,
                           fmt::format("cannot copy {} to {}", from.string(), temp.string()));
    }
    // The backup API copies pages as they are: damage that came into the save after it
    // was checked at start-up must not replace a sound backup.
    if (DbResult check = IntegrityCheck(target); !check.Ok()) {
        return {check.code,
                fmt::format("the copy of {} is damaged: {}", from.string(), check.message)};
    }
    // The copied header keeps the source's write-ahead mode; a rollback journal makes the
    // copy a single file that opens read-only without companions.
    rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return SqliteError(target, rc, fmt::format("cannot finish {}", temp.string()));
    }
    return {};
}

void RemoveTemp(const std::filesystem::path& temp) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(temp.string() + suffix, ec);
    }
}

} // namespace

DbResult CheckpointLog(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        return SqliteError(db, rc, fmt::format("cannot open {}", file.string()));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 200);
    // A connection learns that the file uses a write-ahead log when it first reads it;
    // before that a checkpoint does nothing.
    rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        return SqliteError(db, rc, fmt::format("cannot checkpoint {}", file.string()));
    }
    return {};
}

std::filesystem::path BackupFileOf(const std::filesystem::path& file) {
    return std::filesystem::path(file.string() + std::string(kBackupSuffix));
}

DbResult CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::filesystem::path temp(to.string() + std::string(kCopySuffix));
    // A copy cut short by a crash left its temporary file; it is only ever ours.
    RemoveTemp(temp);
    DbResult result = CopyPages(from, temp);
    if (result.Ok()) {
        result = Sync(temp, false, SQLITE_IOERR_FSYNC);
    }
    if (result.Ok()) {
        std::error_code ec;
        std::filesystem::rename(temp, to, ec);
        if (ec) {
            result = {SQLITE_IOERR_WRITE, fmt::format("cannot rename {} to {}: {}", temp.string(),
                                                      to.string(), ec.message())};
        }
    }
    if (!result.Ok()) {
        RemoveTemp(temp);
        return result;
    }
    const std::filesystem::path folder =
        to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    return Sync(folder, true, SQLITE_IOERR_DIR_FSYNC);
}

} // namespace cw::detail
