#pragma once

// Screenshots of the window: the GL back buffer read back after a frame is drawn (and
// before it is shown), its rows turned top-first, written as a PNG.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cw {

// Writes width x height RGB pixels (rows bottom-first, as GL reads them) to a PNG;
// returns an error text naming the file when it cannot.
std::optional<std::string> WriteBottomUpPng(const std::filesystem::path& file, int width,
                                            int height, const std::vector<std::uint8_t>& rgb);

// Reads the current GL read buffer (the back buffer after drawing) at width x height into
// rgb (rows bottom-first); returns an error text when it cannot.
std::optional<std::string> ReadFramebuffer(int width, int height, std::vector<std::uint8_t>& rgb);

// Reads the current GL read buffer (the back buffer after drawing) at width x height
// and writes it to a PNG; returns an error text when it cannot.
std::optional<std::string> CaptureFramebuffer(const std::filesystem::path& file, int width,
                                              int height);

// The file name of a screenshot taken at a local time: screenshot-YYYYMMDD-HHMMSS.png.
std::string ScreenshotFileName(const std::tm& localTime);

// A free path in dir for a screenshot taken now (a -2, -3 ... suffix when several are
// taken within one second).
std::filesystem::path NewScreenshotPath(const std::filesystem::path& dir);

} // namespace cw
