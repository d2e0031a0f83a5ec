/*
 * Picks one data folder path from the command line and the environment, and creates the folder on
 * request. ChooseDataDir stops at the first usable candidate, and PrepareDataDir does the disk
 * work on its result. A failure comes back as an empty dir with a message. ScratchDataDir stands
 * apart: it owns a uniquely named temporary folder and deletes it on destruction.
 */
#include "platform/store/DataDir.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace cw {
namespace {

std::optional<std::string> NonEmpty(const EnvReader& env, const char* name) {
    auto value = env(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

// An absolute path keeps naming the same folder if the working directory changes later; when it
// cannot be worked out, path is used as given.
std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute;
}

} // namespace

EnvReader ProcessEnv() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // Copied at once, since a later change to the environment can invalidate the memory getenv
        // points to.
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
}

DataDirResult ChooseDataDir(const std::optional<std::filesystem::path>& commandLine,
                            const EnvReader& env) {
    if (commandLine && !commandLine->empty()) {
        return {Absolute(*commandLine), {}};
    }
    if (auto dir = NonEmpty(env, "CUBEWAY_DATA_DIR")) {
        return {Absolute(*dir), {}};
    }
    // A relative value falls through to HOME: XDG_DATA_HOME=data with HOME=/home/p gives
    // /home/p/.local/share/cubeway.
    if (auto xdg = NonEmpty(env, "XDG_DATA_HOME");
        xdg && std::filesystem::path(*xdg).is_absolute()) {
        return {std::filesystem::path(*xdg) / "cubeway", {}};
    }
    if (auto home = NonEmpty(env, "HOME")) {
        return {std::filesystem::path(*home) / ".local" / "share" / "cubeway", {}};
    }
    return {std::nullopt, "no data directory: HOME is not set; pass --data-dir DIR or set "
                          "CUBEWAY_DATA_DIR"};
}

DataDirResult PrepareDataDir(const std::optional<std::filesystem::path>& commandLine,
                             const EnvReader& env) {
    DataDirResult chosen = ChooseDataDir(commandLine, env);
    if (!chosen.dir) {
        return chosen;
    }
    const std::filesystem::path& dir = *chosen.dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return {std::nullopt,
                fmt::format("cannot create data directory {}: {}", dir.string(), ec.message())};
    }
    // create_directories reports no error when the path exists as something else.
    if (!std::filesystem::is_directory(dir, ec)) {
        return {std::nullopt,
                fmt::format("data directory {} exists but is not a directory", dir.string())};
    }
    return chosen;
}

} // namespace cw

namespace cw {

std::optional<ScratchDataDir> ScratchDataDir::Make(std::string& error) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "no temporary folder for a scratch data folder: " + ec.message();
        return std::nullopt;
    }
    // mkdtemp replaces the six X characters in place, so this must be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (base / "cubeway-scratch-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = fmt::format("cannot make a scratch data folder in {}: {}", base.string(),
                            std::generic_category().message(errno));
        return std::nullopt;
    }
    return ScratchDataDir(std::filesystem::path(pattern));
}

ScratchDataDir::~ScratchDataDir() {
    // The move constructor empties the source's path, so only the value that still owns the folder
    // removes it.
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

} // namespace cw
