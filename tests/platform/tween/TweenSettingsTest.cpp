// Init, capacity, cached storage and lifecycle logging.
#include "TweenFixture.h"

#include <algorithm>

using cw::Vec3;
using cwtest::TweenFixture;

namespace {

using TweenSettingsTest = TweenFixture;

// Exercises the manager's settings by calling Init on a manager already in use and then checking
// its slot pool, its live tweens and its log. A finished tween leaves its slot in the pool for
// reuse until the pool is cleared, or until nothing is live when recycling is off. Neither
// clearing nor a new Init may disturb a tween that is still running, so tests let a live one
// finish afterwards.
TEST_F(TweenSettingsTest, ClearCachedTweensReleasesFinishedSlotsAndKeepsLiveTweens) {
    cw::Node& n = world.CreateNode("n");
    tweens.Init({.tweenCapacity = 16});
    tweens.Move(n, {4, 0, 0}, 1); // the first slot: it stays live below
    for (int i = 0; i < 40; ++i) {
        tweens.DelayedCall(0.1f, [] {});
    }
    Step(0.1);
    // One slot for the move and 40 for the delayed calls, which have finished but still take up
    // their slots.
    EXPECT_EQ(tweens.PoolSize(), 41u);
    tweens.ClearCachedTweens();
    EXPECT_EQ(tweens.PoolSize(), 1u);
    EXPECT_EQ(tweens.LiveTweenCount(), 1u);
    Step(0.9);
    EXPECT_EQ(n.Position(), (Vec3{4, 0, 0}));
    tweens.ClearCachedTweens();
    EXPECT_EQ(tweens.PoolSize(), 0u);
    EXPECT_EQ(tweens.PoolCapacity(), 0u);
    // The pool grows again from nothing, with a callback in every slot (past the first
    // block of slots' storage, as a level's hundreds of tweens do after the load's clear).
    int done = 0;
    for (int i = 0; i < 300; ++i) {
        tweens.DelayedCall(0.1f, [&] { ++done; });
    }
    Step(0.1);
    EXPECT_EQ(done, 300);
}

// The second round starts with storage left over from the first, so turning recycling off also has
// to work on a manager that has been used.
TEST_F(TweenSettingsTest, WithoutRecyclingTheStorageGoesOnceNothingIsLive) {
    for (const bool recycle : {true, false}) {
        SCOPED_TRACE(recycle ? "recycle" : "no recycle");
        tweens.Init({.recycle = recycle});
        for (int i = 0; i < 5; ++i) {
            tweens.DelayedCall(0.1f, [] {});
        }
        Step(0.1);
        EXPECT_EQ(tweens.LiveDelayedCallCount(), 0u);
        // With recycling the capacity stays above 0 after the last call ends; without it the
        // capacity must be 0 at that point.
        EXPECT_EQ(tweens.PoolCapacity() > 0, recycle);
        // Either way, new tweens run.
        int done = 0;
        tweens.DelayedCall(0.1f, [&] { ++done; });
        Step(0.1);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenSettingsTest, InitAgainWithoutSettingsRestoresTheDefaultsAndKeepsLiveTweens) {
    cw::Node& n = world.CreateNode("n");
    tweens.Init({.recycle = false, .safeMode = false, .tweenCapacity = 10, .sequenceCapacity = 3});
    // Started under the first settings and finished under the second, to show that Init leaves
    // live tweens alone.
    tweens.Move(n, {3, 0, 0}, 0.5f);
    tweens.Init();
    const cw::TweenSettings defaults;
    EXPECT_EQ(tweens.Settings().tweenCapacity, 7812u);
    EXPECT_EQ(tweens.Settings().sequenceCapacity, 50u);
    EXPECT_EQ(tweens.Settings().recycle, defaults.recycle);
    EXPECT_EQ(tweens.Settings().safeMode, defaults.safeMode);
    EXPECT_GE(tweens.PoolCapacity(), 7812u);
    Step(0.5);
    EXPECT_EQ(n.Position(), (Vec3{3, 0, 0}));
}

TEST_F(TweenSettingsTest, VerboseLogsEachLifecycleEventAndDefaultLogsNone) {
    for (const auto level : {cw::TweenLogLevel::Verbose, cw::TweenLogLevel::Default}) {
        const bool verbose = level == cw::TweenLogLevel::Verbose;
        SCOPED_TRACE(verbose ? "verbose" : "default");
        tweens.Init({.logLevel = level});
        cw::Node& n = world.CreateNode("cube");
        cw::LogCapture log;
        tweens.Move(n, {1, 0, 0}, 0.1f);
        // Killed before any step, so it logs its kill but neither a start nor a completion.
        tweens.DelayedCall(1, [] {}).Kill();
        Step(0.1);
        const int expected = verbose ? 1 : 0;
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Info, "Move on 'cube' created"), expected);
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Info, "Move on 'cube' started"), expected);
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Info, "Move on 'cube' completed"), expected);
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Info, "DelayedCall killed"), expected);
        // Counting every record of the "tween" logger catches messages not named above. Verbose
        // gives five, the four checked ones and one more; the default level gives none.
        const auto& records = log.Records();
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [](const cw::LogRecord& r) { return r.logger == "tween"; }),
                  verbose ? 5 : 0);
    }
}

} // namespace
