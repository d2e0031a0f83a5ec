#pragma once

// Helpers for tests that build and inspect save files on disk.
#include "platform/store/ScratchDir.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace cw::test {

// Runs SQL on a file with the sqlite3 command, the way a developer reads a save, and
// returns what it prints ("a|b" lines).
inline std::string Sqlite(const std::filesystem::path& db, std::string_view sql) {
    const std::filesystem::path script = db.parent_path() / "query.sql";
    WriteFile(script, sql);
    const std::string command =
        "sqlite3 -batch '" + db.string() + "' < '" + script.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            out.append(buffer.data(), n);
        }
        ::pclose(pipe);
    }
    std::filesystem::remove(script);
    return out;
}

// The files a damaged file named name was moved to (name.corrupt-YYYYMMDD-HHMMSS).
inline std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& dir,
                                                     const std::string& name = "save.db") {
    const std::regex pattern(std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") +
                             R"(\.corrupt-\d{8}-\d{6})");
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), pattern)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// n bytes of noise, the same every time.
inline std::string RandomBytes(std::size_t n) {
    std::mt19937 bits(42);
    std::string bytes(n, '\0');
    for (auto& b : bytes) {
        b = static_cast<char>(bits() & 0xff);
    }
    return bytes;
}

} // namespace cw::test
