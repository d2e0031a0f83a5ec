// Timed routines: exact resume frames, ending with their component.
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

namespace {

// Runs coroutines on a Waiter component and checks the frame numbers at which they resume, then
// how many the scheduler still holds. A routine ends by running to its end, by being stopped, or
// when its node is deactivated or destroyed. The tests start routines after frame 1, so the first
// possible resume is in frame 2.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

class Waiter : public cw::Component {
public:
    // Frame numbers in order of resumption, with -1 marking the end of Spawner.
    std::vector<std::int64_t> resumedAt;

    cw::Routine WaitThenMark(float seconds, int repeats) {
        for (int i = 0; i < repeats; ++i) {
            co_await cw::WaitSeconds{seconds};
            resumedAt.push_back(GetWorld().GetTime().FrameCount());
        }
    }
    cw::Routine EveryFrame() {
        for (;;) {
            co_await cw::NextFrame{};
            resumedAt.push_back(GetWorld().GetTime().FrameCount());
        }
    }
    cw::Routine Spawner() {
        // Starting routines from inside a routine grows the scheduler's list.
        for (int i = 0; i < 50; ++i) {
            StartRoutine(WaitThenMark(0.0f, 1));
        }
        co_await cw::NextFrame{};
        resumedAt.push_back(-1);
    }
};

struct RoutineTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& node = world.CreateNode("n");
    // Members initialise in declaration order, so the world must stay above the node, and the node
    // above its component.
    Waiter& waiter = node.AddComponent<Waiter>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Frame(kFrame);
        }
    }
};

struct WaitCase {
    float seconds;
    std::int64_t expectedFrame; // started during frame 1
};

class RoutineWaitTest : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesOnTheFirstFrameWhoseTimeHasReachedTheWait) {
    Frames(1);
    waiter.StartRoutine(waiter.WaitThenMark(GetParam().seconds, 1));
    // Reaches frame 11, well past the latest expected resume, so a second mark would show as well.
    Frames(10);
    ASSERT_EQ(waiter.resumedAt.size(), 1u);
    // A wait of 0.05 s from frame 1 is due at 0.083 s; frame 2 ends at 0.067 s and frame 3 at 0.1
    // s, so it resumes in frame 3.
    EXPECT_EQ(waiter.resumedAt[0], GetParam().expectedFrame);
}

// At 30 frames a second frame k ends at k/30 s; a wait from frame 1 resumes at the first
// frame whose time is at least 1/30 + wait. Float accumulation would miss 0.1 and 0.2.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaitTest,
                         testing::Values(WaitCase{0.0f, 2}, WaitCase{0.03f, 2},
                                         WaitCase{1.0f / 30.0f, 2}, WaitCase{0.05f, 3},
                                         WaitCase{0.1f, 4}, WaitCase{0.2f, 7}));

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAndStopAllEndsIt) {
    Frames(1);
    waiter.StartRoutine(waiter.EveryFrame());
    Frames(3);
    EXPECT_EQ(waiter.resumedAt, (std::vector<std::int64_t>{2, 3, 4}));
    waiter.StopAllRoutines();
    Frames(2);
    EXPECT_EQ(waiter.resumedAt.size(), 3u);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesEndWhenTheirNodeIsDeactivatedOrDestroyed) {
    Frames(1);
    waiter.StartRoutine(waiter.EveryFrame());
    node.SetActive(false);
    // Deactivation ends the routine at once, with no frame in between.
    EXPECT_EQ(world.Routines().CountOf(waiter), 0u);
    node.SetActive(true);
    waiter.StartRoutine(waiter.EveryFrame());
    node.Destroy();
    Frames(2);
    // The waiter is destroyed by now, so the total is asked for instead of CountOf(waiter).
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StartingRoutinesFromARoutineIsSafe) {
    Frames(1);
    waiter.StartRoutine(waiter.Spawner());
    Frames(2);
    // Fifty marks from the zero-second waits plus the spawner's own -1.
    EXPECT_EQ(waiter.resumedAt.size(), 51u);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AnInactiveComponentCannotStartARoutine) {
    node.SetActive(false);
    EXPECT_EQ(waiter.StartRoutine(waiter.EveryFrame()), 0u);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

} // namespace
