// UI automation scripts: parsing (errors name file and line), and playing a tiny demo UI
// through the normal input path, inside a bare world and inside the application.
#include "platform/app/ScriptPlayer.h"

#include "platform/app/Application.h"
#include "platform/app/CommandLine.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cw::Vec2;

// One thirtieth of a second per step. The frame counts expected below rest on it: 15 frames for
// half a second, 30 for one second.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// Compares with a tolerance of a thousandth, because scaled positions are float products that need
// not match exactly. The label tells which point was off.
void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// ---- the demo UI -------------------------------------------------------------------------

// Shows a node once the game time reaches a moment.
class ShowLater final : public cw::Component {
public:
    // Keeps a reference to the target, so that node must outlive this component. The moment is in
    // seconds of game time.
    ShowLater(cw::Node& target, double at) : target_(target), at_(at) {}
    void OnFrame() override {
        // Sets the node active again in each frame from that moment on, so a target hidden later
        // would be shown again by the next call.
        if (GetWorld().GetTime().GameTime() >= at_) {
            target_.SetActive(true);
        }
    }

private:
    cw::Node& target_;
    double at_;
};

// What the input held in each frame.
class InputLog final : public cw::Component {
public:
    // The down and up flags mark a change in this frame, the held flags the state during it.
    // OnFrame fills the members by position, so a change of order here must be made there too.
    struct Frame {
        std::int64_t frame;
        bool spaceDown, spaceHeld, spaceUp, leftHeld;
        bool mouseDown, mouseHeld, mouseUp;
        Vec2 mouse;
    };
    // Static, so tests can read it without looking up the component. It also outlives each world,
    // which is why PlayerWorld and ScriptedApp clear it before a run.
    static inline std::vector<Frame> frames;

    // Adds one record per frame. The input service must be set, as the pointer is dereferenced
    // without a check.
    void OnFrame() override {
        const cw::Input& in = *GetWorld().GetServices().input;
        frames.push_back({GetWorld().GetTime().FrameCount(), in.GetKeyDown(cw::Key::Space),
                          in.GetKey(cw::Key::Space), in.GetKeyUp(cw::Key::Space),
                          in.GetKey(cw::Key::Left), in.GetMouseButtonDown(cw::MouseButton::Primary),
                          in.GetMouseButton(cw::MouseButton::Primary),
                          in.GetMouseButtonUp(cw::MouseButton::Primary), in.MousePosition()});
    }
};

// With the anchor at zero, a position counts from the parent's corner and not from its middle. A
// label centred on a 300 by 120 button is therefore placed at {150, 60}.
cw::Node& Element(cw::Node& parent, const std::string& name, Vec2 centre, Vec2 size) {
    cw::Node& node = parent.CreateChild(name);
    auto& rect = node.AddComponent<cw::RectTransform>();
    rect.SetAnchor(Vec2{0.0f});
    rect.sizeDelta = size;
    rect.anchoredPosition = centre;
    return node;
}

// A canvas with a play button whose clicks count into a score text and make the next
// button interactable, and a panel that appears after one second of game time.
void BuildDemo(cw::Scene& scene) {
    cw::Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<cw::Canvas>();
    canvas.AddComponent<cw::UiEventSystem>();
    canvas.AddComponent<InputLog>();

    // The text must stay a number, because the click listener reads it back with std::stoi.
    cw::Text& score = Element(canvas, "Score", {540, 1700}, {400, 100}).AddComponent<cw::Text>("0");

    // Created before PlayButton, whose listener needs a reference to it. It starts not
    // interactable, so a script can see the first click change that.
    cw::Node& next = Element(canvas, "NextButton", {540, 600}, {300, 120});
    next.AddComponent<cw::Image>();
    next.AddComponent<cw::Button>().SetInteractable(false);

    cw::Node& play = Element(canvas, "PlayButton", {540, 960}, {300, 120});
    play.AddComponent<cw::Image>();
    Element(play, "Label", {150, 60}, {300, 120}).AddComponent<cw::Text>("Play");
    // score and next are themselves references, so capturing them by reference binds to the text
    // and the node, not to this function's locals. The listener keeps working after BuildDemo
    // returns, as long as both live.
    play.AddComponent<cw::Button>().AddListener([&score, &next] {
        // The text is the only counter: "0" becomes "1" on the first click and "2" on the second.
        score.SetText(std::to_string(std::stoi(score.GetText()) + 1));
        next.GetComponent<cw::Button>()->SetInteractable(true);
    });

    cw::Node& late = Element(canvas, "LatePanel", {540, 300}, {600, 200});
    // Hidden at the start, so that waitfor, expect-hidden and the failing clicks have something to
    // act on until ShowLater shows it.
    late.SetActive(false);
    late.AddComponent<cw::Image>();
    Element(late, "Greeting", {300, 100}, {600, 200}).AddComponent<cw::Text>("Welcome back");
    // Game time reaches 1.0 after about thirty steps at normal speed. A waitfor limit of 0.5
    // therefore fails and one of 5 succeeds.
    canvas.AddComponent<ShowLater>(late, 1.0);
}

// ---- a bare world playing a script -----------------------------------------------------------

struct PlayerWorld {
    // Members are built in this order and destroyed in reverse. random must come before world,
    // which is constructed from it, and player comes last so that it goes before the world it
    // drives.
    cw::Random random{1};
    cw::Input input;
    cw::World world{random};
    std::ostringstream errors;
    // Empty until the player's quit callback stores a status; Run uses it as its stop signal.
    std::optional<int> exitCode;
    std::unique_ptr<cw::ScriptPlayer> player;

    // Brings the world to a loaded demo before any script exists. The log is emptied a second time
    // after the loading step, so that frames[0] is the first frame a script can act in.
    explicit PlayerWorld(Vec2 screen = cw::Canvas::kReferenceSize) {
        InputLog::frames.clear();
        cw::Services services;
        // The only service filled in here; InputLog reads it in each frame.
        services.input = &input;
        world.SetServices(services);
        world.RegisterScene({0, "Demo", BuildDemo});
        world.LoadSceneAsync(0);
        input.Source().ScreenResize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Step(); // the demo loads and its canvas fits the screen
        InputLog::frames.clear();
    }

    // Replaces the player and routes the input through it. ASSERT_TRUE returns from this function
    // only; after a script that does not parse, the test itself goes on and Run finds no exit
    // status.
    void Play(const std::string& text) {
        auto parsed = cw::ParseScript(text, "demo.txt");
        ASSERT_TRUE(parsed) << parsed.error;
        // The last argument asks the player to quit when the script ends, so scripts here need no
        // quit line. TheEndOfTheScriptQuitsOnlyWhenAskedTo passes false instead.
        player = std::make_unique<cw::ScriptPlayer>(
            std::move(*parsed.value), world, [this](int code) { exitCode = code; }, true);
        // Sends failure reports to a string, so tests can compare them word for word.
        player->SetErrorStream(errors);
        // The lambda looks up player through this at each call, so this object has to stay where
        // it is while the feeder is set.
        input.SetFeeder([this](cw::InputSource& source) { player->Feed(source); });
    }
    // The input's frame begins before the world's, so components see a press in the same frame in
    // which the script made it.
    void Step() {
        input.BeginFrame();
        world.Frame(kFrame);
    }
    // Steps until the script asks to quit (at most limit frames); returns the status.
    std::optional<int> Run(int limit = 600) {
        // The status is checked before each step, so no further frame runs once the script has
        // quit. The limit of 600 steps is twenty seconds; a script that hangs gives an empty
        // result instead of blocking the test.
        for (int i = 0; i < limit && !exitCode; ++i) {
            Step();
        }
        return exitCode;
    }
    // The pointer to member chooses which flag to look for. The result points into the vector, so
    // it is valid only until another frame is logged; null means the flag was never set.
    const InputLog::Frame* FirstFrame(bool InputLog::Frame::*flag) const {
        for (const auto& f : InputLog::frames) {
            if (f.*flag) {
                return &f;
            }
        }
        return nullptr;
    }
};

// ---- parsing -------------------------------------------------------------------------------

struct BadScript {
    const char* text;
    // Starts with the line number, so each row checks the position as well as the wording.
    const char* message; // what the error must say after "demo.txt:"
};

class ScriptParseErrors : public testing::TestWithParam<BadScript> {};

// rfind with start position 0 can only match at the very beginning, which makes this a test for a
// prefix. Usage hints after the expected text are therefore free to vary.
TEST_P(ScriptParseErrors, NameTheFileAndTheLine) {
    const auto parsed = cw::ParseScript(GetParam().text, "demo.txt");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error.rfind(std::string("demo.txt:") + GetParam().message, 0), 0u)
        << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParseErrors,
    testing::Values(
        BadScript{"jump 3", "1: unknown command \"jump\""},
        BadScript{"# a comment\n\n   \nwait soon", "4: \"soon\" is not a number of seconds"},
        BadScript{"wait -1", "1: \"-1\" is not a number of seconds"},
        // Longer than the game's clock can count, or than a float can place.
        BadScript{"wait 1e10", "1: \"1e10\" is not a number of seconds"},
        BadScript{"tap 1e39 0", "1: \"1e39\" is not a position in reference pixels"},
        BadScript{"wait", "1: wait takes 1 argument (usage: wait SECONDS)"},
        BadScript{"waitfor Panel 1 2", "1: waitfor takes 1 to 2 arguments"},
        BadScript{"click", "1: click takes 1 argument"},
        BadScript{"tap 10 x", "1: \"x\" is not a position in reference pixels"},
        BadScript{"drag 0 0 10 10", "1: drag takes 5 arguments"},
        BadScript{"drag 0 0 10 10 -2", "1: \"-2\" is not a number of seconds"},
        BadScript{"key Tab", "1: unknown key \"Tab\""},
        BadScript{"key Space 1s", "1: \"1s\" is not a number of seconds"},
        BadScript{"expect", "1: expect takes at least 1 argument (usage: expect NAME TEXT)"},
        BadScript{"expect-interactable Play maybe", "1: \"maybe\" is neither yes nor no"},
        BadScript{"quit now", "1: quit takes 0 arguments"},
        BadScript{"wait 1\r\nclick\r\n", "2: click takes 1 argument"}));

// Seventeen lines give sixteen commands, because the comment yields none. Hence c[15], the quit,
// carries line number 17.
TEST(ScriptParse, ReadsEveryCommandWithItsArguments) {
    const auto parsed = cw::ParseScript("wait 0.5\n"
                                        "waitfor Panel\n"
                                        "waitfor Panel 2\n"
                                        "click Play\n"
                                        "tap -10 20.5\n"
                                        "drag 1 2 3 4 0.25\n"
                                        "key Left\n"
                                        "key Escape 1\n"
                                        "expect Score 12  points \n"
                                        "expect Score \n"
                                        "expect Score\n"
                                        "expect-shown A\n"
                                        "expect-hidden B\n"
                                        "expect-interactable C no\n"
                                        "screenshot shot.png\n"
                                        "# the end\n"
                                        "quit\n",
                                        "all.txt");
    ASSERT_TRUE(parsed) << parsed.error;
    const auto& c = parsed.value->commands;
    // Stops the test on a wrong count, since the checks below index the vector directly.
    ASSERT_EQ(c.size(), 16u);
    using Kind = cw::ScriptCommand::Kind;
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].seconds, 0.5);
    // A waitfor without a number takes the player's default limit, while the next line's explicit
    // 2 replaces it.
    EXPECT_EQ(c[1].seconds, cw::ScriptPlayer::kDefaultWaitForTimeout);
    EXPECT_EQ(c[2].seconds, 2.0);
    EXPECT_EQ(c[3].name, "Play");
    // Negative and fractional positions are accepted, unlike negative durations.
    EXPECT_EQ(c[4].from, (Vec2{-10.0f, 20.5f}));
    EXPECT_EQ(c[5].from, (Vec2{1.0f, 2.0f}));
    EXPECT_EQ(c[5].to, (Vec2{3.0f, 4.0f}));
    EXPECT_EQ(c[5].seconds, 0.25);
    EXPECT_EQ(c[6].key, cw::Key::Left);
    // Unset instead of zero: the player holds such a key for one frame, as
    // KeysAreHeldOneFrameOrForTheirSeconds shows.
    EXPECT_FALSE(c[6].seconds);
    EXPECT_EQ(c[7].key, cw::Key::Escape);
    EXPECT_EQ(c[7].seconds, 1.0);
    // expect's text is the rest of the line after one space, spaces and all.
    EXPECT_EQ(c[8].text, "12  points ");
    // "expect Score " with its trailing space and plain "expect Score" both ask for empty text.
    EXPECT_EQ(c[9].text, "");
    EXPECT_EQ(c[10].text, "");
    EXPECT_EQ(c[13].kind, Kind::ExpectInteractable);
    EXPECT_FALSE(c[13].interactable);
    EXPECT_EQ(c[14].name, "shot.png");
    EXPECT_EQ(c[15].kind, Kind::Quit);
    EXPECT_EQ(c[15].line, 17);
    // The line is kept as written, trailing space included, because failure reports repeat it.
    EXPECT_EQ(c[8].source, "expect Score 12  points ");
}

// The three bytes are the UTF-8 byte order mark that some editors put at the start of a file. The
// stored source must lack both the mark and the carriage return.
TEST(ScriptParse, AByteOrderMarkIsSkippedOnlyAtTheStart) {
    const auto marked = cw::ParseScript("\xEF\xBB\xBF"
                                        "wait 1\r\nclick Play\r\n",
                                        "bom.txt");
    ASSERT_TRUE(marked) << marked.error;
    ASSERT_EQ(marked.value->commands.size(), 2u);
    EXPECT_EQ(marked.value->commands[0].kind, cw::ScriptCommand::Kind::Wait);
    EXPECT_EQ(marked.value->commands[0].source, "wait 1");

    // Here the mark becomes part of the command word, so click is no longer recognised. The
    // literal has to be split: c is a hex digit, and "\xBFclick" would read it as part of the
    // escape.
    const auto inside = cw::ParseScript("wait 1\n\xEF\xBB\xBF"
                                        "click Play\n",
                                        "bom.txt");
    EXPECT_FALSE(inside);
    EXPECT_NE(inside.error.find("bom.txt:2: unknown command"), std::string::npos) << inside.error;
}

TEST(ScriptCommandLine, AMissingScriptIsAUsageErrorNamingThePath) {
    const auto parsed = cw::ParseCommandLine({"cubeway", "--script", "/no/such/script.txt"});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.output.find("/no/such/script.txt"), std::string::npos) << parsed.output;

    const cwtest::TempDir dir;
    const auto file = dir.Path() / "ok.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the parser looks for it.
    std::ofstream(file) << "quit\n";
    const auto ok = cw::ParseCommandLine({"cubeway", "--script", file.string()});
    ASSERT_TRUE(ok.options);
    EXPECT_EQ(ok.options->script, file);
}

// ---- playing in a bare world -----------------------------------------------------------------

TEST(ScriptPlayer, DrivesTheDemoThroughClicksWaitsAndChecks) {
    // Follows one run through both kinds of change: clicks raise the score from 0 to 2 and enable
    // NextButton, then time shows the panel. The expect after quit would fail if it ran, so status
    // 0 also proves that quit stops the script.
    PlayerWorld w;
    w.Play("expect Score 0\n"
           "expect PlayButton Play\n" // the text of a child
           "expect-interactable NextButton no\n"
           "expect-hidden LatePanel\n"
           "expect-hidden NoSuchThing\n"
           "click PlayButton\n"
           "expect Score 1\n"
           "expect-interactable NextButton yes\n"
           "click PlayButton\n"
           "expect Score 2\n"
           "waitfor LatePanel 5\n"
           "expect-shown LatePanel\n"
           "expect LatePanel Welcome back\n"
           "quit\n"
           "expect Score 99\n");
    EXPECT_EQ(w.Run(), 0);
    EXPECT_EQ(w.errors.str(), "");
    // The panel appears at one second; the script quits right after it.
    const double now = w.world.GetTime().GameTime();
    EXPECT_GE(now, 1.0);
    // Leaves six frames after the panel's moment for the remaining checks and the quit.
    EXPECT_LT(now, 1.2);
    // Each click is a press in one frame and a release in the next, at the centre.
    int presses = 0;
    for (const auto& f : InputLog::frames) {
        if (f.mouseDown) {
            ++presses;
            // The screen has the reference size here, so PlayButton's centre is the same in pixels
            // as in BuildDemo.
            EXPECT_EQ(f.mouse, (Vec2{540.0f, 960.0f}));
        }
    }
    EXPECT_EQ(presses, 2);
}

struct FailCase {
    const char* script;
    // The complete report: file and line with the command, then what was expected, then what was
    // found.
    const char* report;
};

class ScriptFailures : public testing::TestWithParam<FailCase> {};

// The whole error text is compared, so a second report or a stray line would fail as well.
// Finished must hold too: a failed check ends the script instead of moving on.
TEST_P(ScriptFailures, PrintTheLineWhatWasExpectedAndWhatWasFound) {
    PlayerWorld w;
    w.Play(GetParam().script);
    EXPECT_EQ(w.Run(), cw::ScriptPlayer::kFailureExitCode);
    EXPECT_EQ(w.errors.str(), GetParam().report);
    EXPECT_TRUE(w.player->Finished());
}

// A missing element and a hidden one are reported differently, as the Ghost and LatePanel clicks
// show. An element without a button fails expect-interactable even when the script says no. Canvas
// has no text of its own, so "0" comes from the Score below it.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptFailures,
    testing::Values(
        FailCase{"click PlayButton\nexpect Score 2\n",
                 "demo.txt:2: expect Score 2\nexpected: Score reads \"2\"\nfound: Score reads "
                 "\"1\"\n"},
        FailCase{"# late\nwaitfor LatePanel 0.5\n",
                 "demo.txt:2: waitfor LatePanel 0.5\nexpected: LatePanel shown within 0.5 "
                 "s\nfound: LatePanel hidden\n"},
        FailCase{"click LatePanel\n",
                 "demo.txt:1: click LatePanel\nexpected: LatePanel shown, to click\nfound: "
                 "LatePanel hidden\n"},
        FailCase{"click Ghost\n",
                 "demo.txt:1: click Ghost\nexpected: Ghost shown, to click\nfound: no element "
                 "named Ghost\n"},
        FailCase{"expect-shown LatePanel\n",
                 "demo.txt:1: expect-shown LatePanel\nexpected: LatePanel shown\nfound: "
                 "LatePanel hidden\n"},
        FailCase{"expect-hidden Score\n",
                 "demo.txt:1: expect-hidden Score\nexpected: Score hidden\nfound: Score shown\n"},
        FailCase{"expect-interactable NextButton yes\n",
                 "demo.txt:1: expect-interactable NextButton yes\nexpected: NextButton "
                 "interactable\nfound: NextButton not interactable\n"},
        FailCase{"expect-interactable Score no\n",
                 "demo.txt:1: expect-interactable Score no\nexpected: Score not "
                 "interactable\nfound: Score has no button\n"},
        FailCase{"expect Canvas \n",
                 "demo.txt:1: expect Canvas \nexpected: Canvas reads \"\"\nfound: Canvas reads "
                 "\"0\"\n"}));

TEST(ScriptPlayer, AWaitforTimesOutAfterItsGameTime) {
    PlayerWorld w;
    // Taken before the script begins, because loading the demo has already used a frame of game
    // time.
    const double start = w.world.GetTime().GameTime();
    w.Play("waitfor LatePanel 0.5\n");
    ASSERT_EQ(w.Run(), 3);
    // Fifteen frames of waiting, then the frame in which the failure is reported.
    EXPECT_NEAR(w.world.GetTime().GameTime() - start, 0.5 + 1.0 / 30.0, 1e-9);
}

// At half speed each step adds a sixtieth of a second of game time, so a wait of 1 needs 60 steps.
// Counting real time instead would end it after 30.
TEST(ScriptPlayer, WaitsCountGameTime) {
    PlayerWorld w;
    w.world.GetTime().SetTimeScale(0.5);
    w.Play("wait 1\nkey Space\n");
    ASSERT_EQ(w.Run(), 0);
    const auto* down = w.FirstFrame(&InputLog::Frame::spaceDown);
    ASSERT_NE(down, nullptr);
    // One second of game time at half speed is sixty frames after the first.
    EXPECT_EQ(down->frame - InputLog::frames.front().frame, 60);
}

// Commands run one after another: Space goes down in the first frame and up in the second, and
// only then may Left begin. The loop checks that the two are never held together.
TEST(ScriptPlayer, KeysAreHeldOneFrameOrForTheirSeconds) {
    PlayerWorld w;
    w.Play("key Space\nkey Left 0.5\n");
    ASSERT_EQ(w.Run(), 0);
    const auto& frames = InputLog::frames;
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(frames[0].spaceDown && frames[0].spaceHeld);
    EXPECT_TRUE(frames[1].spaceUp && !frames[1].spaceHeld);
    int leftFrames = 0;
    for (const auto& f : frames) {
        leftFrames += f.leftHeld ? 1 : 0;
        EXPECT_FALSE(f.leftHeld && f.spaceHeld) << "frame " << f.frame;
    }
    EXPECT_EQ(leftFrames, 15); // half a second at 30 frames a second
    // The script must let go of the key before it quits, or it would stay held.
    EXPECT_FALSE(frames.back().leftHeld);
}

struct ScreenCase {
    Vec2 screen;
    // For a 720 by 1600 screen the scale is 720 / 1080, about 0.667, which gives {360, 640}. For
    // 1600 by 720 it is 720 / 1920 = 0.375, which gives {202.5, 360}.
    Vec2 tapAt; // where tap 540 960 lands, in pixels
};

class ScriptPointer : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScriptPointer, TapAndDragLandOnThePixelsOfTheReferencePoints) {
    const ScreenCase c = GetParam();
    // The smaller ratio wins, so the whole 1080 by 1920 reference area fits the screen. Script
    // positions are multiplied by it to get pixels.
    const float scale = std::min(c.screen.x / 1080.0f, c.screen.y / 1920.0f);
    PlayerWorld w(c.screen);
    w.Play("tap 540 960\ndrag 100 200 700 1400 1\n");
    ASSERT_EQ(w.Run(), 0);
    const auto& frames = InputLog::frames;

    // The tap waits for the new canvas to take presses, then lands in one frame.
    std::size_t tap = 0;
    while (tap < frames.size() && !frames[tap].mouseDown) {
        ++tap;
    }
    // The release is read from the following frame, so that one has to exist too.
    ASSERT_LT(tap + 1, frames.size());
    ExpectNear(frames[tap].mouse, c.tapAt, "tap");
    EXPECT_TRUE(frames[tap + 1].mouseUp);

    // The drag: pressed at its start, moved every frame, released at its end.
    const Vec2 from = Vec2{100.0f, 200.0f} * scale;
    const Vec2 to = Vec2{700.0f, 1400.0f} * scale;
    // The frame after the tap holds its release, so the search for the drag's press begins one
    // later.
    std::size_t down = tap + 2;
    while (down < frames.size() && !frames[down].mouseDown) {
        ++down;
    }
    ASSERT_LT(down, frames.size());
    ExpectNear(frames[down].mouse, from, "drag start");
    // Both coordinates must grow in each frame between press and release, so a drag that jumps or
    // pauses fails. The release frame ends the loop and is checked by the lines below it.
    std::size_t up = down + 1;
    for (; up < frames.size() && !frames[up].mouseUp; ++up) {
        EXPECT_TRUE(frames[up].mouseHeld);
        EXPECT_GT(frames[up].mouse.x, frames[up - 1].mouse.x);
        EXPECT_GT(frames[up].mouse.y, frames[up - 1].mouse.y);
    }
    ASSERT_LT(up, frames.size());
    EXPECT_EQ(up - down, 30u); // one second of frames
    ExpectNear(frames[up].mouse, to, "drag end");
    // Half way through, half way along.
    const Vec2 half = frames[down + 15].mouse;
    // The pointer moves evenly over the 30 frames, so frame 15 lies in the middle. The tolerance
    // is wider than in ExpectNear.
    EXPECT_NEAR(half.x, (from.x + to.x) / 2.0f, 1e-2f);
    EXPECT_NEAR(half.y, (from.y + to.y) / 2.0f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptPointer,
                         testing::Values(ScreenCase{{720.0f, 1600.0f}, {360.0f, 640.0f}},
                                         ScreenCase{{1600.0f, 720.0f}, {202.5f, 360.0f}},
                                         ScreenCase{{1080.0f, 1920.0f}, {540.0f, 960.0f}}));

// On a wide screen the canvas is scaled by 0.375, so clicking at the unscaled centre {540, 960}
// would fall below a screen only 720 pixels high.
TEST(ScriptPlayer, AClickFindsItsElementOnAnyScreen) {
    PlayerWorld w({1600.0f, 720.0f});
    w.Play("click PlayButton\nexpect Score 1\nquit\n");
    EXPECT_EQ(w.Run(), 0) << w.errors.str();
}

TEST(ScriptPlayer, AnActiveElementIsFoundBeforeAHiddenOneOfTheSameName) {
    PlayerWorld w;
    // A hidden twin earlier in the scene, and one in the persistent scene.
    cw::Scene& scene = *w.world.ActiveScene();
    // A search that took the first match would stop at this hidden node and read "hidden". The
    // active one lies in another scene, so the lookup has to go on past both.
    cw::Node& twin = scene.CreateNode("Twin");
    twin.SetActive(false);
    twin.AddComponent<cw::Text>("hidden");
    w.world.PersistentScene().CreateNode("Twin").AddComponent<cw::Text>("persistent");
    w.Play("expect Twin persistent\nexpect-shown Twin\n");
    EXPECT_EQ(w.Run(), 0) << w.errors.str();
}

TEST(ScriptPlayer, ScreenshotsWarnWithoutAWindowAndUseTheHookWithOne) {
    {
        // Without a hook, a screenshot only logs a warning and the script carries on to the
        // expect. The block ends this world and its capture before the second case starts.
        const cw::LogCapture log;
        PlayerWorld w;
        w.Play("screenshot a.png\nexpect Score 0\n");
        EXPECT_EQ(w.Run(), 0);
        EXPECT_EQ(log.Count(cw::LogLevel::Warning, "screenshot needs a window"), 1);
    }
    PlayerWorld w;
    w.Play("screenshot a.png\nscreenshot b.png\n");
    std::vector<std::string> written;
    // Set after Play, which creates the player, and before Run. An empty result means the file was
    // written; a text is the reason it was not and becomes the "found" line of the report.
    w.player->screenshot = [&](const std::filesystem::path& file) -> std::optional<std::string> {
        written.push_back(file.string());
        if (file == "b.png") {
            return std::string("disk full");
        }
        return std::nullopt;
    };
    EXPECT_EQ(w.Run(), 3);
    // Both names arrive, so the successful first shot did not end the script, and they come in
    // script order.
    EXPECT_EQ(written, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(w.errors.str(), "demo.txt:2: screenshot b.png\nexpected: a screenshot written to "
                              "b.png\nfound: disk full\n");
}

TEST(ScriptPlayer, TheEndOfTheScriptQuitsOnlyWhenAskedTo) {
    PlayerWorld w;
    auto parsed = cw::ParseScript("expect Score 0\n", "demo.txt");
    ASSERT_TRUE(parsed);
    // Built by hand because Play always asks for a quit at the end. The feeder refers to this
    // local, so the world must not be stepped after the test body ends.
    cw::ScriptPlayer player(
        std::move(*parsed.value), w.world, [&](int code) { w.exitCode = code; }, false);
    w.input.SetFeeder([&](cw::InputSource& source) { player.Feed(source); });
    // Thirty steps are ample for a single check. A failed expect would also call back with a
    // status, so the empty exitCode shows both that the check passed and that nobody asked to
    // quit.
    w.Run(30);
    EXPECT_TRUE(player.Finished());
    EXPECT_FALSE(w.exitCode);
}

// ---- playing inside the application ------------------------------------------------------------

// Sends std::cerr into a string while it lives.
class CerrCapture {
public:
    // buffer_ must be declared before old_: members are initialised in declaration order, and
    // old_'s initialiser already uses the buffer.
    CerrCapture() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    // Runs before the members are destroyed, so std::cerr has its own buffer back before buffer_
    // goes away.
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    // A copy would hold the same old buffer and restore std::cerr while the first object was still
    // capturing.
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string Text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

struct ScriptedApp {
    // Declared before app, so the application is destroyed first, while the folder holding its
    // script and data still exists.
    cwtest::TempDir dir;
    // Tells whether the game's setup callback ran, which a script with a syntax error must
    // prevent.
    bool setUp = false;
    std::unique_ptr<cw::Application> app;

    // Writes the script to a file, because the application takes a path and parses it during
    // Initialize. The frame limit keeps a script that never finishes from running forever.
    ScriptedApp(const std::string& script, bool fast, std::int64_t frames = 3000) {
        const auto file = dir.Path() / "demo.txt";
        std::ofstream(file) << script;
        cw::AppOptions options;
        options.headless = true;
        options.fast = fast;
        options.frames = frames;
        options.dataDir = dir.Path() / "data";
        options.seed = 1;
        options.analytics = false;
        options.script = file;
        app = std::make_unique<cw::Application>(options);
    }
    // Returns nothing when start-up succeeded and the exit status when it did not, so tests assert
    // that the result is empty before they call Run.
    std::optional<int> Initialize() {
        InputLog::frames.clear();
        cw::GameDefinition game;
        game.setup = [this](cw::Application& a) {
            setUp = true;
            a.GetWorld().RegisterScene({0, "Demo", BuildDemo});
        };
        return app->Initialize(game);
    }
};

TEST(ScriptedApplication, AFailedExpectExitsWithStatusThreeAndTheReport) {
    ScriptedApp s("waitfor LatePanel\nclick PlayButton\nexpect Score 5\nexpect Score 1\n", true);
    ASSERT_FALSE(s.Initialize());
    // Begins after Initialize, so that start-up output cannot get into the text compared below.
    const CerrCapture err;
    EXPECT_EQ(s.app->Run(), 3);
    const std::string file = (s.dir.Path() / "demo.txt").string();
    EXPECT_EQ(err.Text(), file + ":3: expect Score 5\nexpected: Score reads \"5\"\nfound: Score "
                                 "reads \"1\"\n");
}

// The script holds a real escape byte, from a sequence that clears a terminal. It must be made
// visible both in the repeated command line and in the expected text.
TEST(ScriptedApplication, TheReportPrintsControlCharactersOfTheScriptEscaped) {
    ScriptedApp s("click PlayButton\nexpect Score 1\x1b[2J\n", true);
    ASSERT_FALSE(s.Initialize());
    const CerrCapture err;
    EXPECT_EQ(s.app->Run(), 3);
    const std::string file = (s.dir.Path() / "demo.txt").string();
    EXPECT_EQ(err.Text(), file + ":2: expect Score 1\\x1b[2J\nexpected: Score reads "
                                 "\"1\\x1b[2J\"\nfound: Score reads \"1\"\n");
}

TEST(ScriptedApplication, QuitAndTheEndOfAFastHeadlessScriptExitWithZero) {
    // The first script ends by quit, and its last expect would give status 3 if it were reached.
    // The second has no quit and ends because a headless fast run stops with its script.
    for (const char* script : {"click PlayButton\nexpect Score 1\nquit\nexpect Score 7\n",
                               "click PlayButton\nexpect Score 1\n"}) {
        ScriptedApp s(script, true);
        ASSERT_FALSE(s.Initialize());
        EXPECT_EQ(s.app->Run(), 0) << script;
        // The click waits for the new canvas to take presses (0.3 s after it is drawn).
        EXPECT_LT(s.app->GetWorld().GetTime().FrameCount(), 20) << script;
    }
}

TEST(ScriptedApplication, WithoutFastTheGameGoesOnAfterTheScript) {
    // The script needs no more than a moment, so the limit of 5 frames is what ends this run,
    // again with status 0.
    ScriptedApp s("expect Score 0\n", false, 5);
    ASSERT_FALSE(s.Initialize());
    EXPECT_EQ(s.app->Run(), 0);
    EXPECT_EQ(s.app->GetWorld().GetTime().FrameCount(), 5); // ended by the frame limit
}

// The script is parsed before the setup callback is called, so a bad line costs no game start.
// Status 2 is the same as for a wrong command line, whereas a check that fails while playing gives
// 3.
TEST(ScriptedApplication, ASyntaxErrorStopsStartUpBeforeTheGameIsSetUp) {
    const cw::LogCapture log;
    ScriptedApp s("wait 1\nclick\n", true);
    EXPECT_EQ(s.Initialize(), 2);
    EXPECT_FALSE(s.setUp);
    const std::string file = (s.dir.Path() / "demo.txt").string();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, file + ":2: click takes 1 argument"), 1);
}

} // namespace
