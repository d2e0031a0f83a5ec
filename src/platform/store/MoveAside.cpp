/*
 * Renames a damaged SQLite file and its companions to one unused name stamped with the time. The
 * name is settled before anything moves, so the parts still match afterwards. The first rename
 * that fails ends the work, and parts already moved stay under the new name.
 */
#include "platform/store/MoveAside.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <ctime>
#include <system_error>

namespace cw::detail {
namespace {

// Resolves only to the second, so two calls within one second give the same text; MoveAside adds a
// number then.
std::string TimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return text.data();
}

// symlink_status does not follow links, so a dangling link counts as taken too. The companions are
// checked because a log moved on its own leaves a name with no main file.
bool Taken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) ||
           std::filesystem::exists(std::filesystem::symlink_status(path + "-wal", ec)) ||
           std::filesystem::exists(std::filesystem::symlink_status(path + "-shm", ec));
}

} // namespace

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string& error) {
    const std::string base = file.string() + ".corrupt-" + TimeStamp();
    std::string target = base;
    // rename() replaces an existing target, and an earlier damaged copy must survive.
    for (int n = 2; Taken(target); ++n) {
        target = fmt::format("{}-{}", base, n);
    }
    std::error_code ec;
    // A write-ahead log left without its database is moved on its own.
    const bool hasFile = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    // Looking up a missing file can set ec, which the check below would take for a failed rename.
    ec.clear();
    if (hasFile) {
        std::filesystem::rename(file, target, ec);
    }
    if (ec) {
        error = fmt::format("cannot rename {} to {}: {}", file.string(), target, ec.message());
        return std::nullopt;
    }
    // A stale write-ahead log left beside a fresh file would be replayed into it.
    for (const char* companion : {"-wal", "-shm"}) {
        const std::filesystem::path from = file.string() + companion;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) {
            continue;
        }
        std::filesystem::rename(from, target + companion, ec);
        if (ec) {
            error = fmt::format("cannot rename {} to {}{}: {}", from.string(), target, companion,
                                ec.message());
            return std::nullopt;
        }
    }
    return std::filesystem::path(target);
}

} // namespace cw::detail
