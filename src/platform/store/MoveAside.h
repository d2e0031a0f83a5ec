#pragma once

// Moving a damaged save file out of the way without ever deleting it (engine-internal).
#include <filesystem>
#include <optional>
#include <string>

namespace cw::detail {

// Renames file to <file>.corrupt-YYYYMMDD-HHMMSS (local time; "-2", "-3"... appended when
// taken) and its SQLite companions <file>-wal and <file>-shm to the same name plus
// "-wal"/"-shm", so the moved copy still opens with the sqlite3 command. When file is
// missing only its companions move. Returns the new path, or nothing with the reason in
// error.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string& error);

} // namespace cw::detail
