#pragma once

// The game's read-only assets, addressed by paths relative to the asset root (assets/).
// Paths that would leave the root are refused, whatever they are made of: absolute
// paths, ".." segments, or symbolic links that resolve outside it. The assets do not change
// while the game runs, so each path's verdict is worked out once and kept: resolving the
// links costs a readlink per path component, and a level load reads the same material
// files again; a JSON asset is read and parsed once too.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace cw {

// A loaded value, or an error message naming the asset.
template <typename T> struct Loaded {
    std::optional<T> value;
    std::string error;

    // Whether loading worked.
    explicit operator bool() const { return value.has_value(); }
    // A failure with its message.
    static Loaded Fail(std::string message) { return {std::nullopt, std::move(message)}; }
};

// Finds the asset root: the --assets directory when given, else the installed folder
// (installedAssets, relative to the executable's folder, e.g. ../share/cubeway), else
// assets/ beside the executable, else assets/ in the source tree. The error lists the
// places tried.
Loaded<std::filesystem::path> FindAssetRoot(const std::optional<std::filesystem::path>& assetsArg,
                                            const std::filesystem::path& executableDir,
                                            const std::filesystem::path& installedAssets,
                                            const std::filesystem::path& sourceDir);

class Resources {
public:
    // Serves assets from below root.
    explicit Resources(std::filesystem::path root);

    // The asset root as given.
    const std::filesystem::path& Root() const { return root_; }

    // The file a relative asset path names, or why the path is refused.
    Loaded<std::filesystem::path> ResolvePath(std::string_view relative) const;
    // Whether an asset (file or folder) exists at the path; false for refused paths.
    bool Exists(std::string_view relative) const;
    // The largest asset file read; the authored JSON files are a few kilobytes.
    static constexpr std::size_t kMaxAssetBytes = std::size_t{1} << 20;

    // The whole content of a text asset: a regular file of at most kMaxAssetBytes (a FIFO
    // or device is refused rather than waited on).
    Loaded<std::string> ReadText(std::string_view relative) const;
    // A JSON asset, parsed; an error names the file (and for a syntax error the line and
    // column).
    Loaded<nlohmann::json> ReadJson(std::string_view relative) const;
    // A JSON text, parsed as ReadJson parses a file's content; file only names the source
    // in the error.
    static Loaded<nlohmann::json> ParseJson(std::string_view text, std::string_view file);

private:
    Loaded<std::filesystem::path> Resolve(std::string_view relative) const;

    std::filesystem::path root_;
    // The root with symbolic links resolved, which resolved asset paths must lie under.
    std::filesystem::path canonicalRoot_;
    // ResolvePath's answer for each relative path asked for so far, and each JSON asset
    // read and parsed so far (every level load reads the worn material series again).
    mutable std::mutex resolvedMutex_;
    mutable std::unordered_map<std::string, Loaded<std::filesystem::path>> resolved_;
    mutable std::mutex parsedMutex_;
    mutable std::unordered_map<std::string, nlohmann::json> parsed_;
};

} // namespace cw
