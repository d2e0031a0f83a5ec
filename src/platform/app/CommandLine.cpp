#include "platform/app/CommandLine.h"

#include "platform/Version.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <functional>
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

// What a row's handler is given: the value as written (options that take one), the
// flag's value (flags: true unless written --flag=false) and the parsed command line, to
// ask whether another option was given.
struct Given {
    const char* name;
    const std::string& text;
    bool flag;
    const CLI::App& cli;
};
// Applies an option that was given; a message when its value is refused.
using Apply = std::function<std::optional<std::string>(const Given&, AppOptions&)>;

// One option of the command line. Adding an option is adding a row to OptionTable.
struct OptionRow {
    const char* name = "";
    // nullptr for a flag; the value's name in the help ("N", "DIR"), or "" for the
    // parser's own name of a checked value.
    const char* valueName = nullptr;
    const char* help = "";
    Apply apply;
    // A check the parser makes of the value (an existing folder or file, a window size).
    std::optional<CLI::Validator> check = std::nullopt;
    // An option that must be given too. Without needsWhy the parser refuses its absence
    // with its own message; with it, the row's value is read first and the message is
    // "<name> needs <needs>: <needsWhy>".
    const char* needs = nullptr;
    const char* needsWhy = nullptr;
    // Options that must not be given with this one.
    std::vector<std::string> excludes = {};
};

// A flag that sets field to its value (or to the opposite, for a "--no-..." flag).
Apply Flag(bool AppOptions::*field, bool inverted = false) {
    return [field, inverted](const Given& given, AppOptions& opts) -> std::optional<std::string> {
        opts.*field = given.flag != inverted;
        return std::nullopt;
    };
}

// A whole number within [least, most], read by ReadWholeNumber into field.
template <typename T> Apply WholeNumber(std::optional<T> AppOptions::*field, T least, T most) {
    return
        [field, least, most](const Given& given, AppOptions& opts) -> std::optional<std::string> {
            T n{};
            if (auto fault = ReadWholeNumber<T>(given.name, given.text, least, most, n)) {
                return fault;
            }
            opts.*field = n;
            return std::nullopt;
        };
}

// A path, stored as written (the row's check tells whether it must exist).
Apply PathTo(std::optional<std::filesystem::path> AppOptions::*field) {
    return [field](const Given& given, AppOptions& opts) -> std::optional<std::string> {
        opts.*field = std::filesystem::path(given.text);
        return std::nullopt;
    };
}

// Every option, in the order of the help text. The values are checked in this order
// too, and the first refused one is reported.
std::vector<OptionRow> OptionTable() {
    constexpr auto kLongest = std::numeric_limits<std::int64_t>::max();
    const CLI::Validator windowSize(
        [](const std::string& text) -> std::string {
            return ParseWindowSize(text) ? std::string()
                                         : "expected WIDTHxHEIGHT, each 1 to 16384, "
                                           "e.g. 540x960, got \"" +
                                               text + "\"";
        },
        "WIDTHxHEIGHT");
    constexpr auto kLargestInt = std::numeric_limits<std::int32_t>::max();
    return {
        {.name = "--headless",
         .help = "Run without a window or audio device",
         .apply = Flag(&AppOptions::headless)},
        {.name = "--fast",
         .help = "Advance time in fixed steps as fast as possible",
         .apply = Flag(&AppOptions::fast)},
        {.name = "--frames",
         .valueName = "N",
         .help = "Stop after N frames (N at least 1)",
         .apply = WholeNumber<std::int64_t>(&AppOptions::frames, 1, kLongest)},
        {.name = "--data-dir",
         .valueName = "DIR",
         .help = "Folder for the save, log and analytics (created if missing)",
         .apply = [](const Given& given, AppOptions& opts) -> std::optional<std::string> {
             if (given.text.empty()) {
                 // An empty folder name would quietly fall back to the default folder:
                 // another save.
                 return "--data-dir must name a folder, found an empty path";
             }
             opts.dataDir = std::filesystem::path(given.text);
             return std::nullopt;
         }},
        {.name = "--assets",
         .valueName = "",
         .help = "Folder of the game's assets",
         .apply = PathTo(&AppOptions::assetsDir),
         .check = CLI::ExistingDirectory},
        {.name = "--seed",
         .valueName = "N",
         .help = "Seed of the game's random generator (0 to 18446744073709551615)",
         .apply = WholeNumber<std::uint64_t>(&AppOptions::seed, 0,
                                             std::numeric_limits<std::uint64_t>::max())},
        {.name = "--no-analytics",
         .help = "Write no analytics events",
         .apply = Flag(&AppOptions::analytics, true)},
        {.name = "--autoplay",
         .help = "Let the computer player play",
         .apply = Flag(&AppOptions::autoplay)},
        {.name = "--no-steer",
         .help = "With --autoplay: the computer player taps and claims but never steers",
         .apply = Flag(&AppOptions::noSteer),
         .needs = "--autoplay"},
        {.name = "--levels",
         .valueName = "N",
         .help = "With --autoplay: play N levels (N at least 1), then quit",
         .apply = WholeNumber<std::int32_t>(&AppOptions::levels, 1, kLargestInt),
         .needs = "--autoplay",
         .needsWhy = "the computer player plays the levels"},
        {.name = "--start-level",
         .valueName = "N",
         .help = "Test tool, with --autoplay: a new save starts at level N (N at least 1)",
         .apply = WholeNumber<std::int32_t>(&AppOptions::startLevel, 1, kLargestInt),
         .needs = "--autoplay",
         .needsWhy = "it is a tool for the computer player's runs"},
        {.name = "--end-degree",
         .valueName = "K",
         .help = "Test tool: every level ends at success degree K (1 to 11)",
         .apply = WholeNumber<std::int32_t>(&AppOptions::endDegree, 1, 11)},
        {.name = "--no-effects",
         .help = "Test tool: draw the game without the run's visual feedback",
         .apply = Flag(&AppOptions::noEffects)},
        {.name = "--script",
         .valueName = "",
         .help = "Play a UI automation script",
         .apply = PathTo(&AppOptions::script),
         .check = CLI::ExistingFile},
        {.name = "--window",
         .valueName = "",
         .help = "Size of the window in points, WIDTHxHEIGHT (540x960)",
         .apply = [](const Given& given, AppOptions& opts) -> std::optional<std::string> {
             // The parser's check has already refused a malformed size.
             const auto size = ParseWindowSize(given.text);
             opts.windowWidth = size->first;
             opts.windowHeight = size->second;
             opts.windowSizeAsked = true;
             return std::nullopt;
         },
         .check = windowSize},
        {.name = "--fullscreen",
         .help = "Start in desktop fullscreen",
         .apply = Flag(&AppOptions::fullscreen)},
        {.name = "--render-level",
         .valueName = "N",
         .help = "Draw level N as a run would place it, seen from above, into --out FILE",
         .apply = [](const Given& given, AppOptions& opts) -> std::optional<std::string> {
             auto fault =
                 WholeNumber<std::int32_t>(&AppOptions::renderLevel, 1, kLargestInt)(given, opts);
             if (!fault) {
                 // The map is a level placed in a new save at that level, drawn as fast as
                 // the frames go, offscreen, and nothing of it is kept but the picture.
                 opts.startLevel = opts.renderLevel;
                 opts.fast = true;
                 opts.offscreen = true;
                 opts.scratchData = true;
                 opts.analytics = false;
             }
             return fault;
         },
         .needs = "--out",
         .excludes = {"--autoplay", "--script", "--headless"}},
        {.name = "--out",
         .valueName = "FILE",
         .help = "Write the last frame drawn to FILE (a PNG); with --render-level, the map",
         .apply = [](const Given& given, AppOptions& opts) -> std::optional<std::string> {
             // Checked now, so that a run never ends with its picture unwritable.
             const std::filesystem::path file(given.text);
             const std::filesystem::path folder =
                 file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
             std::error_code ec;
             if (given.text.empty() || std::filesystem::is_directory(file, ec)) {
                 return "--out must name a file, found \"" + given.text + "\"";
             }
             if (!std::filesystem::is_directory(folder, ec)) {
                 return "--out: the folder " + folder.string() + " does not exist";
             }
             opts.out = file;
             return std::nullopt;
         },
         .excludes = {"--headless"}},
        {.name = "--render-icon",
         .valueName = "SIZE",
         .help = "Draw the game's icon, SIZE x SIZE pixels, into --out and quit",
         .apply = [](const Given& given, AppOptions& opts) -> std::optional<std::string> {
             // Sides of an icon, in pixels: launchers ask for 16 to 512 (1024 for the largest
             // stores).
             auto fault = WholeNumber<int>(&AppOptions::renderIcon, 16, 1024)(given, opts);
             if (!fault) {
                 // The icon is a square window's frame, drawn in fixed steps.
                 opts.windowWidth = *opts.renderIcon;
                 opts.windowHeight = *opts.renderIcon;
                 opts.fast = true;
             }
             return fault;
         },
         .needs = "--out",
         .excludes = {"--headless", "--window", "--fullscreen", "--script", "--autoplay",
                      "--bench-frames", "--render-level"}},
        {.name = "--bench-frames",
         .valueName = "N",
         .help = "Autoplay N unpaced frames in the window, then print frame timings",
         .apply = [](const Given& given, AppOptions& opts) -> std::optional<std::string> {
             auto fault =
                 WholeNumber<std::int64_t>(&AppOptions::benchFrames, 1, kLongest)(given, opts);
             if (!fault) {
                 // The benchmark measures real play: the computer player plays for as many
                 // levels as the frames take.
                 opts.frames = opts.benchFrames;
                 opts.autoplay = true;
             }
             return fault;
         },
         .excludes = {"--frames", "--headless"}},
    };
}

// What the parser fills in for one row: the value as written, or the flag.
struct Slot {
    std::string text;
    bool flag = false;
    CLI::Option* option = nullptr;
};

// Adds every row to the parser, each bound to its slot.
void AddOptions(CLI::App& cli, const std::vector<OptionRow>& rows, std::vector<Slot>& slots) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        Slot& slot = slots[i];
        if (row.valueName == nullptr) {
            slot.option = cli.add_flag(row.name, slot.flag, row.help);
            continue;
        }
        slot.option = cli.add_option(row.name, slot.text, row.help);
        if (*row.valueName != '\0') {
            slot.option->type_name(row.valueName);
        }
        if (row.check) {
            slot.option->check(*row.check);
        }
    }
    // Relations name other rows, so they are added once every row is there.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].needs != nullptr && rows[i].needsWhy == nullptr) {
            slots[i].option->needs(rows[i].needs);
        }
        for (const std::string& other : rows[i].excludes) {
            slots[i].option->excludes(other);
        }
    }
}

// Applies the rows that were given, in table order; the message of the first refused
// value or missing companion option.
std::optional<std::string> ApplyOptions(const CLI::App& cli, const std::vector<OptionRow>& rows,
                                        const std::vector<Slot>& slots, AppOptions& opts) {
    std::optional<std::string> fault;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (slots[i].option->count() == 0) {
            continue;
        }
        const OptionRow& row = rows[i];
        auto problem = row.apply(Given{row.name, slots[i].text, slots[i].flag, cli}, opts);
        if (!problem && row.needsWhy != nullptr && cli.count(row.needs) == 0) {
            problem = fmt::format("{} needs {}: {}", row.name, row.needs, row.needsWhy);
        }
        if (!fault) {
            fault = std::move(problem);
        }
    }
    return fault;
}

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
    // Numbers are taken as text and read by the rows, so that every message names the
    // option's own range and a value too large for its type is refused instead of cut.
    const std::vector<OptionRow> rows = OptionTable();
    std::vector<Slot> slots(rows.size());
    AddOptions(cli, rows, slots);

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

    AppOptions opts;
    if (const auto fault = ApplyOptions(cli, rows, slots, opts)) {
        result.exitCode = 2;
        result.output = *fault + "\nRun with --help for more information.\n";
        return result;
    }
    result.options = opts;
    return result;
}

} // namespace cw
