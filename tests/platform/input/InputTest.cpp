// The engine's input: events injected into the source become per-frame state at each
// BeginFrame.
#include "platform/input/Input.h"
#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using cw::Input;
using cw::InputSource;
using cw::Key;
using cw::MouseButton;
using cw::TouchPhase;
using cw::Vec2;

// What one finger's touch looks like after each frame of a script: a phase, or nothing
// when the finger is no longer reported.
struct PhaseCase {
    // Shown by SCOPED_TRACE when a check fails, to tell which script it was.
    std::string name;
    // Events injected before each frame.
    std::vector<std::function<void(InputSource&)>> frames;
    // One entry per entry of `frames`. The loop runs over `frames` and indexes this list without a
    // check, so it must not be shorter.
    std::vector<std::optional<TouchPhase>> expected;
};

// Every script uses finger 3. Its events go in first, then BeginFrame turns them into state, and
// only then is the touch read.
TEST(InputTouchPhases, FollowTheInjectedEventsFrameByFrame) {
    const auto none = [](InputSource&) {};
    const auto down = [](InputSource& s) { s.FingerDown(3, {100, 200}); };
    const auto move = [](InputSource& s) { s.FingerMove(3, {130, 200}); };
    const auto up = [](InputSource& s) { s.FingerUp(3, {130, 200}); };
    const auto cancel = [](InputSource& s) { s.FingerCancel(3); };
    // Down and up arrive before the same BeginFrame. The touch must still show Began for one frame
    // and Ended for the next, so that code watching for Began does not miss a quick tap.
    const auto tap = [](InputSource& s) {
        s.FingerDown(3, {100, 200});
        s.FingerUp(3, {100, 200});
    };
    const auto moveBack = [](InputSource& s) {
        s.FingerMove(3, {160, 200});
        s.FingerMove(3, {130, 200});
    };
    const std::vector<PhaseCase> cases = {
        {"held still",
         {down, none, none},
         {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Stationary}},
        {"drag then lift",
         {down, move, none, up, none},
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
          std::nullopt}},
        {"cancelled",
         {down, cancel, none},
         {TouchPhase::Began, TouchPhase::Cancelled, std::nullopt}},
        {"tap between two frames",
         {tap, none, none},
         {TouchPhase::Began, TouchPhase::Ended, std::nullopt}},
        {"moves that come back to the start are still a move",
         {down, moveBack},
         {TouchPhase::Began, TouchPhase::Moved}},
        {"events for a finger that is not down", {move, up}, {std::nullopt, std::nullopt}},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Input for each script, so that a finger left down by one cannot affect the next.
        Input input;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            c.frames[f](input.Source());
            input.BeginFrame();
            const cw::Touch* touch = input.FindTouch(3);
            // Presence is checked before the phase. A mismatch ends the whole test, including the
            // remaining scripts, while the `if` below only skips frames where no touch is
            // expected.
            ASSERT_EQ(touch != nullptr, c.expected[f].has_value()) << "frame " << f;
            if (touch) {
                EXPECT_EQ(touch->phase, *c.expected[f]) << "frame " << f;
            }
        }
    }
}

TEST(InputTouches, ReportPositionAndMovementSinceThePreviousFrame) {
    Input input;
    input.Source().FingerDown(1, {100, 50});
    input.BeginFrame();
    // On its first frame a touch has no earlier position to compare with, so its movement is zero.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

    input.Source().FingerMove(1, {120, 60});
    // Two moves in one frame: the last position wins and the delta runs from the previous frame's
    // position, 90 - 100 = -10 and 70 - 50 = 20. The stop at {120, 60} leaves no trace.
    input.Source().FingerMove(1, {90, 70});
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).position, Vec2(90, 70));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(-10, 20));

    // With no new event the delta must fall back to zero; a stale one would keep a drag moving.
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));
}

TEST(InputTouches, AreListedInTouchDownOrderAndDropOutWhenTheyEnd) {
    Input input;
    // The higher id goes down first, so a list sorted by finger id would fail the checks below.
    input.Source().FingerDown(7, {10, 10});
    input.BeginFrame();
    input.Source().FingerDown(2, {20, 20});
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 2u);
    EXPECT_EQ(input.GetTouch(0).fingerId, 7);
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);

    input.Source().FingerUp(7, {10, 10});
    // The first BeginFrame still lists finger 7 as ended and the second drops it. Finger 2 then
    // moves from index 1 to index 0, so an index does not identify a finger across frames;
    // `fingerId` does.
    input.BeginFrame();
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1u);
    EXPECT_EQ(input.GetTouch(0).fingerId, 2);
}

TEST(InputTouches, AFingerTouchingDownAgainBeforeItsEndIsGoneStartsANewTouchNextFrame) {
    Input input;
    input.Source().FingerDown(1, {10, 10});
    input.BeginFrame();
    input.Source().FingerUp(1, {10, 10});
    // The same id goes up and down before one BeginFrame. The end is reported first and the new
    // touch is held back a frame, so neither Ended nor Began is lost. No further event is needed
    // for it to appear.
    input.Source().FingerDown(1, {50, 50});
    input.BeginFrame();
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Ended);
    input.BeginFrame();
    ASSERT_NE(input.FindTouch(1), nullptr);
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Began);
    EXPECT_EQ(input.FindTouch(1)->position, Vec2(50, 50));
}

TEST(InputMouse, WentDownAndWentUpLastOneFrameAndHeldLastsUntilTheRelease) {
    Input input;
    // The one source is kept and fed across all the frames below; its events show in `input` only
    // after the next BeginFrame.
    auto& s = input.Source();
    s.MouseDown(MouseButton::Primary, {40, 60});
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Primary));
    EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::Secondary));
    EXPECT_EQ(input.MousePosition(), Vec2(40, 60));

    s.MouseMove({70, 60});
    input.BeginFrame();
    EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Primary));
    // 70 - 40 = 30, measured from the position of the press in the previous frame.
    EXPECT_EQ(input.MouseDelta(), Vec2(30, 0));

    s.MouseUp(MouseButton::Primary, {75, 60});
    input.BeginFrame();
    // In the release frame the up flag is set and the held state is already false, so code that
    // acts on a release should not also require the button to be held.
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Primary));
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Primary));

    input.BeginFrame();
    EXPECT_FALSE(input.GetMouseButtonUp(MouseButton::Primary));
    EXPECT_EQ(input.MouseDelta(), Vec2(0, 0));

    // A click between two frames sets both flags in one frame.
    s.MouseDown(MouseButton::Primary, {75, 60});
    s.MouseUp(MouseButton::Primary, {75, 60});
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Primary));
    // The held state is the one at the end of the frame, so code that polls only this would miss
    // such a click.
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Primary));
}

TEST(InputAxes, ReadTheHeldArrowAndLetterKeys) {
    struct Case {
        std::vector<Key> held;
        float horizontal;
        float vertical;
    };
    // Opposite keys cancel to 0. Right and Up together give 1 on each axis: the pair is not scaled
    // to unit length, so a diagonal is longer than a straight move.
    const std::vector<Case> cases = {
        {{}, 0, 0},
        {{Key::Right}, 1, 0},
        {{Key::D}, 1, 0},
        {{Key::Left}, -1, 0},
        {{Key::A}, -1, 0},
        {{Key::Up}, 0, 1},
        {{Key::W}, 0, 1},
        {{Key::Down}, 0, -1},
        {{Key::S}, 0, -1},
        {{Key::Left, Key::Right}, 0, 0},
        {{Key::Right, Key::Up}, 1, 1},
        {{Key::Space}, 0, 0},
    };
    for (const Case& c : cases) {
        Input input;
        for (Key k : c.held) {
            input.Source().KeyDown(k);
        }
        input.BeginFrame();
        EXPECT_EQ(input.GetAxisRaw("Horizontal"), c.horizontal) << c.held.size() << " keys";
        EXPECT_EQ(input.GetAxisRaw("Vertical"), c.vertical) << c.held.size() << " keys";
    }

    Input input;
    input.Source().KeyDown(Key::Right);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Right));
    input.Source().KeyUp(Key::Right);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(Key::Right));
    EXPECT_FALSE(input.GetKey(Key::Right));
    // The axis returns to 0 in the very frame of the release, with no smoothing.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
}

TEST(InputAxes, AnUnknownNameReadsZeroAndIsReportedOnce) {
    cw::LogCapture log;
    Input input;
    // With Right held, the correctly spelled axis would read 1, so the zeros below come from the
    // unknown name and not from idle keys.
    input.Source().KeyDown(Key::Right);
    input.BeginFrame();
    EXPECT_EQ(input.GetAxisRaw("Horizontl"), 0.0f);
    // The second read checks that the error is logged once per name and not on every call, which
    // would flood the log when read each frame.
    EXPECT_EQ(input.GetAxisRaw("Horizontl"), 0.0f);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "no axis named \"Horizontl\""), 1);
}

TEST(InputScreen, TakesResizesAndRejectsEmptySizes) {
    cw::LogCapture log;
    Input input;
    // Before any resize event the default size applies.
    EXPECT_EQ(input.ScreenWidth(), Input::kDefaultScreenWidth);
    input.Source().ScreenResize(720, 1280);
    input.BeginFrame();
    EXPECT_EQ(input.ScreenWidth(), 720);
    EXPECT_EQ(input.ScreenHeight(), 1280);
    // One zero dimension is enough to reject the resize: the width stays at 720 and an error is
    // logged.
    input.Source().ScreenResize(0, 1280);
    input.BeginFrame();
    EXPECT_EQ(input.ScreenWidth(), 720);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "screen resize to 0x1280"), 1);
}

TEST(InputPointerOverUI, AsksTheHookWithThePointersPosition) {
    Input input;
    input.Source().FingerDown(4, {50, 10});
    input.Source().FingerDown(5, {500, 10});
    input.Source().MouseMove({60, 10});
    input.BeginFrame();
    // Without a query installed the answer is false, even for a finger that is down.
    EXPECT_FALSE(input.IsPointerOverUI(4)) << "no UI until the screens plug in";

    // A button covers the left 100 pixels.
    input.SetPointerOverUIQuery([](int, Vec2 p) { return p.x < 100.0f; });
    // No BeginFrame is needed after installing the query: it is asked at the time of the call,
    // with the position from the current frame. Finger 4 is at x = 50, inside the button, and
    // finger 5 at x = 500, outside it.
    EXPECT_TRUE(input.IsPointerOverUI(4));
    EXPECT_FALSE(input.IsPointerOverUI(5));
    // Finger 9 has no touch and so no position to ask about, and the answer is false.
    EXPECT_FALSE(input.IsPointerOverUI(9)) << "a finger that is not down";
    // The mouse has its own pointer id and is tested at its own position, x = 60.
    EXPECT_TRUE(input.IsPointerOverUI(Input::kMousePointerId));
}

TEST(InputFeeder, InjectsBeforeTheFrameIsComputed) {
    Input input;
    int calls = 0;
    input.SetFeeder([&calls](InputSource& s) {
        // `calls` is compared before it is raised, so the key goes down on the second call only:
        // the first BeginFrame sees 0, the second sees 1.
        if (calls++ == 1) {
            s.KeyDown(Key::Left);
        }
    });
    input.BeginFrame();
    EXPECT_FALSE(input.GetKey(Key::Left));
    input.BeginFrame();
    // The key shows as pressed in the same BeginFrame that called the feeder. If the feeder ran
    // after the state was computed, it would appear a frame late.
    EXPECT_TRUE(input.GetKeyDown(Key::Left));
    // Two frames, two calls: the feeder runs exactly once per BeginFrame.
    EXPECT_EQ(calls, 2);
}

} // namespace
