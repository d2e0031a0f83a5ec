// The demo scene set, run headless through the real application: scene loads by index,
// contacts and layers, kill-all at each load, persistence, weak references, the store.
#include "scenes/demo/DemoScenes.h"
#include "platform/app/Application.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/store/Store.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Each;
using testing::ElementsAre;

namespace {

cw::AppOptions HeadlessOptions(const std::filesystem::path& dataDir, std::int64_t frames) {
    cw::AppOptions options;
    options.headless = true;
    options.fast = true;
    options.frames = frames;
    options.dataDir = dataDir;
    options.seed = 5;
    return options;
}

demo::DemoReport RunDemo(const std::filesystem::path& dataDir, std::int64_t frames) {
    cw::Application app(HeadlessOptions(dataDir, frames));
    const auto failed = app.Initialize(demo::DemoGame());
    EXPECT_FALSE(failed.has_value());
    if (failed) {
        return {};
    }
    EXPECT_EQ(app.Run(), 0);
    cw::Node* director = app.GetWorld().PersistentScene().FindRoot("Director");
    EXPECT_NE(director, nullptr);
    return director ? director->GetComponent<demo::DemoDirector>()->report : demo::DemoReport{};
}

TEST(DemoScenes, ThreeHundredFramesLoadTheScenesInOrderAndMeetOnlyTheVisibleGates) {
    cwtest::TempDir dir;
    const demo::DemoReport report = RunDemo(dir.Path(), 300);

    EXPECT_THAT(report.scenesLoaded, ElementsAre("DemoBoot", "DemoArena", "DemoEnd", "DemoArena",
                                                 "DemoEnd", "DemoArena"));
    // Gate B sits on a layer the matrix hides, gate C is switched off before the runner
    // gets there, gate D is moved onto a visible layer in time. The third arena starts
    // at about frame 276 and is cut off by the frame limit inside gate A.
    EXPECT_THAT(report.contacts,
                ElementsAre("begin:GateA", "end:GateA", "begin:GateD", "end:GateD", "begin:GateA",
                            "end:GateA", "begin:GateD", "end:GateD", "begin:GateA"));
    // Each arena's runner: created, activated, started, then torn down by the reload
    // (deactivated before destroyed); the last one is still running at the end.
    const std::vector<std::string> oneRunner{"create", "activate", "start", "deactivate",
                                             "destroy"};
    ASSERT_GE(report.runnerHooks.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(report.runnerHooks.begin(), report.runnerHooks.begin() + 5),
              oneRunner);
    EXPECT_THAT(report.aliveAfterKill, Each(0u));
    EXPECT_FALSE(report.staleCallFired);
    EXPECT_THAT(report.arenaRefsEmpty, ElementsAre(true, true));
    EXPECT_GE(report.routineTicks, 12);
}

TEST(DemoScenes, TheStoreSurvivesARestart) {
    cwtest::TempDir dir;
    EXPECT_EQ(RunDemo(dir.Path(), 5).runs, 1);
    EXPECT_EQ(RunDemo(dir.Path(), 5).runs, 2);
    cw::Store store(cw::Store::FileIn(dir.Path()));
    EXPECT_EQ(store.GetInt("demo_runs"), 2);
}

TEST(DemoScenes, TheSameSeedRepeatsTheRun) {
    cwtest::TempDir a, b;
    const auto first = RunDemo(a.Path(), 200);
    const auto second = RunDemo(b.Path(), 200);
    EXPECT_EQ(first.contacts, second.contacts);
    EXPECT_EQ(first.runnerHooks, second.runnerHooks);
    EXPECT_EQ(first.routineTicks, second.routineTicks);
}

} // namespace
