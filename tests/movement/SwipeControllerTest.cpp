// The swipe input: tracking one finger (or the mouse), the joystick vector with its cap
// and dead zone, the stationary rule, the keyboard sample, starting the run and switching
// off at the level's completion.
#include "movement/SwipeController.h"

#include "core/Event.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/store/Store.h"
#include "support/RunCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using cw::Vec2;

// Every frame in these tests lasts a thirtieth of a second, but the checks count frames and
// phases, not seconds.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
// A screen 1280 pixels wide: with the default joystickScreenMult of 20, 64 pixels make a
// joystick length of 1 exactly, and 44.8 pixels the dead zone's edge of 0.7.
constexpr int kScreenWidth = 1280;
constexpr float kEdge = 44.8f;

using cwtest::RunCounter;

// A world with an input, a game manager and a swipe input on its own node.
struct SwipeWorld {
    // Declared before the world, which is constructed from it: members are initialised in the
    // order of their declaration.
    cw::Random random{1};
    cw::World world{random};
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};
    cw::Input input;
    RunCounter started;
    // Both pointers are null until the constructor body fills them, because their components are
    // created only once the world has its services.
    GameManager* manager = nullptr;
    SwipeController* swipe = nullptr;

    explicit SwipeWorld(bool touchControls) {
        cw::Services services;
        services.store = &store;
        services.input = &input;
        world.SetServices(services);
        // The width sets the scale of every expected value: 1280 / 20 = 64 pixels per unit of
        // joystick length, so a drag of 128 pixels reads 2.
        input.Source().ScreenResize(kScreenWidth, 720);
        manager = &world.CreateNode("game manager").AddComponent<GameManager>();
        swipe = &world.CreateNode("swipe").AddComponent<SwipeController>();
        // The same flag is read back by Press, Drag and Release, so one test body drives whichever
        // path the controller is listening to.
        swipe->SetTouchControls(touchControls);
    }

    cw::InputSource& Src() { return input.Source(); }
    // One frame as the application runs it: input first, then the world.
    void Step() {
        input.BeginFrame();
        world.Frame(kFrame);
    }
    void Press(Vec2 p) {
        if (swipe->TouchControls()) {
            Src().FingerDown(0, p);
        } else {
            Src().MouseDown(cw::MouseButton::Primary, p);
        }
    }
    // A mouse move carries no button, so it only counts as a drag while an earlier Press is still
    // held; a finger move names its finger, here 0.
    void Drag(Vec2 p) {
        if (swipe->TouchControls()) {
            Src().FingerMove(0, p);
        } else {
            Src().MouseMove(p);
        }
    }
    void Release(Vec2 p) {
        if (swipe->TouchControls()) {
            Src().FingerUp(0, p);
        } else {
            Src().MouseUp(cw::MouseButton::Primary, p);
        }
    }
    SwipeInputData Sample() const { return swipe->GetSwipeInputData(); }
};

// Both paths: the touch screen (a phone) and the mouse (elsewhere).
struct SwipePaths : testing::TestWithParam<bool> {};
std::string PathName(const testing::TestParamInfo<bool>& param) {
    return param.param ? "Touch" : "Mouse";
}
// Each test of this suite runs twice, with true named Touch and false named Mouse.
INSTANTIATE_TEST_SUITE_P(Input, SwipePaths, testing::Values(true, false), PathName);

TEST_P(SwipePaths, DragGivesTheJoystickWithItsDeadZoneAndCap) {
    struct Case {
        std::string name;
        Vec2 from;
        Vec2 to;
        // Scales swipeX but not dir: 128 pixels at 0.5 give a dir.x of 2 and a swipeX of 1.
        float speedMult;
        SwipeInputType type;
        // The joystick after dead zone and cap. The dead zone looks at x alone and clears both
        // axes: 44.8 pixels across and 300 up still give (0, 0). The cap shortens 1000 / 64 = 15.6
        // to 6.
        Vec2 dir;
        float swipeX;
    };
    const std::vector<Case> cases = {
        {"right at the dead zone's edge",
         {0, 300},
         {kEdge, 300},
         1,
         SwipeInputType::NO_MOVE,
         {0, 0},
         0},
        {"left at the dead zone's edge",
         {kEdge, 300},
         {0, 300},
         1,
         SwipeInputType::NO_MOVE,
         {0, 0},
         0},
        {"inside the dead zone, whatever the vertical",
         {0, 300},
         {kEdge, 600},
         1,
         SwipeInputType::NO_MOVE,
         {0, 0},
         0},
        {"right", {0, 300}, {64, 300}, 1, SwipeInputType::RIGHT_MOVE, {1, 0}, 1},
        {"left and up", {64, 300}, {0, 364}, 1, SwipeInputType::LEFT_MOVE, {-1, 1}, -1},
        {"speed multiplier", {0, 300}, {128, 300}, 0.5f, SwipeInputType::RIGHT_MOVE, {2, 0}, 1},
        {"far beyond the cap", {0, 300}, {1000, 300}, 1, SwipeInputType::RIGHT_MOVE, {6, 0}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeWorld w(GetParam());
        w.swipe->speed_mult = c.speedMult;
        w.Press(c.from);
        // The press gets a frame of its own, which puts the joystick centre at the case's starting
        // point before the drag moves away from it.
        w.Step();
        w.Drag(c.to);
        w.Step();
        EXPECT_TRUE(w.swipe->isTouching);
        EXPECT_EQ(w.swipe->GetSwipeInputDirection(), c.type);
        EXPECT_EQ(w.Sample().swipeInputType, c.type);
        EXPECT_NEAR(w.swipe->dir.x, c.dir.x, 1e-5f);
        EXPECT_NEAR(w.swipe->dir.y, c.dir.y, 1e-5f);
        EXPECT_NEAR(w.Sample().swipeX, c.swipeX, 1e-5f);
        // Stays 0 even though the pointer moved: the drag reaches the sample through swipeX alone.
        EXPECT_EQ(w.Sample().fingerDeltaPos, 0.0f);
    }
}

TEST_P(SwipePaths, ADiagonalDragBeyondTheCapKeepsItsDirectionAtLengthDirMax) {
    SwipeWorld w(GetParam());
    w.Press({0, 0});
    w.Step();
    // 900 / 64 is about 14.1 on each axis, a length of about 19.9. Scaled down to 6 as a whole it
    // leaves about 4.24 per axis; capping each axis by itself would leave a length of about 8.5.
    w.Drag({900, 900});
    w.Step();
    EXPECT_NEAR(glm::length(w.swipe->dir), 6.0f, 1e-5f);
    EXPECT_NEAR(w.swipe->dir.x, w.swipe->dir.y, 1e-5f);
    // deltaDir is the change of dir since the last frame, taken after the cap, so a first drag
    // from the centre gives the capped vector itself.
    EXPECT_NEAR(w.swipe->deltaDir.x, w.swipe->dir.x, 1e-5f) << "from (0, 0) the frame before";
}

TEST_P(SwipePaths, TrackingFlagsMarkTheFramesWhereTrackingBeganAndEnded) {
    SwipeWorld w(GetParam());
    w.Press({0, 300});
    w.Step();
    EXPECT_TRUE(w.swipe->isTouchDown);
    EXPECT_TRUE(w.swipe->isTouching);
    w.Drag({128, 300});
    w.Step();
    // The flag lasts for the one frame in which tracking began, while isTouching stays on until
    // the release.
    EXPECT_FALSE(w.swipe->isTouchDown);
    EXPECT_FLOAT_EQ(w.swipe->deltaDir.x, 2.0f);
    // Released where the drag ended, 2 units from the centre, so the zero dir below comes from the
    // lift and not from the position.
    w.Release({128, 300});
    w.Step();
    EXPECT_TRUE(w.swipe->isTouchUp);
    EXPECT_FALSE(w.swipe->isTouching);
    EXPECT_EQ(w.swipe->dir, Vec2(0, 0));
    EXPECT_EQ(w.Sample().swipeX, 0.0f);
    w.Step();
    EXPECT_FALSE(w.swipe->isTouchUp);
}

TEST_P(SwipePaths, APressOutsideTheUIStartsTheRunOnlyWhileTheGameHasNotStarted) {
    struct Case {
        std::string name;
        bool hasGameStarted;
        Vec2 at;
        // Kept apart from the run count because the two differ: once the game has started, a press
        // is still tracked but starts no run.
        bool tracks;
        int runs;
    };
    // The UI covers the left 100 pixels of the screen.
    const std::vector<Case> cases = {
        {"outside the UI, not started", false, {600, 300}, true, 1},
        {"outside the UI, already started", true, {600, 300}, true, 0},
        {"on the UI", false, {50, 300}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeWorld w(GetParam());
        // The pointer's id is ignored and only its position counts, so the same strip blocks the
        // finger and the mouse.
        w.input.SetPointerOverUIQuery([](int, Vec2 p) { return p.x < 100.0f; });
        w.manager->hasGameStarted = c.hasGameStarted;
        w.Press(c.at);
        w.Step();
        EXPECT_EQ(w.swipe->isTouching, c.tracks);
        EXPECT_EQ(w.started.runs, c.runs);
        // Dragging off the UI afterwards does not start or track anything either.
        w.Drag({900, 300});
        w.Step();
        EXPECT_EQ(w.swipe->isTouching, c.tracks);
        // For the first case this also shows that dragging on does not count a second run: the
        // total stays 1.
        EXPECT_EQ(w.started.runs, c.runs);
    }
}

TEST_P(SwipePaths, TheLevelsCompletionSwitchesTheInputOffAndKeepsTheLastSample) {
    SwipeWorld w(GetParam());
    // Set before the first press so that it starts no run; the count checked at the end is then 0
    // unless a later press is heard.
    w.manager->hasGameStarted = true;
    w.Press({0, 300});
    w.Step();
    w.Drag({128, 300});
    w.Step();
    EventManager::LevelCompleted(4);
    // Checked before another frame runs: the node is switched off, and its subscription dropped,
    // within the event call itself.
    EXPECT_FALSE(w.swipe->GetNode().ActiveSelf());
    EXPECT_EQ(EventManager::onLevelCompleted.CountOf(w.swipe), 0u);

    // With the game marked as not started, the press at 600 would start a run if the controller
    // still listened. Left at true, the check for 0 runs would prove nothing.
    w.manager->hasGameStarted = false;
    w.Release({128, 300});
    w.Step();
    w.Press({600, 300});
    w.Step();
    // If heard, 600 pixels would read 9.4 and be capped to 6, so the 2 found below can only be the
    // sample from before the completion.
    w.Drag({1200, 300});
    w.Step();
    EXPECT_EQ(w.started.runs, 0);
    // Still true after the release, because the switched-off controller no longer updates its
    // flags.
    EXPECT_TRUE(w.swipe->isTouching);
    EXPECT_FLOAT_EQ(w.Sample().swipeX, 2.0f);
    EXPECT_EQ(w.Sample().swipeInputType, SwipeInputType::RIGHT_MOVE);
}

TEST(SwipeKeyboard, WithNothingTrackedTheArrowKeysGiveAFullDeflection) {
    struct Case {
        std::vector<cw::Key> held;
        SwipeInputType type;
        Vec2 dir;
    };
    // Two keys together are held to the same length of 6 as one key, hence 6 / sqrt(2) per axis.
    const float diagonal = 6.0f / std::sqrt(2.0f); // about 4.24
    // A and S act as left and down. Up alone has no x, so it falls in the dead zone and its
    // vertical part is cleared too.
    const std::vector<Case> cases = {
        {{cw::Key::Right}, SwipeInputType::RIGHT_MOVE, {6, 0}},
        {{cw::Key::Left}, SwipeInputType::LEFT_MOVE, {-6, 0}},
        {{cw::Key::Right, cw::Key::Up}, SwipeInputType::RIGHT_MOVE, {diagonal, diagonal}},
        {{cw::Key::A, cw::Key::S}, SwipeInputType::LEFT_MOVE, {-diagonal, -diagonal}},
        {{cw::Key::Up}, SwipeInputType::NO_MOVE, {0, 0}},
        {{}, SwipeInputType::NO_MOVE, {0, 0}},
    };
    // The keys work the same with touch controls on or off, as long as nothing is tracked.
    for (bool touch : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.held.size()) + " keys, touch " + std::to_string(touch));
            SwipeWorld w(touch);
            for (cw::Key k : c.held) {
                w.Src().KeyDown(k);
            }
            w.Step();
            EXPECT_FALSE(w.swipe->isTouching);
            EXPECT_EQ(w.Sample().swipeInputType, c.type);
            EXPECT_NEAR(w.swipe->dir.x, c.dir.x, 1e-5f);
            EXPECT_NEAR(w.swipe->dir.y, c.dir.y, 1e-5f);
            EXPECT_NEAR(w.Sample().swipeX, c.dir.x, 1e-5f);
            // Stays zero although dir jumps from 0 to 6 in this frame: the keys do not feed
            // deltaDir.
            EXPECT_EQ(w.swipe->deltaDir, Vec2(0, 0));
        }
    }

    // A tracked press wins over the keys: held still at its centre it reads no move.
    SwipeWorld w(false);
    // Both arrive in the same frame. Were the keys to win, the sample would read RIGHT_MOVE.
    w.Src().KeyDown(cw::Key::Right);
    w.Press({600, 300});
    w.Step();
    EXPECT_EQ(w.Sample().swipeInputType, SwipeInputType::NO_MOVE);
}

// These tests need several fingers and single phases, so they mostly feed the input source
// directly instead of using Press and Drag.
struct SwipeTouch : testing::Test {
    SwipeWorld w{true};
};

TEST_F(SwipeTouch, TenStationaryPhasesZeroTheSampleUntilTheFingerMovesAgain) {
    w.Src().FingerDown(0, {0, 300});
    w.Step();
    w.Src().FingerMove(0, {128, 300});
    w.Step();
    // The frames of the press and of the move do not count as still. The sample keeps 2 through
    // the ninth still frame and drops to 0 at the tenth.
    for (int still = 1; still <= 12; ++still) {
        w.Step();
        EXPECT_FLOAT_EQ(w.swipe->dir.x, 2.0f) << still;
        EXPECT_FLOAT_EQ(w.Sample().swipeX, still < 10 ? 2.0f : 0.0f) << still;
    }
    // Only swipeX is zeroed; dir and the move type go on showing the held drag.
    EXPECT_EQ(w.Sample().swipeInputType, SwipeInputType::RIGHT_MOVE);
    // 192 / 64 = 3, still measured from the press at 0: the pause does not move the joystick
    // centre.
    w.Src().FingerMove(0, {192, 300});
    w.Step();
    EXPECT_FLOAT_EQ(w.Sample().swipeX, 3.0f);
}

TEST_F(SwipeTouch, EveryStillFingerCountsTowardsTheStationaryRule) {
    w.Src().FingerDown(0, {0, 300});
    w.Src().FingerDown(1, {700, 300});
    w.Step();
    // Finger 0 moves in this frame and adds nothing. One counter serves both fingers, so the limit
    // of ten comes after six frames here instead of ten.
    w.Src().FingerMove(0, {128, 300});
    w.Step(); // finger 1 still: 1
    for (int i = 0; i < 4; ++i) {
        w.Step(); // two more per frame: 3, 5, 7, 9
    }
    EXPECT_FLOAT_EQ(w.Sample().swipeX, 2.0f);
    w.Step(); // 11
    EXPECT_EQ(w.Sample().swipeX, 0.0f);
}

TEST_F(SwipeTouch, ASecondFingerIsIgnoredAndAnyLiftStopsTheTracking) {
    w.Src().FingerDown(0, {0, 300});
    w.Step();
    EXPECT_EQ(w.started.runs, 1);
    w.Src().FingerDown(1, {700, 300});
    w.Src().FingerMove(0, {128, 300});
    w.Step();
    EXPECT_FALSE(w.swipe->isTouchDown);
    w.Src().FingerMove(1, {100, 300}); // far left: the finger still does not take over
    w.Step();
    // Finger 0 still steers from 128 pixels. Had finger 1 taken over, its move of 600 pixels to
    // the left would read -6.
    EXPECT_FLOAT_EQ(w.swipe->dir.x, 2.0f);

    // The second finger lifts: tracking stops although finger 0 is still down.
    w.Src().FingerUp(1, {100, 300});
    w.Step();
    EXPECT_TRUE(w.swipe->isTouchUp);
    EXPECT_FALSE(w.swipe->isTouching);
    EXPECT_EQ(w.Sample().swipeX, 0.0f);

    // Finger 0 is not taken again by moving right, only by moving left.
    w.Src().FingerMove(0, {300, 300});
    w.Step();
    EXPECT_FALSE(w.swipe->isTouching);
    w.Src().FingerMove(0, {250, 300});
    w.Step();
    EXPECT_TRUE(w.swipe->isTouchDown);
    EXPECT_EQ(w.swipe->dir, Vec2(0, 0)) << "the joystick centre is where it was taken";
    // 64 pixels left of 250, where the finger was taken, gives -1. Measured from the first press
    // at 0 it would read about +2.9.
    w.Src().FingerMove(0, {186, 300});
    w.Step();
    EXPECT_FLOAT_EQ(w.swipe->dir.x, -1.0f);
    EXPECT_EQ(w.started.runs, 1) << "taking a moving finger never starts the run";
}

TEST_F(SwipeTouch, AFingerTakenAwayWithoutALiftHoldsTheTrackingUntilAnyTouchEnds) {
    w.Src().FingerDown(0, {0, 300});
    w.Step();
    w.Src().FingerMove(0, {128, 300});
    w.Step();
    w.Src().FingerCancel(0);
    w.Step();
    EXPECT_TRUE(w.swipe->isTouching) << "a cancelled phase does nothing itself";

    // The finger is no longer reported: still tracked, the joystick back at its centre.
    w.Step();
    // Losing the finger ends the steering but not the tracking, so dir returns to zero without
    // isTouchUp being raised.
    EXPECT_TRUE(w.swipe->isTouching);
    EXPECT_FALSE(w.swipe->isTouchUp);
    EXPECT_EQ(w.swipe->dir, Vec2(0, 0));
    EXPECT_EQ(w.Sample().swipeX, 0.0f);
    EXPECT_EQ(w.Sample().swipeInputType, SwipeInputType::NO_MOVE);

    // A new finger is not taken while the old one holds the tracking ...
    w.Src().FingerDown(5, {600, 300});
    w.Step();
    EXPECT_FALSE(w.swipe->isTouchDown);
    // A move to the left is what takes a free finger, so the zero dir below shows that the lost
    // finger still blocks it.
    w.Src().FingerMove(5, {472, 300});
    w.Step();
    EXPECT_EQ(w.swipe->dir, Vec2(0, 0));
    // ... but its lift releases the tracking, and the next touch steers.
    w.Src().FingerUp(5, {472, 300});
    w.Step();
    EXPECT_TRUE(w.swipe->isTouchUp);
    EXPECT_FALSE(w.swipe->isTouching);
    w.Src().FingerDown(6, {600, 300});
    w.Step();
    EXPECT_TRUE(w.swipe->isTouchDown);
    // The same 128 pixels to the left that had no effect with finger 5 now give -2.
    w.Src().FingerMove(6, {472, 300});
    w.Step();
    EXPECT_FLOAT_EQ(w.swipe->dir.x, -2.0f);
}

} // namespace
