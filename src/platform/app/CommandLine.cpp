#include "platform/app/CommandLine.h"

#include "platform/Version.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <sstream>
#include <string_view>

namespace cw {

std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    constexpr int kLargest = 16384;
    auto number = [](std::string_view part) -> std::optional<int> {
        int value = 0;
        const char* end = part.data() + part.size();
        const auto [stop, error] = std::from_chars(part.data(), end, value);
        if (part.empty() || error != std::errc() || stop != end || value < 1 || value > kLargest) {
            return std::nullopt;
        }
        return value;
    };
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view all(text);
    const auto width = number(all.substr(0, x));
    const auto height = number(all.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return std::pair<int, int>(*width, *height);
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CLI::App cli{"Cubeway: push a stack of numbered cubes, merge them and climb the ladder."};
    cli.set_version_flag("--version", std::string("cubeway ") + kVersion);

    AppOptions opts;
    std::int64_t frames = -1;
    std::string dataDir;
    std::string assetsDir;
    std::uint64_t seed = 0;
    bool noAnalytics = false;

    cli.add_flag("--headless", opts.headless, "Run without a window or audio device");
    cli.add_flag("--fast", opts.fast, "Advance time in fixed steps as fast as possible");
    auto* framesOpt =
        cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::PositiveNumber);
    auto* dataOpt = cli.add_option("--data-dir", dataDir,
                                   "Folder for the save, log and analytics (created if missing)");
    auto* assetsOpt = cli.add_option("--assets", assetsDir, "Folder of the game's assets")
                          ->check(CLI::ExistingDirectory);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random generator")
                        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--no-analytics", noAnalytics, "Write no analytics events");
    auto* autoplayOpt = cli.add_flag("--autoplay", opts.autoplay, "Let the computer player play");
    cli.add_flag("--no-steer", opts.noSteer,
                 "With --autoplay: the computer player taps and claims but never steers")
        ->needs(autoplayOpt);
    std::int32_t levels = 0;
    auto* levelsOpt =
        cli.add_option("--levels", levels, "With --autoplay: play N levels, then quit")
            ->check(CLI::PositiveNumber);
    std::string script;
    auto* scriptOpt =
        cli.add_option("--script", script, "Play a UI automation script")->check(CLI::ExistingFile);

    std::string window;
    auto* windowOpt =
        cli.add_option("--window", window, "Size of the window in points, WIDTHxHEIGHT (540x960)")
            ->check(
                [](const std::string& text) -> std::string {
                    return ParseWindowSize(text)
                               ? std::string()
                               : "expected WIDTHxHEIGHT, e.g. 540x960, got \"" + text + "\"";
                },
                "WIDTHxHEIGHT");
    cli.add_flag("--fullscreen", opts.fullscreen, "Start in desktop fullscreen");
    std::int64_t benchFrames = 0;
    auto* benchOpt =
        cli.add_option("--bench-frames", benchFrames,
                       "Autoplay N unpaced frames in the window, then print frame timings")
            ->check(CLI::PositiveNumber)
            ->excludes(framesOpt)
            ->excludes("--headless");

    // CLI11 wants argv-style input with the program name first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) {
        reversed.pop_back();
    }

    ParsedCommandLine result;
    try {
        cli.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int code = cli.exit(e, out, err);
        result.output = out.str() + err.str();
        // --help and --version end with success; every other parse error is a usage error.
        result.exitCode = code == 0 ? 0 : 2;
        return result;
    }
    if (*framesOpt) {
        opts.frames = frames;
    }
    if (*dataOpt) {
        opts.dataDir = std::filesystem::path(dataDir);
    }
    if (*assetsOpt) {
        opts.assetsDir = std::filesystem::path(assetsDir);
    }
    if (*seedOpt) {
        opts.seed = seed;
    }
    if (*levelsOpt) {
        opts.levels = levels;
    }
    if (*scriptOpt) {
        opts.script = std::filesystem::path(script);
    }
    if (*windowOpt) {
        const auto size = ParseWindowSize(window);
        opts.windowWidth = size->first;
        opts.windowHeight = size->second;
    }
    if (*benchOpt) {
        // The benchmark measures real play: the computer player plays for as many levels
        // as the frames take.
        opts.benchFrames = benchFrames;
        opts.frames = benchFrames;
        opts.autoplay = true;
    }
    opts.analytics = !noAnalytics;
    result.options = opts;
    return result;
}

} // namespace cw
