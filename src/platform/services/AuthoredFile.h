#pragma once

// Reads a whole file that a person authored or named on the command line (an asset, a UI
// script). Only a regular file is opened: a FIFO would block start-up for ever and a
// device such as /dev/zero never ends. The content is bounded, so a runaway file is a
// clear error instead of memory growing until the allocator gives up.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace cw {

// The whole content of file, or what is wrong with it (without the file's name, which the
// caller puts in front): "not a regular file (a FIFO, socket or device)", "larger than N
// bytes", "no such file or not readable", "read error".
struct AuthoredFile {
    std::optional<std::string> content;
    std::string error;

    explicit operator bool() const { return content.has_value(); }
};

// Reads file when it is a regular file of at most limit bytes.
AuthoredFile ReadAuthoredFile(const std::filesystem::path& file, std::size_t limit);

} // namespace cw
