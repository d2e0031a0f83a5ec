#pragma once

// Where the game keeps its files (save.db, analytics.jsonl, game.log): the first of
// --data-dir DIR, $CUBEWAY_DATA_DIR, $XDG_DATA_HOME/cubeway and ~/.local/share/cubeway.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cw {

// Reads an environment variable; nothing when it is unset.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
EnvReader ProcessEnv();

// The data directory, or an error message naming the path and what is wrong.
struct DataDirResult {
    std::optional<std::filesystem::path> dir;
    std::string error;
};

// The data directory the settings point at, without touching the disk. Empty variables
// count as unset and a relative XDG_DATA_HOME is ignored (as the XDG rules say).
DataDirResult ChooseDataDir(const std::optional<std::filesystem::path>& commandLine,
                            const EnvReader& env);

// A new, empty data folder of its own under the system's temporary folder, removed with
// everything in it when the value goes: for tools that must not touch a player's save.
class ScratchDataDir {
public:
    // Makes the folder; nothing (with error set) when it cannot.
    static std::optional<ScratchDataDir> Make(std::string& error);
    ScratchDataDir(ScratchDataDir&& other) noexcept : path_(std::move(other.path_)) {
        other.path_.clear();
    }
    ScratchDataDir& operator=(ScratchDataDir&&) = delete;
    ScratchDataDir(const ScratchDataDir&) = delete;
    ~ScratchDataDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    explicit ScratchDataDir(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// Chooses the data directory and creates it when missing.
DataDirResult PrepareDataDir(const std::optional<std::filesystem::path>& commandLine,
                             const EnvReader& env = ProcessEnv());

} // namespace cw
