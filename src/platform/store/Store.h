#pragma once

// The game's save: 32-bit integers under string keys, kept in save.db (SQLite) in the
// data directory. Reads come from memory; writes go into one open database transaction
// that Save() commits durably, so a crash loses at most the writes since the last Save.
// Nothing here throws or crashes on a bad or unwritable file: errors are logged on the
// "store" logger and the values stay in memory so the game plays on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cw {

namespace detail {
class SaveDb;
struct DbResult;
class BackupWorker;
} // namespace detail

class Store {
public:
    // Name of the save file inside the data directory.
    static constexpr std::string_view kFileName = "save.db";
    // Path that makes a store keep its values in memory only (for tests).
    static constexpr std::string_view kInMemory = ":memory:";

    // Stored values by key.
    using Values = std::map<std::string, std::int32_t, std::less<>>;
    // The game's rule of progress (the store knows no keys): whether the values of a save
    // hold less progress than those of its backup.
    using ProgressBehind = std::function<bool(const Values& save, const Values& backup)>;

    // Opens the save file (creating it when missing) and loads its values. A file that is
    // missing, damaged (PRAGMA integrity_check, a key stored twice, a header of a format
    // the game never writes), unreadable or empty is replaced by its backup (BackupFile());
    // so is a sound file that behind says holds less progress than the backup. A bad file
    // is first moved aside as <file>.corrupt-YYYYMMDD-HHMMSS. With no usable backup the
    // store starts empty. When the file cannot be read or replaced now (a full disk), the
    // store plays on the backup's values and writes them once the file opens: values that
    // came from neither a sound save nor its backup never replace the backup.
    explicit Store(std::filesystem::path file, ProgressBehind behind = {});
    // Saves what is pending: the game flushes on quit, so closing never drops writes.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A store that keeps its values in memory only (for tests of other subsystems).
    static Store InMemory() { return Store(std::filesystem::path(kInMemory)); }

    // The save file inside a data directory.
    static std::filesystem::path FileIn(const std::filesystem::path& dataDir) {
        return dataDir / kFileName;
    }

    // Writes a value; it is durable after the next Save().
    void SetInt(std::string_view key, std::int32_t value);
    // The value under key, or fallback when there is none.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    // Whether a value is stored under key.
    bool HasKey(std::string_view key) const;

    // Commits every pending write durably; cheap when nothing is pending. Returns whether all
    // values are now on disk. After an error the values stay pending and the next Save tries again,
    // except when the error says the file itself is damaged: then the file is moved aside, the
    // backup restored (or a new file made) and every value in memory written into it at once.
    // Inside an open Transaction it waits for that transaction's Commit and returns false.
    bool Save();
    // Saves what is pending, checkpoints the write-ahead log into the file (so that damage
    // to the log cannot undo what came before), then copies the saved values to
    // BackupFile() with SQLite's online backup API (through a temporary file that replaces the old
    // backup whole). Returns whether the save and the copy both worked; a failure is logged once
    // per kind and the next Backup tries again. An in-memory store has no backup (false).
    bool Backup();
    // The same without waiting for the checkpoint and the copy: the save is durable on
    // return, the checkpoint and the copy are made on a thread of its own (for the game's save
    // points, which must not hold up a frame while the disk syncs). Its failure is logged, once per
    // kind as with Backup, at a later call of Save, Backup, BackupInBackground or FinishBackups.
    // Returns whether the save worked and a copy was asked for. Inside a Transaction the copy waits
    // for the outermost Commit (so it holds the transaction's writes) and this returns
    // false; a rollback drops it.
    bool BackupInBackground();
    // Waits for the copies asked for by BackupInBackground and logs their failures;
    // returns whether the last of them worked (true when none was asked for).
    bool FinishBackups();
    // The backup beside the save file: <file>.bak.
    std::filesystem::path BackupFile() const;
    // The value the backup holds under key, read without writing to the backup; nullopt
    // when the backup is missing, fails its integrity check or lacks the key, with the
    // reason in *why when given.
    std::optional<std::int32_t> BackupValue(std::string_view key, std::string* why = nullptr) const;
    // Whether some writes are not yet on disk.
    bool HasPendingWrites() const { return !dirty_.empty(); }
    // The file this store reads and writes.
    const std::filesystem::path& File() const { return file_; }

    // A group of writes that lands all together or not at all: Commit() saves them in
    // one commit; destroying the transaction without Commit() undoes them (in memory and
    // in the file). Transactions nest (ending innermost first); only the outermost Commit
    // saves. A transaction must not outlive its store.
    class Transaction {
    public:
        // Takes over other's writes; other then ends nothing.
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Rolls back unless committed.
        ~Transaction();

        // Keeps the writes. The outermost transaction also saves and returns Save's result;
        // an inner one returns true (its writes now belong to the enclosing transaction).
        bool Commit();
        // Undoes every write made since the transaction began.
        void Rollback();

    private:
        friend class Store;
        explicit Transaction(Store* store) : store_(store) {}
        Store* store_;
    };
    // Begins a transaction; writes until its Commit or Rollback belong to it.
    [[nodiscard]] Transaction BeginTransaction();

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    template <typename V>
    using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;
    using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

    // What a key held when a transaction first wrote it.
    struct UndoEntry {
        std::optional<std::int32_t> value;
        bool wasPending = false;
    };

    void Open();
    void WriteThrough(const std::string& key, std::int32_t value);
    detail::DbResult Replay();
    // Replays what is pending if needed and commits it.
    detail::DbResult WritePending();
    // Replaces a file found damaged when writing; whether a file is open again.
    bool ReplaceDamaged(const detail::DbResult& why);
    void Report(const detail::DbResult& result, std::string_view action);
    // Reports a failed write unless it is damage, which the next Save deals with.
    void ReportWrite(const detail::DbResult& result);
    void ReportBackup(const detail::DbResult& result);
    // Logs the outcome of copies made in the background; whether the last one worked.
    bool ReportBackups(const std::vector<detail::DbResult>& results);
    // Whether the file may be copied to the backup now (opened and checked).
    bool CanBackUp() const;
    void EndTransaction(bool commit);

    std::filesystem::path file_;
    ProgressBehind behind_;
    std::unique_ptr<detail::SaveDb> db_;
    StringMap<std::int32_t> values_;
    // Keys whose value in memory is not yet committed to the file.
    StringSet dirty_;
    // Set when the file is damaged and could not be moved aside: no retries this run.
    bool fileUnusable_ = false;
    // Set when the open database transaction no longer matches the pending writes (a
    // write failed); the next Save rolls it back and writes the pending keys again.
    bool outOfStep_ = false;
    // One undo log per open Transaction, innermost last.
    std::vector<StringMap<UndoEntry>> undo_;
    // Kinds of write error already logged since the last successful save.
    std::set<int> reportedErrors_;
    // Kinds of backup error already logged since the last successful backup.
    std::set<int> reportedBackupErrors_;
    // A background copy asked for inside a transaction, made at its outermost commit.
    bool backupAfterCommit_ = false;
    // Makes the background copies; created with the first one.
    std::unique_ptr<detail::BackupWorker> backupWorker_;
};

} // namespace cw
