// Start-up of the save: a save file that cannot be used is moved aside and the backup
// beside it restored, so a player loses at most what came after the last backup.
#include "platform/services/Log.h"
#include "platform/store/Backup.h"
#include "platform/store/MoveAside.h"
#include "platform/store/SaveDb.h"
#include "platform/store/Store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <system_error>

namespace cw::detail {
namespace {

const Logger& Log() {
    return GetLogger("store");
}

// Kinds of failure to restore, kept apart from the store's write errors.
constexpr int kRestoreKind = 0x10000;

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The backup as it was found: sound (with its rows), damaged, or missing.
struct BackupState {
    std::filesystem::path file;
    bool present = false;
    DbResult problem;
    std::vector<SaveRow> rows;
    bool Usable() const { return present && problem.Ok(); }
};

BackupState InspectBackup(const std::filesystem::path& file) {
    BackupState state;
    state.file = BackupFileOf(file);
    state.present = Exists(state.file);
    if (state.present) {
        state.problem = CheckCopy(state.file, state.rows);
    }
    return state;
}

// What became of a damaged backup, as part of a log line.
std::string SetBackupAside(const BackupState& backup) {
    std::string error;
    if (const auto moved = MoveAside(backup.file, error)) {
        return fmt::format("its backup {} is damaged too ({}) and was moved to {}",
                           backup.file.string(), backup.problem.message, moved->string());
    }
    return fmt::format("its backup {} is damaged too ({}) and could not be moved aside: {}",
                       backup.file.string(), backup.problem.message, error);
}

// Without a usable backup the store starts empty; says what became of the backup.
std::string NoBackup(const BackupState& backup) {
    if (!backup.present) {
        return fmt::format("there is no backup at {}", backup.file.string());
    }
    return SetBackupAside(backup);
}

// Copies the backup over the save file; the outcome goes into told, as part of a log line.
// Returns whether the backup is in place.
bool Restore(const std::filesystem::path& file, const BackupState& backup, std::string& told,
             std::set<int>& reported, bool& quiet) {
    const DbResult copied = CopyDatabase(backup.file, file);
    if (copied.Ok()) {
        told = fmt::format("restored the backup {}", backup.file.string());
        return true;
    }
    told = fmt::format("could not restore the backup {} ({}); playing on its values until "
                       "the save can be written",
                       backup.file.string(), copied.message);
    // A folder that stays read-only fails the same way at every save point.
    quiet = !reported.insert(kRestoreKind | (copied.code & 0xff)).second;
    return false;
}

// The backup's values stand in for a save that cannot be read or replaced now, so that
// what the game plays on (and later writes) is never behind the backup. They are marked
// restored: the store writes them into the file once it opens.
void PlayOnBackup(OpenedSave& opened, const BackupState& backup) {
    opened.rows.clear();
    for (const SaveRow& row : backup.rows) {
        opened.rows.push_back({row.key, row.value, true});
    }
}

// What became of the backup when the save file was gone or moved aside.
struct Restoration {
    // What happened, as part of a log line.
    std::string told;
    // Set when the same failure to restore was logged before.
    bool quiet = false;
    // Whether the backup was copied into the save file's place.
    bool inPlace = false;
};

// With the save file out of the way: copies a usable backup into its place, or, without
// one, says what became of the backup and that the store starts empty.
Restoration RestoreOrStartEmpty(const std::filesystem::path& file, const BackupState& backup,
                                std::set<int>& reported) {
    Restoration restoration;
    if (backup.Usable()) {
        restoration.inPlace = Restore(file, backup, restoration.told, reported, restoration.quiet);
    } else {
        restoration.told = NoBackup(backup) + "; starting with an empty store";
    }
    return restoration;
}

// Opens the save file after RestoreOrStartEmpty: the restored copy, or a new file that
// plays on the backup's values when the backup could not be copied.
OpenedSave OpenRestored(const std::filesystem::path& file, const BackupState& backup,
                        const Restoration& restoration) {
    OpenedSave opened = std::move(TryOpenSaveFile(file, false).opened);
    if (backup.Usable() && !restoration.inPlace) {
        PlayOnBackup(opened, backup);
    }
    return opened;
}

// Values the file held in a form the store cannot use are taken from a sound backup.
void FillFromBackup(const std::filesystem::path& file, OpenedSave& opened,
                    const BackupState& backup) {
    if (!backup.Usable()) {
        return;
    }
    for (const std::string& key : opened.skippedKeys) {
        const auto it = std::find_if(backup.rows.begin(), backup.rows.end(),
                                     [&key](const SaveRow& row) { return row.key == key; });
        if (it == backup.rows.end()) {
            continue;
        }
        Log().Warning("{}: using the value {} of key '{}' from the backup {}", file.string(),
                      it->value, key, backup.file.string());
        opened.rows.push_back({key, it->value, true});
    }
}

// Moves a save file that cannot be kept aside and puts its backup (or a new file) in its
// place, with one error line: "save file F <what> (<why>); moved it to M; <what became of
// the backup><then>". The rows are the restored backup's. Without a way to move the file,
// the store plays on the backup's values and leaves the file alone: a damaged file is given
// up for this run (damaged is set, with an error), a file that could not be read is tried
// again at the next save point (it may be out of reach only for now).
OpenedSave Replace(const std::filesystem::path& file, const BackupState& backup,
                   std::string_view what, const DbResult& why, std::string_view then,
                   std::set<int>& reported, bool unreadable = false) {
    std::string moveError;
    const auto moved = MoveAside(file, moveError);
    if (!moved) {
        OpenedSave kept;
        if (unreadable) {
            kept.error = why;
        } else {
            Log().Error("save file {} {} ({}) and could not be moved aside: {}", file.string(),
                        what, why.message, moveError);
            kept.damaged = true;
        }
        if (backup.Usable()) {
            PlayOnBackup(kept, backup);
        }
        return kept;
    }
    const Restoration restoration = RestoreOrStartEmpty(file, backup, reported);
    Log().Error("save file {} {} ({}); moved it to {}; {}{}", file.string(), what, why.message,
                moved->string(), restoration.told, then);
    return OpenRestored(file, backup, restoration);
}

// Whether the rows of a sound save hold less progress than a sound backup.
bool Behind(const RowsBehind& behind, const std::vector<SaveRow>& rows, const BackupState& backup) {
    return behind && backup.Usable() && behind(rows, backup.rows);
}

// Kinds of "playing on the backup" messages already logged (a full disk retries the open
// at every save point).
constexpr int kPlayOnBackupKind = 0x20000;

// A save file that is not there: the first run, or one lost; the backup comes back in
// its place when there is one.
OpenedSave OpenMissing(const std::filesystem::path& file, std::set<int>& reported) {
    BackupState backup = InspectBackup(file);
    if (!backup.present) {
        // The first run, or a player without a backup yet.
        OpenAttempt fresh = TryOpenSaveFile(file, false);
        if (fresh.opened.db) {
            Log().Info("no save file at {} and no backup; starting a new save", file.string());
        }
        return std::move(fresh.opened);
    }
    // A write-ahead log without its database would be replayed into the restored one.
    std::string error;
    if (Exists(file.string() + "-wal") || Exists(file.string() + "-shm")) {
        MoveAside(file, error);
    }
    const Restoration restoration = RestoreOrStartEmpty(file, backup, reported);
    if (!restoration.quiet) {
        Log().Error("save file {} is missing; {}", file.string(), restoration.told);
    }
    OpenedSave opened = OpenRestored(file, backup, restoration);
    if (restoration.inPlace) {
        FillFromBackup(file, opened, backup);
    }
    return opened;
}

// Out of writing reach for now (a read-only folder or file, a full disk, a lock):
// what the file holds is read without writing, so the player keeps their progress,
// and opening for writing is tried again at the next save.
OpenedSave OpenOutOfReach(const std::filesystem::path& file, OpenedSave opened,
                          const BackupState& backup, std::set<int>& reported,
                          const RowsBehind& behind) {
    const DbResult read = ReadWithoutWriting(file, opened.rows);
    const bool useBackup = backup.Usable() && (!read.Ok() || Behind(behind, opened.rows, backup));
    if (!read.Ok()) {
        opened.rows.clear();
    }
    if (useBackup) {
        if (reported.insert(kPlayOnBackupKind | (opened.error.code & 0xff)).second) {
            Log().Error("save file {} cannot be opened ({}) and {}; playing on the values "
                        "of its backup {} until the save can be written",
                        file.string(), opened.error.message,
                        read.Ok() ? "holds less progress than its backup"
                                  : "cannot be read (" + read.message + ")",
                        backup.file.string());
        }
        PlayOnBackup(opened, backup);
    }
    return opened;
}

// A save file that cannot be read or holds nothing, with no usable backup: kept as it
// is (an unreadable file may be readable later), an empty one opened as a fresh store.
OpenedSave KeepWithoutBackup(const std::filesystem::path& file, OpenedSave opened, bool empty,
                             const BackupState& backup) {
    if (empty) {
        // A damaged backup is worth an error; an empty save alone only a warning.
        const std::string told = NoBackup(backup);
        if (backup.present) {
            Log().Error("save file {} holds nothing ({}) and {}; starting with an empty store",
                        file.string(), opened.error.message, told);
        } else {
            Log().Warning("save file {} holds nothing ({}) and {}; starting with an empty "
                          "store",
                          file.string(), opened.error.message, told);
        }
        return std::move(TryOpenSaveFile(file, false).opened);
    }
    return opened;
}

} // namespace

OpenedSave OpenSaveFile(const std::filesystem::path& file, std::set<int>& reported,
                        const RowsBehind& behind) {
    if (file == std::filesystem::path(Store::kInMemory)) {
        return std::move(TryOpenSaveFile(file, false).opened);
    }
    if (!Exists(file)) {
        return OpenMissing(file, reported);
    }

    const BackupState backup = InspectBackup(file);
    // A save behind its backup lost commits (a damaged write-ahead log drops every frame
    // from the damaged one on): the backup holds more of the player's progress. The save
    // is refused before anything in it changes, so the file moved aside is the player's.
    OpenAttempt first = TryOpenSaveFile(file, true, [&](const std::vector<SaveRow>& rows) {
        return !Behind(behind, rows, backup);
    });
    if (first.refused) {
        return Replace(file, backup,
                       fmt::format("holds less progress than its backup {}", backup.file.string()),
                       {SQLITE_CORRUPT, "commits were lost"}, "", reported);
    }
    if (first.opened.db) {
        FillFromBackup(file, first.opened, backup);
        return std::move(first.opened);
    }
    if (!first.damaged && !first.empty && !first.unreadable) {
        return OpenOutOfReach(file, std::move(first.opened), backup, reported, behind);
    }
    // Without a backup there is nothing better than what is there: an unreadable file may
    // be readable later and an empty one is a fresh store already.
    if (!backup.Usable() && (first.unreadable || first.empty)) {
        return KeepWithoutBackup(file, std::move(first.opened), first.empty, backup);
    }
    // Close the file before moving it.
    first.opened.db.reset();
    const char* what = first.empty        ? "holds nothing"
                       : first.unreadable ? "cannot be read"
                                          : "is damaged";
    return Replace(file, backup, what, first.opened.error, "", reported, first.unreadable);
}

OpenedSave ReplaceDamagedSave(const std::filesystem::path& file, const DbResult& why,
                              std::set<int>& reported) {
    return Replace(file, InspectBackup(file), "is damaged, found when writing", why,
                   "; writing the values in memory into it", reported);
}

} // namespace cw::detail
