#pragma once

// What the fuzz targets share: the input as text, and the checks a loader's result must
// pass. A failed check prints what went wrong and aborts, which libFuzzer (and the corpus
// replay) reports as a crash of that input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// The entry point libFuzzer calls with each input; the corpus replay calls it too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// The input bytes as the text a loader reads from a file.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string_view()
                     : std::string_view(reinterpret_cast<const char*>(data), size);
}

// Aborts with what when the loader's result breaks a promise it makes.
inline void Require(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::fwrite(detail.data(), 1, detail.size(), stderr);
        std::fputc('\n', stderr);
        std::abort();
    }
}

// An error message names the file it is about before anything else.
inline void RequireNamesFile(const std::string& error, std::string_view file) {
    Require(error.size() > file.size() && error.compare(0, file.size(), file) == 0 &&
                error[file.size()] == ':',
            "the error does not start with the file's name", error);
}

} // namespace fuzz
