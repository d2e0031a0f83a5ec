/*
 * Carries a parsed script through a running world, a little further on each call from the input
 * side. Feed runs the command at next_ and acts on the Step it returns: go on at once, go on after
 * a frame, try again later or stop. A command that spans frames keeps its start time, its pressed
 * state and its screen points in progress_, which is cleared before the next command. Elements are
 * looked up by name each time they are needed, so no node pointer is held from one frame to the
 * next. A failed check prints its message, and Feed then ends the script through Finish.
 */
#include "platform/app/ScriptPlayer.h"

#include "platform/input/InputSource.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Printable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <fmt/format.h>

#include <iostream>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("script");
}

using Kind = ScriptCommand::Kind;

} // namespace

// ---- playing ------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(Script script, World& world, QuitRequest quit, bool quitAtEnd)
    : script_(std::move(script)), world_(world), quit_(std::move(quit)), quitAtEnd_(quitAtEnd),
      errors_(&std::cerr) {}

void ScriptPlayer::Feed(InputSource& source) {
    if (world_.IsSceneLoadPending()) {
        return; // the elements it would find are about to go
    }
    // One call can complete several commands: checks in a row all run before the same frame, until
    // a command has to wait or has finished injecting input. Once finished_ is set, later calls do
    // nothing.
    while (!finished_) {
        // An empty script comes here on its first call and ends like one that ran to its last
        // line.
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
        // Stamped only on a command's first run. Later runs of the same command keep this start,
        // so Reached measures the whole time it has taken.
        if (!progress_.started) {
            progress_.started = true;
            progress_.start = world_.GetTime().PauselessNowTicks();
        }
        const Step step = Run(command, source);
        // Quit returns Next after Finish has set finished_, so the flag is tested as well as the
        // step.
        if (step == Step::Again || finished_) {
            return;
        }
        if (step == Step::Failed) {
            Finish(kFailureExitCode);
            return;
        }
        ++next_;
        // Without this reset the next command would inherit the old start time and pressed flag,
        // and a click after a click would begin with a release.
        progress_ = Progress{};
        // After a click, an expect on the next line runs in the following call, when a frame has
        // handled the release.
        if (step == Step::NextAfterFrame) {
            return;
        }
    }
}

ScriptPlayer::Step ScriptPlayer::Run(const ScriptCommand& command, InputSource& source) {
    switch (command.kind) {
    case Kind::Wait:
        // The parser sets seconds for every wait, so it can be dereferenced. "wait 0" is reached
        // at once and costs no frame.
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

// Looks again on each call. The element is tested before the clock, so one that appears just as
// the time runs out still passes, and a timeout of 0 means a single look.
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

// Takes two calls: the first presses and returns Again so that a frame sees the button down, the
// second releases. The next command runs in the call after that.
ScriptPlayer::Step ScriptPlayer::Press(const ScriptCommand& command, InputSource& source) {
    if (progress_.pressed) {
        // Released at the stored point, even if the element has moved or gone since the press.
        source.MouseUp(MouseButton::Primary, progress_.from);
        return Step::NextAfterFrame;
    }
    // Tested only before the press, so a screen that opens while the button is down does not delay
    // the release.
    if (ScreensSettling()) {
        return Step::Again;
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
        if (ScreensSettling()) {
            return Step::Again;
        }
        // Both ends are turned into screen pixels once, at the press, and the rest of the drag
        // uses those. The conversion fails only for want of a canvas, which hits both points
        // alike, so from's error speaks for both.
        const Loaded<Vec2> from = ReferenceToScreen(command.from);
        const Loaded<Vec2> to = ReferenceToScreen(command.to);
        if (!from || !to) {
            return Fail(command, "a canvas in the active scene, to place the drag", from.error);
        }
        progress_.pressed = true;
        // The drag's time runs from the press (a wait for the screen comes before it).
        progress_.start = world_.GetTime().PauselessNowTicks();
        progress_.from = *from.value;
        progress_.to = *to.value;
        source.MouseMove(progress_.from);
        source.MouseDown(MouseButton::Primary, progress_.from);
        return Step::Again;
    }
    // The last move goes exactly to the end point, however the frames fell. This test also keeps a
    // duration of 0 away from the division below: such a drag presses in one call and releases at
    // the end in the next.
    if (Reached(*command.seconds)) {
        source.MouseMove(progress_.to);
        source.MouseUp(MouseButton::Primary, progress_.to);
        return Step::NextAfterFrame;
    }
    // Position follows elapsed time, not a count of frames. For a drag of 2 s from x 100 to x 500,
    // the share after 0.5 s is 0.25 and the pointer is at 200.
    const auto share = static_cast<float>(
        TicksToSeconds(world_.GetTime().PauselessNowTicks() - progress_.start) / *command.seconds);
    source.MouseMove(progress_.from + (progress_.to - progress_.from) * share);
    return Step::Again;
}

// Unlike a press, a key does not wait for the screen to settle. It therefore goes down on the
// command's first run, and the hold can be timed from the command's start.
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

// Looks once and does not wait; an element that needs time to appear calls for a waitfor before
// the check.
ScriptPlayer::Step ScriptPlayer::Check(const ScriptCommand& command) {
    const Node* node = FindElement(command.name);
    const bool shown = node != nullptr && node->ActiveInHierarchy();
    const std::string missing = "no element named " + command.name;
    switch (command.kind) {
    case Kind::ExpectShown:
        return shown ? Step::Next
                     : Fail(command, command.name + " shown",
                            node != nullptr ? command.name + " hidden" : missing);
    // An element that does not exist counts as hidden, so this passes for a name found nowhere.
    case Kind::ExpectHidden:
        return !shown ? Step::Next
                      : Fail(command, command.name + " hidden", command.name + " shown");
    case Kind::Expect: {
        const std::string expected = fmt::format("{} reads \"{}\"", command.name, command.text);
        if (node == nullptr) {
            return Fail(command, expected, missing);
        }
        // The text may belong to a child, such as a button's label. Whether the element is shown
        // plays no part, so a hidden one can pass too. The comparison is exact, blanks and case
        // included.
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
        // Words the expected and the found state alike, so that the two printed lines differ only
        // where the states do.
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
    // Run sends only the four expect kinds here, and each has its case above.
    default:
        return Step::Next;
    }
}

ScriptPlayer::Step ScriptPlayer::TakeScreenshot(const ScriptCommand& command) {
    // Counts as done rather than failed, so that a script with screenshots can also run without a
    // window.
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
    // Two candidates are kept because a shown node beats a hidden one of the same name, even if
    // the hidden one comes first.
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
    // The persistent scene is searched unless a shown match was found, so a shown element there
    // wins over a hidden one in the active scene. When both are hidden, first still holds the
    // active scene's node.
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
            // From here on the button's node is the one tested and measured, while messages keep
            // the name the script used.
            node = &button->GetNode();
        }
    }
    if (node == nullptr) {
        return Loaded<Vec2>::Fail("no element named " + name);
    }
    // These error texts become the "found:" line of the failure, so they describe a state and not
    // an action.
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
        // The walk goes over every node, but the first canvas met is kept. The persistent scene is
        // not searched, so without an active scene there is no canvas.
        active->ForEachNode(
            [&](Node& node) { canvas = canvas != nullptr ? canvas : node.GetComponent<Canvas>(); });
    }
    if (canvas == nullptr) {
        return Loaded<Vec2>::Fail("no canvas");
    }
    return {canvas->CanvasToScreen(reference), {}};
}

bool ScriptPlayer::ScreensSettling() const {
    bool settling = false;
    if (const Scene* active = world_.ActiveScene()) {
        active->ForEachNode([&](Node& node) {
            const auto* events = node.GetComponent<UiEventSystem>();
            // One enabled event system that does not yet take presses is enough to hold a press
            // back. Disabled ones are ignored, and without an active scene the answer is false.
            settling = settling || (events != nullptr && events->IsActiveAndEnabled() &&
                                    !events->TakesPresses());
        });
    }
    return settling;
}

bool ScriptPlayer::Reached(double seconds) const {
    // Compared in ticks from progress_.start, which Feed sets when the command begins and Drag
    // sets again at its press. Zero seconds is reached immediately.
    return world_.GetTime().PauselessNowTicks() - progress_.start >= SecondsToTicks(seconds);
}

// Only prints and returns Failed; the script is ended by Feed, which calls Finish when it gets
// that step. A click on a hidden Play prints "expected: Play shown, to click" and "found: Play
// hidden".
ScriptPlayer::Step ScriptPlayer::Fail(const ScriptCommand& command, const std::string& expected,
                                      const std::string& found) {
    // The line and the texts come from a file and the scene: escaped, they cannot drive the
    // terminal.
    *errors_ << Printable(script_.file) << ':' << command.line << ": " << Printable(command.source)
             << '\n'
             << "expected: " << Printable(expected) << '\n'
             << "found: " << Printable(found) << '\n';
    // Pushes the message out at once, since a quit request follows directly and the stream may be
    // a buffered one set by SetErrorStream.
    errors_->flush();
    return Step::Failed;
}

void ScriptPlayer::Finish(int exitCode) {
    // Set before the callback, so that Finished() already answers true to whatever the quit
    // request runs.
    finished_ = true;
    Log().Info("script {} ends with exit status {}", script_.file, exitCode);
    // The request may be empty, and calling an empty std::function throws. The script then just
    // ends.
    if (quit_) {
        quit_(exitCode);
    }
}

} // namespace cw
