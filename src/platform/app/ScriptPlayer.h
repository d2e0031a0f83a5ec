#pragma once

// Plays a UI automation script (cubeway --script FILE): one command a line, driving the
// game through the normal input path and checking what the screens show. Blank lines
// and lines starting with # are skipped. The commands:
//
//   wait SECONDS                  let game time pass
//   waitfor NAME [TIMEOUT]        until the element is shown (default 10 s; a timeout fails)
//   click NAME                    press and release the primary button at its centre
//   tap X Y                       the same at a point in reference pixels
//   drag X1 Y1 X2 Y2 SECONDS      press, move every frame, release (reference pixels)
//   key NAME [SECONDS]            press a key, hold it (one frame by default), release
//   expect NAME TEXT              the element's text is TEXT (the rest of the line)
//   expect-shown NAME / expect-hidden NAME
//   expect-interactable NAME yes|no
//   screenshot FILE               needs a window; a headless run warns and goes on
//   quit                          stop with exit status 0
//
// Durations are 0 to ScriptPlayer::kLongestSeconds seconds. Reference pixels are canvas
// units of the 1080 x 1920 reference (origin bottom-left, y up), turned into screen pixels
// through the scale of the first canvas of the active scene. An element is the node of
// that name in the active scene, else the persistent scene, searched depth first: the
// first active one, else the first. Waits are measured in game time, so a --fast run plays
// a script as fast as the frames go; a pause of the game does not hold them (a script can
// wait while the game is paused).
//
// The player runs as the input's feeder: before each frame it carries the script on as
// far as it can without a frame passing, and injects that frame's events. While a scene
// load is pending (before the first scene, and between levels) it waits a frame. A
// command that injects input lets one frame see it before the next command runs. A
// press (click, tap, drag) waits while a canvas of the active scene is too new to take
// presses (UiEventSystem::kSettleSeconds), as a person waits to see a new screen. A
// failed check (or a waitfor timeout, a click on a missing or hidden element) prints
// "<file>:<line>: <the line>", "expected: ..." and "found: ..." and asks to quit with
// status 3.
#include "platform/input/InputTypes.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Time.h"
#include "platform/services/Resources.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class InputSource;
class Node;
class World;

// One command of a script, as parsed.
struct ScriptCommand {
    enum class Kind {
        Wait,
        WaitFor,
        Click,
        Tap,
        Drag,
        Key,
        Expect,
        ExpectShown,
        ExpectHidden,
        ExpectInteractable,
        Screenshot,
        Quit,
    };
    Kind kind = Kind::Quit;
    // Line number in the file (from 1) and the line as written.
    int line = 0;
    std::string source;
    // The element's name (or the screenshot's file).
    std::string name;
    // expect: the text the element must show.
    std::string text;
    // expect-interactable: yes.
    bool interactable = false;
    // key: the key.
    Key key = Key::Space;
    // wait, waitfor's timeout, drag's duration, key's hold (empty: one frame).
    std::optional<double> seconds;
    // tap's point, drag's start and end, in reference pixels.
    Vec2 from{0.0f};
    Vec2 to{0.0f};
};

// A script file, parsed.
struct Script {
    // The file's path as given (the prefix of every message).
    std::string file;
    std::vector<ScriptCommand> commands;
};

// The largest script file read (a script of 20,000 lines is far below it).
inline constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

// Parses a script's text (a UTF-8 byte-order mark at its start is skipped); an error reads
// "<file>:<line>: <what is wrong>".
Loaded<Script> ParseScript(std::string_view text, std::string file);
// Reads and parses a script file: a regular file of at most kMaxScriptBytes.
Loaded<Script> LoadScript(const std::filesystem::path& file);

class ScriptPlayer {
public:
    // Asks the application to quit with an exit status.
    using QuitRequest = std::function<void(int exitCode)>;
    // Writes the last drawn frame to a file; returns an error text when it could not.
    using ScreenshotWriter =
        std::function<std::optional<std::string>(const std::filesystem::path&)>;

    // Waits for a waitfor without a timeout of its own.
    static constexpr double kDefaultWaitForTimeout = 10.0;
    // The longest duration a command may take (SECONDS, TIMEOUT), far within what the
    // game clock's ticks can count.
    static constexpr double kLongestSeconds = 1e9;
    // Exit status after a failed check.
    static constexpr int kFailureExitCode = 3;

    // Plays script in world; quitAtEnd quits with 0 when the script ends without quit
    // (headless --fast runs), otherwise the game goes on.
    ScriptPlayer(Script script, World& world, QuitRequest quit, bool quitAtEnd);

    // Set by the windowed backend once it can draw; while empty, screenshot only warns.
    ScreenshotWriter screenshot;

    // Where failures are printed (stderr unless changed).
    void SetErrorStream(std::ostream& stream) { errors_ = &stream; }

    // The input's feeder: carries the script on up to the next frame and injects that
    // frame's events into source.
    void Feed(InputSource& source);

    // The script has ended (quit, failure or its last line).
    bool Finished() const { return finished_; }

private:
    // What running the current command did.
    enum class Step {
        // Done; the next command runs at once.
        Next,
        // Done, and it injected input: the next command runs after a frame has seen it.
        NextAfterFrame,
        // Not done: run it again before the next frame.
        Again,
        // A check failed (printed); the script stops.
        Failed,
    };
    // Progress of a command that spans frames.
    struct Progress {
        bool started = false;
        // Game time when the command began.
        Ticks start = 0;
        // The mouse button or key is down.
        bool pressed = false;
        // Screen pixels of a press (and a drag's end).
        Vec2 from{0.0f};
        Vec2 to{0.0f};
    };

    Step Run(const ScriptCommand& command, InputSource& source);
    Step WaitFor(const ScriptCommand& command);
    Step Press(const ScriptCommand& command, InputSource& source);
    Step Drag(const ScriptCommand& command, InputSource& source);
    Step KeyPress(const ScriptCommand& command, InputSource& source);
    Step Check(const ScriptCommand& command);
    Step TakeScreenshot(const ScriptCommand& command);

    // The element of that name (see the lookup rule above), or nullptr.
    Node* FindElement(const std::string& name) const;
    // The element's centre in screen pixels, or what was found instead.
    Loaded<Vec2> ElementCentre(const std::string& name) const;
    // A point in reference pixels in screen pixels, or what was found instead of a canvas.
    Loaded<Vec2> ReferenceToScreen(Vec2 reference) const;
    // A canvas of the active scene is too new to take presses (UiEventSystem): a press
    // waits for it, as a person's would for the screen to appear.
    bool ScreensSettling() const;
    // At least this many seconds of game time have passed since the command began.
    bool Reached(double seconds) const;
    Step Fail(const ScriptCommand& command, const std::string& expected, const std::string& found);
    void Finish(int exitCode);

    Script script_;
    World& world_;
    QuitRequest quit_;
    bool quitAtEnd_;
    std::ostream* errors_;
    std::size_t next_ = 0;
    Progress progress_;
    bool finished_ = false;
};

} // namespace cw
