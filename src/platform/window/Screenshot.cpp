/*
 * Turns the GL read buffer into PNG files and picks names for them. CaptureFramebuffer joins the
 * two halves: ReadFramebuffer fills a tightly packed RGB buffer and WriteBottomUpPng encodes it,
 * flipping the rows. Failures come back as text, and an empty optional means success. Reading
 * needs a current GL context, while writing and naming use no GL.
 */
#include "platform/window/Screenshot.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

// Static, so that another part of the program compiling the writer cannot clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <chrono>
#include <cstring>

namespace cw {

std::optional<std::string> WriteBottomUpPng(const std::filesystem::path& file, int width,
                                            int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0) {
        return fmt::format("cannot write screenshot {}: the frame is {}x{} pixels", file.string(),
                           width, height);
    }
    // Widened before multiplying so that the byte count is not computed in int. A 540x960 frame
    // has rows of 1620 bytes and needs 1,555,200 bytes in all; a larger buffer passes and its tail
    // is ignored.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    if (rgb.size() < row * static_cast<std::size_t>(height)) {
        return fmt::format("cannot write screenshot {}: {} bytes of pixels for {}x{}",
                           file.string(), rgb.size(), width, height);
    }
    // PNG rows go top first; GL's go bottom first.
    stbi_flip_vertically_on_write(1);
    const int written =
        stbi_write_png(file.string().c_str(), width, height, 3, rgb.data(), static_cast<int>(row));
    // The flip is a global setting of the writer, so it is put back for the next image written
    // through it.
    stbi_flip_vertically_on_write(0);
    // The writer reports only zero on failure, so the folder is checked afterwards to give the
    // likeliest cause. A bare file name has no parent path and is looked up in the current
    // directory.
    if (written == 0) {
        std::error_code ec;
        const auto parent =
            file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        const bool dirMissing = !std::filesystem::is_directory(parent, ec);
        return fmt::format("cannot write screenshot {}{}", file.string(),
                           dirMissing ? ": its folder does not exist" : "");
    }
    return std::nullopt;
}

std::optional<std::string> ReadFramebuffer(int width, int height, std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0) {
        return fmt::format("the frame is {}x{} pixels", width, height);
    }
    rgb.resize(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
    // GL pads rows to 4 bytes by default. At a width of 541 a row is 1623 bytes and would be
    // padded to 1624, running past the buffer sized above and skewing the picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return fmt::format("reading the frame failed (GL error 0x{:x})", error);
    }
    return std::nullopt;
}

std::optional<std::string> CaptureFramebuffer(const std::filesystem::path& file, int width,
                                              int height) {
    if (width <= 0 || height <= 0) {
        // An empty frame is passed on without touching GL: the size check there comes before the
        // pixel check, so the missing pixels do not matter and the error text stays the same.
        return WriteBottomUpPng(file, width, height, {});
    }
    std::vector<std::uint8_t> rgb;
    if (auto failed = ReadFramebuffer(width, height, rgb)) {
        return fmt::format("cannot write screenshot {}: {}", file.string(), *failed);
    }
    return WriteBottomUpPng(file, width, height, rgb);
}

std::string ScreenshotFileName(const std::tm& localTime) {
    // std::tm counts years from 1900 and months from 0, so tm_year 130 with tm_mon 4 gives 203005.
    // The zero padding makes names sort by time.
    return fmt::format("screenshot-{:04}{:02}{:02}-{:02}{:02}{:02}.png", localTime.tm_year + 1900,
                       localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                       localTime.tm_sec);
}

std::filesystem::path NewScreenshotPath(const std::filesystem::path& dir) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = ScreenshotFileName(local);
    std::filesystem::path path = dir / name;
    std::error_code ec;
    // Drops the 4 characters of ".png" so that the number goes before the extension.
    const std::string stem = name.substr(0, name.size() - 4);
    // The first name has no number, so a second picture in the same second gets -2. With the error
    // code, a failed check returns false and ends the loop instead of throwing.
    for (int n = 2; std::filesystem::exists(path, ec); ++n) {
        path = dir / fmt::format("{}-{}.png", stem, n);
    }
    return path;
}

} // namespace cw
