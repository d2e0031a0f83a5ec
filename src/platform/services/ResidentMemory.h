#pragma once

// The process's resident set size, as the kernel reports it in /proc/self/status, so that
// a long run can show whether its memory grows from level to level.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cw {

// The VmRSS line of a /proc/<pid>/status text, in kilobytes; nothing when the text has no
// such line or its value is not a number of kB.
std::optional<std::int64_t> ParseResidentKilobytes(std::string_view status);

// This process's resident set size in kilobytes; nothing where /proc/self/status cannot
// be read (not Linux).
std::optional<std::int64_t> ResidentKilobytes();

} // namespace cw
