/*
 * Reads the process's status text and scans it line by line for the resident-size entry, returning
 * an empty optional when the file, the entry or its unit is not as expected.
 */
#include "platform/services/ResidentMemory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace cw {

std::optional<std::int64_t> ParseResidentKilobytes(std::string_view status) {
    constexpr std::string_view kKey = "VmRSS:";
    std::size_t at = 0;
    while (at < status.size()) {
        // The last line may lack a newline: find then gives npos, min clamps it to the text's
        // size, and at moves past the end so the loop stops.
        const std::size_t end = std::min(status.find('\n', at), status.size());
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey)) {
            continue;
        }
        line.remove_prefix(kKey.size());
        const std::size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) {
            return std::nullopt;
        }
        line.remove_prefix(digits);
        std::int64_t value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc{} || value < 0) {
            return std::nullopt;
        }
        // What follows the number must be exactly kB once blanks and a trailing \r are trimmed:
        // "VmRSS:\t  2048 kB" gives 2048, while "2048 MB" or a bare 2048 gives nothing.
        std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
        const std::size_t unitAt = unit.find_first_not_of(" \t");
        unit = unitAt == std::string_view::npos ? std::string_view{} : unit.substr(unitAt);
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) {
            unit.remove_suffix(1);
        }
        if (unit != "kB") {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ResidentKilobytes() {
    std::ifstream file("/proc/self/status");
    if (!file) {
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseResidentKilobytes(text);
}

} // namespace cw
