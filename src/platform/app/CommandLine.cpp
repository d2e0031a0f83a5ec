#include "platform/app/CommandLine.h"

#include "platform/Version.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <sstream>
#include <string_view>

namespace cw {
namespace {

// Reads a whole number option within [least, most]. The message names the option and
// its real range; a value beyond the type is refused, never cut to its largest value.
template <typename T>
std::optional<std::string> ReadWholeNumber(const char* option, const std::string& text, T least,
                                           T most, T& out) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() <= first || text.find_first_not_of("0123456789", first) != std::string::npos) {
        return fmt::format("{} must be a whole number from {} to {}, found \"{}\"", option, least,
                           most, text);
    }
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Digits that do not fit the type (or a minus sign for an unsigned one) lie beyond one
    // end of the range: the sign tells which.
    const bool fits = error == std::errc() && stop == end;
    if (fits ? value < least : negative) {
        return fmt::format("{} must be at least {}, found {}", option, least, text);
    }
    if (!fits || value > most) {
        return fmt::format("{} must be at most {}, found {}", option, most, text);
    }
    out = value;
    return std::nullopt;
}

// Sides of an icon, in pixels: launchers ask for 16 to 512 (1024 for the largest stores).
constexpr std::int32_t kLeastIcon = 16;
constexpr std::int32_t kLargestIcon = 1024;

} // namespace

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
    CLI::App cli{"Cubeway: push a stack of numbered cubes, merge them and climb the ladder.",
                 "cubeway"};
    cli.set_version_flag("--version", std::string("cubeway ") + kVersion);

    // Numbers are taken as text and read below, so that every message names the option's
    // own range and a value too large for its type is refused instead of cut.
    AppOptions opts;
    std::string frames;
    std::string dataDir;
    std::string assetsDir;
    std::string seed;
    bool noAnalytics = false;

    cli.add_flag("--headless", opts.headless, "Run without a window or audio device");
    cli.add_flag("--fast", opts.fast, "Advance time in fixed steps as fast as possible");
    auto* framesOpt =
        cli.add_option("--frames", frames, "Stop after N frames (N at least 1)")->type_name("N");
    auto* dataOpt = cli.add_option("--data-dir", dataDir,
                                   "Folder for the save, log and analytics (created if missing)")
                        ->type_name("DIR");
    auto* assetsOpt = cli.add_option("--assets", assetsDir, "Folder of the game's assets")
                          ->check(CLI::ExistingDirectory);
    auto* seedOpt =
        cli.add_option("--seed", seed,
                       "Seed of the game's random generator (0 to 18446744073709551615)")
            ->type_name("N");
    cli.add_flag("--no-analytics", noAnalytics, "Write no analytics events");
    auto* autoplayOpt = cli.add_flag("--autoplay", opts.autoplay, "Let the computer player play");
    cli.add_flag("--no-steer", opts.noSteer,
                 "With --autoplay: the computer player taps and claims but never steers")
        ->needs(autoplayOpt);
    std::string levels;
    auto* levelsOpt = cli.add_option("--levels", levels,
                                     "With --autoplay: play N levels (N at least 1), then quit")
                          ->type_name("N");
    std::string endDegree;
    auto* endDegreeOpt = cli.add_option("--end-degree", endDegree,
                                        "Test tool: every level ends at success degree K (1 to 11)")
                             ->type_name("K");
    std::string script;
    auto* scriptOpt =
        cli.add_option("--script", script, "Play a UI automation script")->check(CLI::ExistingFile);

    std::string window;
    auto* windowOpt =
        cli.add_option("--window", window, "Size of the window in points, WIDTHxHEIGHT (540x960)")
            ->check(
                [](const std::string& text) -> std::string {
                    return ParseWindowSize(text) ? std::string()
                                                 : "expected WIDTHxHEIGHT, each 1 to 16384, "
                                                   "e.g. 540x960, got \"" +
                                                       text + "\"";
                },
                "WIDTHxHEIGHT");
    cli.add_flag("--fullscreen", opts.fullscreen, "Start in desktop fullscreen");
    std::string benchFrames;
    auto* benchOpt =
        cli.add_option("--bench-frames", benchFrames,
                       "Autoplay N unpaced frames in the window, then print frame timings")
            ->type_name("N")
            ->excludes(framesOpt)
            ->excludes("--headless");
    std::string outFile;
    auto* outOpt = cli.add_option("--out", outFile, "Write the last frame drawn to FILE (a PNG)")
                       ->type_name("FILE")
                       ->excludes("--headless");
    std::string renderIcon;
    auto* iconOpt =
        cli.add_option("--render-icon", renderIcon,
                       "Draw the game's icon, SIZE x SIZE pixels, into --out and quit")
            ->type_name("SIZE")
            ->needs(outOpt)
            ->excludes("--headless", windowOpt, "--fullscreen", scriptOpt, autoplayOpt, benchOpt);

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

    constexpr auto kLongest = std::numeric_limits<std::int64_t>::max();
    std::optional<std::string> fault;
    const auto check = [&fault](std::optional<std::string> problem) {
        if (!fault) {
            fault = std::move(problem);
        }
    };
    if (*framesOpt) {
        std::int64_t n = 0;
        check(ReadWholeNumber<std::int64_t>("--frames", frames, 1, kLongest, n));
        opts.frames = n;
    }
    if (*dataOpt && dataDir.empty()) {
        // An empty folder name would quietly fall back to the default folder: another save.
        check("--data-dir must name a folder, found an empty path");
    }
    if (*seedOpt) {
        std::uint64_t n = 0;
        check(ReadWholeNumber<std::uint64_t>("--seed", seed, 0,
                                             std::numeric_limits<std::uint64_t>::max(), n));
        opts.seed = n;
    }
    if (*levelsOpt) {
        std::int32_t n = 0;
        check(ReadWholeNumber<std::int32_t>("--levels", levels, 1,
                                            std::numeric_limits<std::int32_t>::max(), n));
        if (!*autoplayOpt) {
            check("--levels needs --autoplay: the computer player plays the levels");
        }
        opts.levels = n;
    }
    if (*endDegreeOpt) {
        std::int32_t n = 0;
        check(ReadWholeNumber<std::int32_t>("--end-degree", endDegree, 1, 11, n));
        opts.endDegree = n;
    }
    std::int64_t benchCount = 0;
    if (*benchOpt) {
        check(
            ReadWholeNumber<std::int64_t>("--bench-frames", benchFrames, 1, kLongest, benchCount));
    }
    if (*outOpt) {
        // Checked now, so that a run never ends with its picture unwritable.
        const std::filesystem::path file(outFile);
        const std::filesystem::path folder =
            file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        std::error_code ec;
        if (outFile.empty() || std::filesystem::is_directory(file, ec)) {
            check("--out must name a file, found \"" + outFile + "\"");
        } else if (!std::filesystem::is_directory(folder, ec)) {
            check("--out: the folder " + folder.string() + " does not exist");
        }
    }
    std::int32_t iconSize = 0;
    if (*iconOpt) {
        check(ReadWholeNumber<std::int32_t>("--render-icon", renderIcon, kLeastIcon, kLargestIcon,
                                            iconSize));
    }
    if (fault) {
        result.exitCode = 2;
        result.output = *fault + "\nRun with --help for more information.\n";
        return result;
    }

    if (*dataOpt) {
        opts.dataDir = std::filesystem::path(dataDir);
    }
    if (*assetsOpt) {
        opts.assetsDir = std::filesystem::path(assetsDir);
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
        opts.benchFrames = benchCount;
        opts.frames = benchCount;
        opts.autoplay = true;
    }
    if (*outOpt) {
        opts.out = std::filesystem::path(outFile);
    }
    if (*iconOpt) {
        // The icon is a square window's frame, drawn in fixed steps.
        opts.renderIcon = iconSize;
        opts.windowWidth = iconSize;
        opts.windowHeight = iconSize;
        opts.fast = true;
    }
    opts.analytics = !noAnalytics;
    result.options = opts;
    return result;
}

} // namespace cw
