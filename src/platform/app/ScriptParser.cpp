/*
 * Turns script text into ScriptCommands, one line at a time, and gives up at the first line that
 * is wrong. The first word of a line picks a row of the verb table, which supplies the kind and
 * the argument limits; the rest are then read according to the kind. The count is checked before
 * the arguments are read, so the reading code indexes them without further tests. Helpers return
 * an empty optional on success and the complaint otherwise, and ParseScript adds the file, line
 * and usage around it.
 */
#include "platform/app/ScriptPlayer.h"

#include "platform/services/AuthoredFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

// Parsing of UI scripts, apart from the player so that it builds without the engine.
namespace cw {
namespace {

using Kind = ScriptCommand::Kind;

struct KeyName {
    std::string_view name;
    Key key;
};
// A new key needs a larger array size here and also a place in ParseKey's error message, which
// spells the names out by hand. Names match exactly, so "left" is not a key.
constexpr std::array<KeyName, 11> kKeyNames{{{"Left", Key::Left},
                                             {"Right", Key::Right},
                                             {"Up", Key::Up},
                                             {"Down", Key::Down},
                                             {"A", Key::A},
                                             {"D", Key::D},
                                             {"W", Key::W},
                                             {"S", Key::S},
                                             {"Space", Key::Space},
                                             {"Return", Key::Return},
                                             {"Escape", Key::Escape}}};

// A command word, its kind, how many words may follow it and how it is written.
struct Verb {
    std::string_view word;
    Kind kind;
    // ParseArguments indexes args on the strength of this minimum: drag's 5 is what makes args[4]
    // valid. Lowering it calls for a size check there.
    std::size_t minArgs;
    std::size_t maxArgs;
    std::string_view usage;
};
// expect takes its text from the rest of the line, so any number of words follows.
constexpr std::size_t kAnyCount = 1'000'000;
// Rows are found by word, so their order does not matter. A verb with an optional last word, such
// as key, has a maximum one above its minimum, and its parsing tests for args.size() == 2.
constexpr std::array<Verb, 12> kVerbs{{
    {"wait", Kind::Wait, 1, 1, "wait SECONDS"},
    {"waitfor", Kind::WaitFor, 1, 2, "waitfor NAME [TIMEOUT]"},
    {"click", Kind::Click, 1, 1, "click NAME"},
    {"tap", Kind::Tap, 2, 2, "tap X Y"},
    {"drag", Kind::Drag, 5, 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"key", Kind::Key, 1, 2, "key NAME [SECONDS]"},
    {"expect", Kind::Expect, 1, kAnyCount, "expect NAME TEXT"},
    {"expect-shown", Kind::ExpectShown, 1, 1, "expect-shown NAME"},
    {"expect-hidden", Kind::ExpectHidden, 1, 1, "expect-hidden NAME"},
    {"expect-interactable", Kind::ExpectInteractable, 2, 2, "expect-interactable NAME yes|no"},
    {"screenshot", Kind::Screenshot, 1, 1, "screenshot FILE"},
    {"quit", Kind::Quit, 0, 0, "quit"},
}};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The words are views into line, so they hold only while the script's text does. A run of blanks
// counts as one separator, and a line of blanks alone gives an empty vector.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        // Trailing blanks leave i equal to begin at the end of the line; without this test they
        // would add an empty word.
        if (i > begin) {
            words.push_back(line.substr(begin, i - begin));
        }
    }
    return words;
}

// expect's text: everything after the one blank that follows the name (possibly empty).
std::string RestAfterName(std::string_view line) {
    // Steps over the verb and the name, and stops at the blank after the name. Only that blank is
    // dropped, so "expect Title  Hi" with two blanks before Hi gives " Hi".
    std::size_t i = 0;
    for (int word = 0; word < 2; ++word) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
    }
    return i < line.size() ? std::string(line.substr(i + 1)) : std::string();
}

// The whole word must be a number: "5s" stops before the end and is refused. from_chars ignores
// the locale and takes no leading plus sign, but it does read "inf" and "nan", hence the isfinite
// test.
std::optional<double> Number(std::string_view word) {
    double value = 0.0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Checks a word: a number of seconds the game clock can count, or of reference pixels
// that a float holds (the player keeps points as floats).
std::optional<std::string> CheckNumber(std::string_view word, bool seconds) {
    const auto value = Number(word);
    // Both ends of the seconds range are allowed. Positions may be negative; the limit keeps the
    // later cast from double to float within what a float can represent.
    if (value && (seconds ? *value >= 0.0 && *value <= ScriptPlayer::kLongestSeconds
                          : std::abs(*value) <= std::numeric_limits<float>::max())) {
        return std::nullopt;
    }
    return fmt::format(
        "\"{}\" is not {}", word,
        seconds ? fmt::format("a number of seconds (0 to {:.0f})", ScriptPlayer::kLongestSeconds)
                : std::string("a position in reference pixels"));
}

constexpr bool kSeconds = true;
constexpr bool kPixels = false;

// Reads a word as a number of seconds into out.
std::optional<std::string> ReadSeconds(std::string_view word, std::optional<double>& out) {
    if (auto error = CheckNumber(word, kSeconds)) {
        return error;
    }
    // The word passed CheckNumber, so reading it a second time cannot come back empty. On an error
    // out keeps its earlier value.
    out = *Number(word);
    return std::nullopt;
}

// The point of a tap, or the two points and the duration of a drag.
std::optional<std::string> ParsePointer(Kind kind, const std::vector<std::string_view>& args,
                                        ScriptCommand& command) {
    const std::size_t points = kind == Kind::Tap ? 2 : 4;
    // Every coordinate is checked before any is converted, because the lambda below dereferences
    // Number's result without a test.
    for (std::size_t i = 0; i < points; ++i) {
        if (auto error = CheckNumber(args[i], kPixels)) {
            return error;
        }
    }
    const auto at = [&args](std::size_t i) { return static_cast<float>(*Number(args[i])); };
    command.from = Vec2{at(0), at(1)};
    if (kind == Kind::Drag) {
        command.to = Vec2{at(2), at(3)};
        // The fifth word is the duration; the four before it were the coordinates.
        return ReadSeconds(args[4], command.seconds);
    }
    return std::nullopt;
}

// A key by name, and how long it is held.
std::optional<std::string> ParseKey(const std::vector<std::string_view>& args,
                                    ScriptCommand& command) {
    const auto found = std::find_if(kKeyNames.begin(), kKeyNames.end(),
                                    [&](const KeyName& k) { return k.name == args[0]; });
    if (found == kKeyNames.end()) {
        return fmt::format("unknown key \"{}\" (keys: Left Right Up Down A D W S Space "
                           "Return Escape)",
                           args[0]);
    }
    command.key = found->key;
    // Without a second word seconds stays empty, which the player takes as a hold of one frame.
    if (args.size() == 2) {
        return ReadSeconds(args[1], command.seconds);
    }
    return std::nullopt;
}

// Parses the words after the verb into command; returns what is wrong, if anything.
std::optional<std::string> ParseArguments(const Verb& verb,
                                          const std::vector<std::string_view>& args,
                                          std::string_view line, ScriptCommand& command) {
    switch (verb.kind) {
    case Kind::Wait:
        return ReadSeconds(args[0], command.seconds);
    case Kind::WaitFor:
        command.name = args[0];
        // The default goes in first and a timeout on the line replaces it, so the player can
        // dereference seconds for a waitfor without a test.
        command.seconds = ScriptPlayer::kDefaultWaitForTimeout;
        if (args.size() == 2) {
            return ReadSeconds(args[1], command.seconds);
        }
        break;
    case Kind::Tap:
    case Kind::Drag:
        return ParsePointer(verb.kind, args, command);
    case Kind::Key:
        return ParseKey(args, command);
    case Kind::Expect:
        command.name = args[0];
        // Taken from the raw line, not from args, since splitting into words loses the spacing
        // inside the text.
        command.text = RestAfterName(line);
        break;
    case Kind::ExpectInteractable:
        // Checked here so that a misspelt answer is an error; the comparison below would read
        // anything but "yes" as no.
        if (args[1] != "yes" && args[1] != "no") {
            return fmt::format("\"{}\" is neither yes nor no", args[1]);
        }
        command.name = args[0];
        command.interactable = args[1] == "yes";
        break;
    case Kind::Click:
    case Kind::ExpectShown:
    case Kind::ExpectHidden:
    case Kind::Screenshot:
        command.name = args[0];
        break;
    case Kind::Quit:
        break;
    }
    return std::nullopt;
}

std::string Plural(std::size_t n, const char* word) {
    return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
}

} // namespace

// ---- parsing ------------------------------------------------------------------------------

Loaded<Script> ParseScript(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    int lineNumber = 0;
    std::size_t pos = 0;
    // The test is <= so that the text after the last newline is visited too. For "quit\n" the
    // second pass starts at 5, the size, finds an empty line and moves pos to 6, which ends the
    // loop. Empty text likewise gives a script without commands, not an error.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so that messages show the number an
        // editor shows.
        ++lineNumber;
        // With Windows line endings the '\r' would otherwise stick to the last word, and "quit\r"
        // would be an unknown command.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> words = Words(line);
        // Words yields no empty word, so taking the first character is valid. A # starts a comment
        // only at the first word: "wait 1 # pause" is refused for having three arguments.
        if (words.empty() || words.front().front() == '#') {
            continue;
        }
        const auto fail = [&](const std::string& what) {
            return Loaded<Script>::Fail(fmt::format("{}:{}: {}", script.file, lineNumber, what));
        };
        const auto verb = std::find_if(kVerbs.begin(), kVerbs.end(),
                                       [&](const Verb& v) { return v.word == words.front(); });
        if (verb == kVerbs.end()) {
            return fail(fmt::format("unknown command \"{}\"", words.front()));
        }
        const std::vector<std::string_view> args(words.begin() + 1, words.end());
        if (args.size() < verb->minArgs || args.size() > verb->maxArgs) {
            // The wording follows the limits: "at least 1 argument" for expect, "1 argument" for
            // wait and "1 to 2 arguments" for waitfor.
            const std::string count =
                verb->maxArgs == kAnyCount ? "at least " + Plural(verb->minArgs, "argument")
                : verb->minArgs == verb->maxArgs
                    ? Plural(verb->minArgs, "argument")
                    : fmt::format("{} to {} arguments", verb->minArgs, verb->maxArgs);
            return fail(fmt::format("{} takes {} (usage: {})", verb->word, count, verb->usage));
        }
        ScriptCommand command;
        command.kind = verb->kind;
        command.line = lineNumber;
        // Copied, because line is only a view into the caller's text while the player prints the
        // source long after parsing.
        command.source = std::string(line);
        if (auto error = ParseArguments(*verb, args, line, command)) {
            return fail(fmt::format("{} (usage: {})", *error, verb->usage));
        }
        script.commands.push_back(std::move(command));
    }
    return {std::move(script), {}};
}

Loaded<Script> LoadScript(const std::filesystem::path& file) {
    // A file that cannot be read has no line to point at, so this message carries the path alone.
    auto read = ReadAuthoredFile(file, kMaxScriptBytes);
    if (!read) {
        return Loaded<Script>::Fail(
            fmt::format("{}: cannot read the script: {}", file.string(), read.error));
    }
    // The content may go when this returns: the commands keep their own strings and no views into
    // it.
    return ParseScript(*read.content, file.string());
}

} // namespace cw
