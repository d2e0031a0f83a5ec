#include "platform/store/Store.h"

#include "platform/services/Log.h"
#include "platform/store/Backup.h"
#include "platform/store/BackupWorker.h"
#include "platform/store/SaveDb.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("store");
}

} // namespace

Store::Store(std::filesystem::path file, ProgressBehind behind)
    : file_(std::move(file)), behind_(std::move(behind)) {
    Open();
}

Store::~Store() {
    if (undo_.empty()) {
        Save();
    }
    FinishBackups();
}

void Store::Open() {
    detail::RowsBehind behind;
    if (behind_) {
        behind = [this](const std::vector<detail::SaveRow>& save,
                        const std::vector<detail::SaveRow>& backup) {
            const auto values = [](const std::vector<detail::SaveRow>& rows) {
                Values out;
                for (const detail::SaveRow& row : rows) {
                    out.emplace(row.key, row.value);
                }
                return out;
            };
            return behind_(values(save), values(backup));
        };
    }
    detail::OpenedSave opened = detail::OpenSaveFile(file_, reportedErrors_, behind);
    if (!opened.db) {
        fileUnusable_ = opened.damaged;
        if (!opened.damaged) {
            Report(opened.error, "open");
        }
        // A file that could only be read (or its backup, when the file itself could not
        // be read) still gives its values; what was set since stays in front of them and
        // is written once the file opens, and so are the backup's.
        for (auto& row : opened.rows) {
            const auto [it, added] = values_.try_emplace(std::move(row.key), row.value);
            if (added && row.restored) {
                dirty_.insert(it->first);
            }
        }
        return;
    }
    // Values set while the file was out of reach are newer than the file's.
    for (auto& row : opened.rows) {
        const auto [it, added] = values_.try_emplace(std::move(row.key), row.value);
        // A value taken from the backup goes into the file at the next save.
        if (added && row.restored) {
            dirty_.insert(it->first);
        }
    }
    db_ = std::move(opened.db);
    outOfStep_ = !dirty_.empty();
}

void Store::ReportWrite(const detail::DbResult& result) {
    // Damage is not worth a retry: the next Save replaces the file and says so.
    if (!detail::IsWriteDamage(result, file_)) {
        Report(result, "write");
    }
}

void Store::Report(const detail::DbResult& result, std::string_view action) {
    // Once per kind of error: a full disk must not log on every write.
    if (!reportedErrors_.insert(detail::WriteErrorKind(result)).second) {
        return;
    }
    Log().Error("cannot {} save file {}: {}; keeping the values in memory and trying again at "
                "the next save",
                action, file_.string(), result.message);
}

void Store::SetInt(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) {
        return;
    }
    if (!undo_.empty() && !undo_.back().contains(key)) {
        undo_.back().emplace(
            std::string(key),
            UndoEntry{it != values_.end() ? std::optional(it->second) : std::nullopt,
                      dirty_.contains(key)});
    }
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), value).first;
    } else {
        it->second = value;
    }
    if (!dirty_.contains(key)) {
        dirty_.insert(it->first);
    }
    WriteThrough(it->first, value);
}

std::int32_t Store::GetInt(std::string_view key, std::int32_t fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

bool Store::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void Store::WriteThrough(const std::string& key, std::int32_t value) {
    if (!db_ || outOfStep_) {
        return;
    }
    detail::DbResult result = db_->InTransaction() ? detail::DbResult{} : db_->Begin();
    if (result.Ok()) {
        result = db_->Upsert(key, value);
    }
    if (!result.Ok()) {
        ReportWrite(result);
        outOfStep_ = true;
    }
}

detail::DbResult Store::Replay() {
    if (db_->InTransaction()) {
        db_->Rollback();
    }
    detail::DbResult result = db_->Begin();
    for (auto key = dirty_.begin(); result.Ok() && key != dirty_.end(); ++key) {
        if (const auto it = values_.find(*key); it != values_.end()) {
            result = db_->Upsert(*key, it->second);
        }
    }
    if (result.Ok()) {
        outOfStep_ = false;
    }
    return result;
}

detail::DbResult Store::WritePending() {
    detail::DbResult result;
    if (outOfStep_ || !db_->InTransaction()) {
        result = Replay();
    }
    if (result.Ok()) {
        result = db_->Commit();
    }
    if (!result.Ok()) {
        if (db_->InTransaction()) {
            db_->Rollback();
        }
        outOfStep_ = true;
    }
    return result;
}

bool Store::ReplaceDamaged(const detail::DbResult& why) {
    // A copy still running reads the damaged file; it must end before the backup is used.
    FinishBackups();
    db_.reset();
    detail::OpenedSave opened = detail::ReplaceDamagedSave(file_, why, reportedErrors_);
    // What is in memory came from a checked save and was compared with the backup at
    // start-up, so it is never behind the backup: it wins over the restored values.
    for (auto& row : opened.rows) {
        values_.try_emplace(std::move(row.key), row.value);
    }
    if (!opened.db) {
        fileUnusable_ = opened.damaged;
        return false;
    }
    db_ = std::move(opened.db);
    for (const auto& [key, value] : values_) {
        dirty_.insert(key);
    }
    outOfStep_ = true;
    return true;
}

bool Store::Save() {
    if (backupWorker_) {
        ReportBackups(backupWorker_->TakeFinished());
    }
    if (!undo_.empty()) {
        return false;
    }
    if (dirty_.empty()) {
        return true;
    }
    // A connection that could only read (the file or folder was read-only) may be able
    // to write by now: open the file again.
    if (!db_ || db_->ReadOnly()) {
        if (fileUnusable_) {
            return false;
        }
        db_.reset();
        Open();
        if (!db_) {
            return false;
        }
        outOfStep_ = true;
    }
    detail::DbResult result = WritePending();
    if (!result.Ok() && detail::IsWriteDamage(result, file_)) {
        if (!ReplaceDamaged(result)) {
            return false;
        }
        result = WritePending();
    }
    if (!result.Ok()) {
        Report(result, "write");
        return false;
    }
    dirty_.clear();
    if (!reportedErrors_.empty()) {
        Log().Info("save file {} written again", file_.string());
        reportedErrors_.clear();
    }
    return true;
}

std::filesystem::path Store::BackupFile() const {
    return detail::BackupFileOf(file_);
}

std::optional<std::int32_t> Store::BackupValue(std::string_view key, std::string* why) const {
    const std::filesystem::path backup = BackupFile();
    std::vector<detail::SaveRow> rows;
    if (const detail::DbResult checked = detail::CheckCopy(backup, rows); !checked.Ok()) {
        if (why) {
            *why =
                fmt::format("the backup {} cannot be used ({})", backup.string(), checked.message);
        }
        return std::nullopt;
    }
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [key](const detail::SaveRow& r) { return r.key == key; });
    if (row == rows.end()) {
        if (why) {
            *why = fmt::format("the backup {} has no \"{}\"", backup.string(), key);
        }
        return std::nullopt;
    }
    return row->value;
}

bool Store::CanBackUp() const {
    // Only a file checked at open is copied: a damaged one must never replace the backup.
    return file_ != std::filesystem::path(kInMemory) && db_ != nullptr;
}

bool Store::Backup() {
    // A copy still running in the background finishes first, so the two never race.
    FinishBackups();
    const bool saved = Save();
    if (!CanBackUp()) {
        return false;
    }
    detail::CheckpointLog(file_);
    return ReportBackups({detail::CopyDatabase(file_, BackupFile())}) && saved;
}

bool Store::BackupInBackground() {
    if (!undo_.empty()) {
        backupAfterCommit_ = true;
        return false;
    }
    const bool saved = Save();
    if (backupWorker_) {
        ReportBackups(backupWorker_->TakeFinished());
    }
    if (!CanBackUp()) {
        return false;
    }
    if (!backupWorker_) {
        backupWorker_ = std::make_unique<detail::BackupWorker>(file_, BackupFile());
    }
    backupWorker_->Request();
    return saved;
}

bool Store::FinishBackups() {
    return backupWorker_ ? ReportBackups(backupWorker_->Wait()) : true;
}

bool Store::ReportBackups(const std::vector<detail::DbResult>& results) {
    for (const detail::DbResult& copied : results) {
        if (!copied.Ok()) {
            ReportBackup(copied);
        } else if (!reportedBackupErrors_.empty()) {
            Log().Info("backup {} written again", BackupFile().string());
            reportedBackupErrors_.clear();
        }
    }
    return results.empty() || results.back().Ok();
}

void Store::ReportBackup(const detail::DbResult& result) {
    if (!reportedBackupErrors_.insert(result.code & 0xff).second) {
        return;
    }
    Log().Error("cannot back up save file {} to {}: {}; the game goes on and the next save "
                "point tries again",
                file_.string(), BackupFile().string(), result.message);
}

Store::Transaction Store::BeginTransaction() {
    undo_.emplace_back();
    if (db_ && !outOfStep_) {
        detail::DbResult result = db_->InTransaction() ? detail::DbResult{} : db_->Begin();
        if (result.Ok()) {
            result = db_->Savepoint();
        }
        if (!result.Ok()) {
            ReportWrite(result);
            outOfStep_ = true;
        }
    }
    return Transaction(this);
}

void Store::EndTransaction(bool commit) {
    StringMap<UndoEntry> log = std::move(undo_.back());
    undo_.pop_back();
    detail::DbResult result;
    if (commit) {
        // The enclosing transaction must be able to undo these writes too.
        if (!undo_.empty()) {
            for (auto& [key, entry] : log) {
                undo_.back().try_emplace(key, entry);
            }
        }
        if (db_ && !outOfStep_) {
            result = db_->ReleaseSavepoint();
        }
    } else {
        for (const auto& [key, entry] : log) {
            if (entry.value) {
                values_[key] = *entry.value;
            } else {
                values_.erase(key);
            }
            if (entry.wasPending) {
                dirty_.insert(key);
            } else {
                dirty_.erase(key);
            }
        }
        if (db_ && !outOfStep_) {
            result = db_->RollbackToSavepoint();
        }
    }
    if (!result.Ok()) {
        ReportWrite(result);
        outOfStep_ = true;
    }
}

Store::Transaction::Transaction(Transaction&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)) {}

Store::Transaction::~Transaction() {
    Rollback();
}

bool Store::Transaction::Commit() {
    Store* store = std::exchange(store_, nullptr);
    if (!store) {
        return false;
    }
    store->EndTransaction(true);
    if (!store->undo_.empty()) {
        return true;
    }
    const bool saved = store->Save();
    if (std::exchange(store->backupAfterCommit_, false)) {
        store->BackupInBackground();
    }
    return saved;
}

void Store::Transaction::Rollback() {
    if (Store* store = std::exchange(store_, nullptr)) {
        store->EndTransaction(false);
        if (store->undo_.empty()) {
            store->backupAfterCommit_ = false; // nothing new to copy
        }
    }
}

} // namespace cw
