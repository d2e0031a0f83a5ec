// Pacing of the windowed loop on a fake counter: frames stay on the k * period grid
// however late each wake-up is, a long stall restarts the schedule instead of bursting,
// and a pause stops game time without a catch-up afterwards.
#include "platform/window/FrameScheduler.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Grid {
    std::uint64_t frequency;
    int fps;
};

class FrameSchedulerGrid : public testing::TestWithParam<Grid> {};

TEST_P(FrameSchedulerGrid, TenSecondsOfLateWakeUpsEndExactlyOnTheGrid) {
    const Grid grid = GetParam();
    const std::uint64_t start = 5'000;
    cw::FrameScheduler scheduler(grid.frequency);
    scheduler.Start(start, grid.fps);
    const std::uint64_t period = grid.frequency / static_cast<std::uint64_t>(grid.fps);
    int ran = 0;
    const std::function<void()> frame = [&ran] { ++ran; };
    for (int k = 0; k < 10 * grid.fps; ++k) {
        // Every wake-up comes a little late (up to half a period), as sleeps do.
        const std::uint64_t lateness = (static_cast<std::uint64_t>(k) * 7919) % (period / 2);
        const std::uint64_t now = scheduler.NextFrameAt() + lateness;
        ASSERT_TRUE(scheduler.RunDue(now, frame)) << "frame " << k;
        ASSERT_FALSE(scheduler.RunDue(now, frame)) << "frame " << k << " ran twice";
    }
    EXPECT_EQ(ran, 10 * grid.fps);
    EXPECT_EQ(scheduler.NextFrameAt(), start + 10 * grid.frequency);
    EXPECT_EQ(scheduler.Resyncs(), 0);
}

// Millisecond and 100 ns counters do not divide a 30 fps period evenly; SDL's counter on
// Linux counts nanoseconds.
INSTANTIATE_TEST_SUITE_P(Counters, FrameSchedulerGrid,
                         testing::Values(Grid{1'000, 30}, Grid{1'000, 60}, Grid{10'000'000, 30},
                                         Grid{1'000'000'000, 30}, Grid{1'000'000'000, 60}));

TEST(FrameScheduler, NothingRunsBeforeTheNextDeadline) {
    cw::FrameScheduler scheduler(1'000);
    scheduler.Start(0, 30);
    int ran = 0;
    const std::function<void()> frame = [&ran] { ++ran; };
    ASSERT_TRUE(scheduler.RunDue(0, frame)); // the first frame is due at the start
    EXPECT_EQ(scheduler.NextFrameAt(), 33u);
    EXPECT_FALSE(scheduler.RunDue(32, frame));
    EXPECT_EQ(scheduler.WaitTicks(20), 13u);
    EXPECT_EQ(scheduler.WaitTicks(40), 0u);
    EXPECT_TRUE(scheduler.RunDue(33, frame));
    EXPECT_EQ(ran, 2);
}

struct Lateness {
    std::uint64_t wokenAt; // frame 1 was due at 33 ms
    int burst;             // frames run back to back at that time
    std::int64_t resyncs;
    std::uint64_t nextFrameAt;
};

class FrameSchedulerLateness : public testing::TestWithParam<Lateness> {};

TEST_P(FrameSchedulerLateness, CatchesUpAFewFramesButRestartsWhenFurtherBehind) {
    const Lateness c = GetParam();
    cw::FrameScheduler scheduler(1'000);
    scheduler.Start(0, 30);
    const std::function<void()> frame = [] {};
    ASSERT_TRUE(scheduler.RunDue(0, frame));
    int burst = 0;
    while (scheduler.RunDue(c.wokenAt, frame)) {
        ++burst;
    }
    EXPECT_EQ(burst, c.burst);
    EXPECT_EQ(scheduler.Resyncs(), c.resyncs);
    EXPECT_EQ(scheduler.NextFrameAt(), c.nextFrameAt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSchedulerLateness,
    testing::Values(
        // Frames 1 to 3 are due (33, 66, 100 ms): run at once, the grid stays.
        Lateness{100, 3, 0, 133},
        // Frame 1 exactly kMaxLateFrames periods late: frames 1 to 4 still catch up.
        Lateness{133, 4, 0, 166},
        // One tick later the schedule restarts: one frame now, the next a period on.
        Lateness{134, 1, 1, 134 + 33}));

TEST(FrameScheduler, ALongStallRunsOneFrameThenPacesFromThere) {
    cw::FrameScheduler scheduler(1'000'000'000);
    scheduler.Start(0, 30);
    int ran = 0;
    const std::function<void()> frame = [&ran] { ++ran; };
    ASSERT_TRUE(scheduler.RunDue(0, frame));
    const std::uint64_t stalledUntil = 2'500'000'000; // 2.5 s of nothing
    while (scheduler.RunDue(stalledUntil, frame)) {
    }
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(scheduler.Resyncs(), 1);
    // The second after the stall holds 30 frames again (the one at its start and 29
    // more), on a grid that starts at the stall's end.
    for (int k = 0; k < 29; ++k) {
        ASSERT_TRUE(scheduler.RunDue(scheduler.NextFrameAt(), frame));
    }
    EXPECT_EQ(scheduler.NextFrameAt(), stalledUntil + 1'000'000'000);
    EXPECT_EQ(ran, 31);
}

TEST(FrameScheduler, ANewFrameRateStartsItsOwnGridAtOnce) {
    cw::FrameScheduler scheduler(1'000'000);
    scheduler.Start(0, 30);
    const std::function<void()> frame = [] {};
    ASSERT_TRUE(scheduler.RunDue(0, frame));
    scheduler.SetFramesPerSecond(30, 10'000); // unchanged: the grid stays
    EXPECT_EQ(scheduler.NextFrameAt(), 33'333u);
    scheduler.SetFramesPerSecond(60, 10'000);
    EXPECT_EQ(scheduler.FramesPerSecond(), 60);
    EXPECT_EQ(scheduler.NextFrameAt(), 10'000u);
    ASSERT_TRUE(scheduler.RunDue(10'000, frame));
    EXPECT_EQ(scheduler.NextFrameAt(), 10'000u + 16'666u);
}

// The loop as the window runs it, on a fake counter in milliseconds: a world advanced
// one fixed frame per due frame.
struct PacedWorld {
    cw::Random random{1};
    cw::World world{random};
    cw::FrameScheduler scheduler{1'000};
    std::function<void()> frame = [this] { world.Frame(world.GetTime().TargetFrameTicks()); };

    // Wakes the loop at every millisecond from `from` to `to`, running what is due.
    void RunEveryMillisecond(std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t now = from; now <= to; ++now) {
            while (scheduler.RunDue(now, frame)) {
            }
        }
    }
    std::int64_t Frames() const { return world.GetTime().FrameCount(); }
};

TEST(FrameScheduler, APauseStopsGameTimeAndResumingDoesNotCatchUp) {
    PacedWorld w;
    w.scheduler.Start(0, w.world.GetTime().TargetFrameRate());
    w.RunEveryMillisecond(0, 999); // frames at 0, 33, ..., 966 ms
    ASSERT_EQ(w.Frames(), 30);
    const double pausedAt = w.world.GetTime().GameTime();
    EXPECT_DOUBLE_EQ(pausedAt, 1.0);

    w.scheduler.Pause();
    w.RunEveryMillisecond(1'000, 6'000); // five seconds minimised
    EXPECT_EQ(w.Frames(), 30);
    EXPECT_DOUBLE_EQ(w.world.GetTime().GameTime(), pausedAt);
    EXPECT_EQ(w.scheduler.WaitTicks(6'000), 0u);

    w.scheduler.Resume(6'000);
    EXPECT_FALSE(w.scheduler.Paused());
    // One frame at the moment of the resume, then the normal pace: no burst of the
    // 150 frames the pause skipped.
    w.RunEveryMillisecond(6'000, 6'000);
    EXPECT_EQ(w.Frames(), 31);
    w.RunEveryMillisecond(6'001, 6'999);
    EXPECT_EQ(w.Frames(), 60);
    EXPECT_DOUBLE_EQ(w.world.GetTime().GameTime(), 2.0);
    EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0);
    EXPECT_EQ(w.scheduler.Resyncs(), 0);
}

TEST(FrameScheduler, ResumeWithoutAPauseKeepsTheGrid) {
    cw::FrameScheduler scheduler(1'000);
    scheduler.Start(0, 30);
    ASSERT_TRUE(scheduler.RunDue(0, [] {}));
    scheduler.Resume(20);
    EXPECT_EQ(scheduler.NextFrameAt(), 33u);
}

} // namespace
