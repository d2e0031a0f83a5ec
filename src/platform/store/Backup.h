#pragma once

// Copies of a save file (engine-internal): the backup beside it and the checks that tell
// whether a copy can stand in for the save.
#include "platform/store/SaveDb.h"

#include <filesystem>
#include <string_view>

namespace cw::detail {

// Suffix that names the backup of a save file (save.db -> save.db.bak).
inline constexpr std::string_view kBackupSuffix = ".bak";
// Suffix of the temporary file a copy is written to before it replaces its target.
inline constexpr std::string_view kCopySuffix = ".tmp";

// The backup file of a save file.
std::filesystem::path BackupFileOf(const std::filesystem::path& file);

// Checkpoints the write-ahead log of the save file into it on a connection of its own
// (passively: it never waits for a writer or reader), so that the log holds at most the
// commits made since and damage to it cannot undo older ones. Called before each copy, so
// on the copying thread: the commit that asked for the copy does not wait for the syncs.
DbResult CheckpointLog(const std::filesystem::path& file);

// Copies the committed content of the database at from to to with SQLite's online backup
// API, atomically: the copy is written to <to>.tmp, synced, renamed over to and the folder
// synced, so to is always either the old file or the whole new copy. The copy uses a
// rollback journal, so it is one self-contained file. The temporary file never remains.
DbResult CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace cw::detail
