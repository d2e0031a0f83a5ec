/*
 * Picks the asset folder, turns relative asset names into paths below it, and reads text or JSON
 * through those paths. Each read first passes through ResolvePath, which remembers refusals as
 * well as successes; ReadJson keeps a second cache of parsed documents. The two caches have a
 * mutex each, and neither lock is held while the other is taken. Failures travel back as Loaded
 * values with a message, so callers test the result before using its value.
 */
#include "platform/services/Resources.h"

#include "platform/services/AuthoredFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace cw {
namespace {

// With an error_code, a missing or unreadable path counts as no directory instead of throwing.
bool IsDirectory(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Whether path lies at or below root; both must be normalized.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    // Compares whole path elements, not characters, so /data/assets2 is not taken to lie within
    // /data/assets. A path that ends before root does is outside.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        // A trailing separator of root shows up as an empty last element.
        if (r->empty() && std::next(r) == root.end()) {
            return true;
        }
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    return true;
}

} // namespace

Loaded<std::filesystem::path> FindAssetRoot(const std::optional<std::filesystem::path>& assetsArg,
                                            const std::filesystem::path& executableDir,
                                            const std::filesystem::path& installedAssets,
                                            const std::filesystem::path& sourceDir) {
    // An explicit folder that is wrong fails at once; falling back to another candidate would hide
    // the mistake.
    if (assetsArg) {
        if (IsDirectory(*assetsArg)) {
            return {*assetsArg, {}};
        }
        return Loaded<std::filesystem::path>::Fail(
            fmt::format("--assets {}: not a directory", assetsArg->string()));
    }
    // The order is the priority. Normalizing folds the parent steps: /usr/bin with
    // ../share/cubeway becomes /usr/share/cubeway.
    const std::filesystem::path candidates[] = {
        (executableDir / installedAssets).lexically_normal(), executableDir / "assets",
        sourceDir / "assets"};
    std::string tried;
    for (const auto& candidate : candidates) {
        if (IsDirectory(candidate)) {
            return {candidate, {}};
        }
        if (!tried.empty()) {
            tried += ", ";
        }
        tried += candidate.string();
    }
    return Loaded<std::filesystem::path>::Fail(
        fmt::format("no asset folder: none of {} is a directory; pass --assets DIR", tried));
}

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code ec;
    canonicalRoot_ = std::filesystem::weakly_canonical(std::filesystem::absolute(root_, ec), ec);
    if (ec) {
        canonicalRoot_ = root_.lexically_normal();
    }
}

Loaded<std::filesystem::path> Resources::ResolvePath(std::string_view relative) const {
    // The lock is held across Resolve, so a path is worked out once even when threads ask
    // together. Resolve must therefore not call ResolvePath, as this mutex is not recursive.
    const std::lock_guard lock(resolvedMutex_);
    const std::string key(relative);
    if (const auto found = resolved_.find(key); found != resolved_.end()) {
        return found->second;
    }
    return resolved_.emplace(key, Resolve(relative)).first->second;
}

Loaded<std::filesystem::path> Resources::Resolve(std::string_view relative) const {
    const std::filesystem::path rel(relative);
    if (rel.empty()) {
        return Loaded<std::filesystem::path>::Fail("empty asset path");
    }
    if (rel.has_root_path()) {
        return Loaded<std::filesystem::path>::Fail(fmt::format(
            "asset path {} is absolute; asset paths are relative to {}", relative, root_.string()));
    }
    // Normalizing moves any surplus parent steps to the front, so checking the first element is
    // enough: a/../b becomes b and passes, a/../../b becomes ../b and is refused.
    const std::filesystem::path normal = rel.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        return Loaded<std::filesystem::path>::Fail(
            fmt::format("asset path {} leaves the asset folder {}", relative, root_.string()));
    }
    // Symbolic links inside the root may point anywhere; resolve them and check again.
    std::error_code ec;
    // The weak form accepts a tail that does not exist, so a missing asset still resolves and is
    // left for Exists or ReadText to report.
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(canonicalRoot_ / normal, ec);
    if (ec || !IsWithin(resolved, canonicalRoot_)) {
        return Loaded<std::filesystem::path>::Fail(fmt::format(
            "asset path {} resolves outside the asset folder {}", relative, root_.string()));
    }
    // The result is built on the root as given, not on its canonical form, so messages show the
    // path in the caller's spelling.
    return {root_ / normal, {}};
}

bool Resources::Exists(std::string_view relative) const {
    const auto path = ResolvePath(relative);
    std::error_code ec;
    return path && std::filesystem::exists(*path.value, ec);
}

Loaded<std::string> Resources::ReadText(std::string_view relative) const {
    const auto path = ResolvePath(relative);
    if (!path) {
        return Loaded<std::string>::Fail(path.error);
    }
    auto file = ReadAuthoredFile(*path.value, kMaxAssetBytes);
    if (!file) {
        return Loaded<std::string>::Fail(
            fmt::format("cannot read asset {}: {}", path.value->string(), file.error));
    }
    return {std::move(*file.content), {}};
}

Loaded<nlohmann::json> Resources::ReadJson(std::string_view relative) const {
    const std::string key(relative);
    {
        // The lock covers just the lookup, not the reading and parsing below. Two threads may both
        // parse the same new file; emplace then keeps the first entry.
        const std::lock_guard lock(parsedMutex_);
        if (const auto found = parsed_.find(key); found != parsed_.end()) {
            return {found->second, {}};
        }
    }
    // The full path is needed here to name the file in parse errors; ReadText's own ResolvePath
    // call is answered from the cache.
    const auto path = ResolvePath(relative);
    if (!path) {
        return Loaded<nlohmann::json>::Fail(path.error);
    }
    const auto text = ReadText(relative);
    if (!text) {
        return Loaded<nlohmann::json>::Fail(text.error);
    }
    auto parsed = ParseJson(*text.value, path.value->string());
    if (parsed) {
        // Only what parsed is kept: a faulty file is reported again at every read.
        const std::lock_guard lock(parsedMutex_);
        parsed_.emplace(key, *parsed.value);
    }
    return parsed;
}

Loaded<nlohmann::json> Resources::ParseJson(std::string_view text, std::string_view file) {
    try {
        return {nlohmann::json::parse(text), {}};
    } catch (const nlohmann::json::exception& e) {
        // A syntax error's e.what() carries the line and column of the fault; a number too
        // large for a double (out_of_range, not a parse_error) carries the number.
        return Loaded<nlohmann::json>::Fail(fmt::format("{}: invalid JSON: {}", file, e.what()));
    }
}

} // namespace cw
