#include "platform/app/ScriptPlayer.h"

#include "platform/input/InputSource.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("script");
}

using Kind = ScriptCommand::Kind;

struct KeyName {
    std::string_view name;
    Key key;
};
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
    std::size_t minArgs;
    std::size_t maxArgs;
    std::string_view usage;
};
// expect takes its text from the rest of the line, so any number of words follows.
constexpr std::size_t kAnyCount = 1'000'000;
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
        if (i > begin) {
            words.push_back(line.substr(begin, i - begin));
        }
    }
    return words;
}

// expect's text: everything after the one blank that follows the name (possibly empty).
std::string RestAfterName(std::string_view line) {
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

std::optional<double> Number(std::string_view word) {
    double value = 0.0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Parses the words after the verb into command; returns what is wrong, if anything.
std::optional<std::string> ParseArguments(const Verb& verb,
                                          const std::vector<std::string_view>& args,
                                          std::string_view line, ScriptCommand& command) {
    // Checks args[i]: a number, of seconds (0 or more) or of reference pixels (any).
    const auto number = [&](std::size_t i, bool seconds) -> std::optional<std::string> {
        const auto value = Number(args[i]);
        if (value && (!seconds || *value >= 0.0)) {
            return std::nullopt;
        }
        return fmt::format("\"{}\" is not {}", args[i],
                           seconds ? "a number of seconds (0 or more)"
                                   : "a position in reference pixels");
    };
    constexpr bool kSeconds = true;
    constexpr bool kPixels = false;

    switch (verb.kind) {
    case Kind::Wait:
        if (auto error = number(0, kSeconds)) {
            return error;
        }
        command.seconds = *Number(args[0]);
        break;
    case Kind::WaitFor:
        command.name = args[0];
        command.seconds = ScriptPlayer::kDefaultWaitForTimeout;
        if (args.size() == 2) {
            if (auto error = number(1, kSeconds)) {
                return error;
            }
            command.seconds = *Number(args[1]);
        }
        break;
    case Kind::Tap:
    case Kind::Drag: {
        const std::size_t points = verb.kind == Kind::Tap ? 2 : 4;
        for (std::size_t i = 0; i < points; ++i) {
            if (auto error = number(i, kPixels)) {
                return error;
            }
        }
        command.from =
            Vec2{static_cast<float>(*Number(args[0])), static_cast<float>(*Number(args[1]))};
        if (verb.kind == Kind::Drag) {
            command.to =
                Vec2{static_cast<float>(*Number(args[2])), static_cast<float>(*Number(args[3]))};
            if (auto error = number(4, kSeconds)) {
                return error;
            }
            command.seconds = *Number(args[4]);
        }
        break;
    }
    case Kind::Key: {
        const auto found = std::find_if(kKeyNames.begin(), kKeyNames.end(),
                                        [&](const KeyName& k) { return k.name == args[0]; });
        if (found == kKeyNames.end()) {
            return fmt::format("unknown key \"{}\" (keys: Left Right Up Down A D W S Space "
                               "Return Escape)",
                               args[0]);
        }
        command.key = found->key;
        if (args.size() == 2) {
            if (auto error = number(1, kSeconds)) {
                return error;
            }
            command.seconds = *Number(args[1]);
        }
        break;
    }
    case Kind::Expect:
        command.name = args[0];
        command.text = RestAfterName(line);
        break;
    case Kind::ExpectInteractable:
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
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> words = Words(line);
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
        command.source = std::string(line);
        if (auto error = ParseArguments(*verb, args, line, command)) {
            return fail(fmt::format("{} (usage: {})", *error, verb->usage));
        }
        script.commands.push_back(std::move(command));
    }
    return {std::move(script), {}};
}

Loaded<Script> LoadScript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Loaded<Script>::Fail(fmt::format("{}: cannot read the script", file.string()));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), file.string());
}

// ---- playing ------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(Script script, World& world, QuitRequest quit, bool quitAtEnd)
    : script_(std::move(script)), world_(world), quit_(std::move(quit)), quitAtEnd_(quitAtEnd),
      errors_(&std::cerr) {}

void ScriptPlayer::Feed(InputSource& source) {
    if (world_.IsSceneLoadPending()) {
        return; // the elements it would find are about to go
    }
    while (!finished_) {
        if (next_ >= script_.commands.size()) {
            if (quitAtEnd_) {
                Finish(0);
            } else {
                finished_ = true;
                Log().Info("script {} done; the game goes on", script_.file);
            }
            return;
        }
        const ScriptCommand& command = script_.commands[next_];
        if (!progress_.started) {
            progress_.started = true;
            progress_.start = world_.GetTime().NowTicks();
        }
        const Step step = Run(command, source);
        if (step == Step::Again || finished_) {
            return;
        }
        if (step == Step::Failed) {
            Finish(kFailureExitCode);
            return;
        }
        ++next_;
        progress_ = Progress{};
        if (step == Step::NextAfterFrame) {
            return;
        }
    }
}

ScriptPlayer::Step ScriptPlayer::Run(const ScriptCommand& command, InputSource& source) {
    switch (command.kind) {
    case Kind::Wait:
        return Reached(*command.seconds) ? Step::Next : Step::Again;
    case Kind::WaitFor:
        return WaitFor(command);
    case Kind::Click:
    case Kind::Tap:
        return Press(command, source);
    case Kind::Drag:
        return Drag(command, source);
    case Kind::Key:
        return KeyPress(command, source);
    case Kind::Expect:
    case Kind::ExpectShown:
    case Kind::ExpectHidden:
    case Kind::ExpectInteractable:
        return Check(command);
    case Kind::Screenshot:
        return TakeScreenshot(command);
    case Kind::Quit:
        Finish(0);
        return Step::Next;
    }
    return Step::Next;
}

ScriptPlayer::Step ScriptPlayer::WaitFor(const ScriptCommand& command) {
    const Node* node = FindElement(command.name);
    if (node != nullptr && node->ActiveInHierarchy()) {
        return Step::Next;
    }
    if (!Reached(*command.seconds)) {
        return Step::Again;
    }
    return Fail(command, fmt::format("{} shown within {} s", command.name, *command.seconds),
                node != nullptr ? command.name + " hidden" : "no element named " + command.name);
}

ScriptPlayer::Step ScriptPlayer::Press(const ScriptCommand& command, InputSource& source) {
    if (progress_.pressed) {
        source.MouseUp(MouseButton::Primary, progress_.from);
        return Step::NextAfterFrame;
    }
    const bool click = command.kind == Kind::Click;
    const Loaded<Vec2> at = click ? ElementCentre(command.name) : ReferenceToScreen(command.from);
    if (!at) {
        return Fail(command,
                    click ? fmt::format("{} shown, to click", command.name)
                          : std::string("a canvas in the active scene, to place the tap"),
                    at.error);
    }
    progress_.pressed = true;
    progress_.from = *at.value;
    source.MouseMove(progress_.from);
    source.MouseDown(MouseButton::Primary, progress_.from);
    return Step::Again;
}

ScriptPlayer::Step ScriptPlayer::Drag(const ScriptCommand& command, InputSource& source) {
    if (!progress_.pressed) {
        const Loaded<Vec2> from = ReferenceToScreen(command.from);
        const Loaded<Vec2> to = ReferenceToScreen(command.to);
        if (!from || !to) {
            return Fail(command, "a canvas in the active scene, to place the drag", from.error);
        }
        progress_.pressed = true;
        progress_.from = *from.value;
        progress_.to = *to.value;
        source.MouseMove(progress_.from);
        source.MouseDown(MouseButton::Primary, progress_.from);
        return Step::Again;
    }
    if (Reached(*command.seconds)) {
        source.MouseMove(progress_.to);
        source.MouseUp(MouseButton::Primary, progress_.to);
        return Step::NextAfterFrame;
    }
    const auto share = static_cast<float>(
        TicksToSeconds(world_.GetTime().NowTicks() - progress_.start) / *command.seconds);
    source.MouseMove(progress_.from + (progress_.to - progress_.from) * share);
    return Step::Again;
}

ScriptPlayer::Step ScriptPlayer::KeyPress(const ScriptCommand& command, InputSource& source) {
    if (!progress_.pressed) {
        progress_.pressed = true;
        source.KeyDown(command.key);
        return Step::Again;
    }
    // Without a duration the key is released before the second frame: held for one.
    if (command.seconds && !Reached(*command.seconds)) {
        return Step::Again;
    }
    source.KeyUp(command.key);
    return Step::NextAfterFrame;
}

ScriptPlayer::Step ScriptPlayer::Check(const ScriptCommand& command) {
    const Node* node = FindElement(command.name);
    const bool shown = node != nullptr && node->ActiveInHierarchy();
    const std::string missing = "no element named " + command.name;
    switch (command.kind) {
    case Kind::ExpectShown:
        return shown ? Step::Next
                     : Fail(command, command.name + " shown",
                            node != nullptr ? command.name + " hidden" : missing);
    case Kind::ExpectHidden:
        return !shown ? Step::Next
                      : Fail(command, command.name + " hidden", command.name + " shown");
    case Kind::Expect: {
        const std::string expected = fmt::format("{} reads \"{}\"", command.name, command.text);
        if (node == nullptr) {
            return Fail(command, expected, missing);
        }
        const Text* text = node->GetComponentInChildren<Text>();
        if (text == nullptr) {
            return Fail(command, expected, command.name + " has no text");
        }
        return text->GetText() == command.text
                   ? Step::Next
                   : Fail(command, expected,
                          fmt::format("{} reads \"{}\"", command.name, text->GetText()));
    }
    case Kind::ExpectInteractable: {
        const auto state = [&](bool interactable) {
            return command.name + (interactable ? " interactable" : " not interactable");
        };
        if (node == nullptr) {
            return Fail(command, state(command.interactable), missing);
        }
        const Button* button = node->GetComponentInChildren<Button>();
        if (button == nullptr) {
            return Fail(command, state(command.interactable), command.name + " has no button");
        }
        return button->Interactable() == command.interactable
                   ? Step::Next
                   : Fail(command, state(command.interactable), state(button->Interactable()));
    }
    default:
        return Step::Next;
    }
}

ScriptPlayer::Step ScriptPlayer::TakeScreenshot(const ScriptCommand& command) {
    if (!screenshot) {
        Log().Warning("screenshot needs a window");
        return Step::Next;
    }
    if (auto error = screenshot(command.name)) {
        return Fail(command, "a screenshot written to " + command.name, *error);
    }
    return Step::Next;
}

// ---- helpers ------------------------------------------------------------------------------

Node* ScriptPlayer::FindElement(const std::string& name) const {
    Node* first = nullptr;
    Node* firstShown = nullptr;
    const auto search = [&](const Scene& scene) {
        scene.ForEachNode([&](Node& node) {
            if (node.Name() != name) {
                return;
            }
            first = first != nullptr ? first : &node;
            if (firstShown == nullptr && node.ActiveInHierarchy()) {
                firstShown = &node;
            }
        });
    };
    if (const Scene* active = world_.ActiveScene()) {
        search(*active);
    }
    if (firstShown == nullptr) {
        search(world_.PersistentScene());
    }
    return firstShown != nullptr ? firstShown : first;
}

Loaded<Vec2> ScriptPlayer::ElementCentre(const std::string& name) const {
    const Node* node = FindElement(name);
    // An element that is not a button itself but holds one (a shop cell) is clicked on its
    // button.
    if (node != nullptr && node->GetComponent<Button>() == nullptr) {
        if (const Button* button = node->GetComponentInChildren<Button>()) {
            node = &button->GetNode();
        }
    }
    if (node == nullptr) {
        return Loaded<Vec2>::Fail("no element named " + name);
    }
    if (!node->ActiveInHierarchy()) {
        return Loaded<Vec2>::Fail(name + " hidden");
    }
    const auto* rect = node->GetComponent<RectTransform>();
    if (rect == nullptr) {
        return Loaded<Vec2>::Fail(name + " has no RectTransform");
    }
    const auto* canvas = node->GetComponentInParent<Canvas>();
    if (canvas == nullptr) {
        return Loaded<Vec2>::Fail("no canvas above " + name);
    }
    return {canvas->CanvasToScreen(rect->WorldRect().Center()), {}};
}

Loaded<Vec2> ScriptPlayer::ReferenceToScreen(Vec2 reference) const {
    const Canvas* canvas = nullptr;
    if (const Scene* active = world_.ActiveScene()) {
        active->ForEachNode(
            [&](Node& node) { canvas = canvas != nullptr ? canvas : node.GetComponent<Canvas>(); });
    }
    if (canvas == nullptr) {
        return Loaded<Vec2>::Fail("no canvas");
    }
    return {canvas->CanvasToScreen(reference), {}};
}

bool ScriptPlayer::Reached(double seconds) const {
    return world_.GetTime().NowTicks() - progress_.start >= SecondsToTicks(seconds);
}

ScriptPlayer::Step ScriptPlayer::Fail(const ScriptCommand& command, const std::string& expected,
                                      const std::string& found) {
    *errors_ << script_.file << ':' << command.line << ": " << command.source << '\n'
             << "expected: " << expected << '\n'
             << "found: " << found << '\n';
    errors_->flush();
    return Step::Failed;
}

void ScriptPlayer::Finish(int exitCode) {
    finished_ = true;
    Log().Info("script {} ends with exit status {}", script_.file, exitCode);
    if (quit_) {
        quit_(exitCode);
    }
}

} // namespace cw
