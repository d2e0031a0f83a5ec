// How long one reload of the game scene takes, headless: from the request, through the
// frame that tears the old scene down and builds the new one (the pool's 660 cubes, the
// screens, the visible stack, the avatar), to the frame in which the level is placed
// again. The level stays the same from reload to reload, so every reload does the same
// work.
#include "core/GameManager.h"
#include "level/LevelGenerator.h"
#include "platform/app/Application.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "scenes/GameScenes.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// No reload takes more frames than this (the level is placed 0.05 s after the load).
constexpr int kFrameLimit = 100;

// Whether the game scene's level has been placed: the generator that registered last has
// its level end standing.
bool LevelPlaced() {
    const GameManager* gm = GameManager::instance.Get();
    const LevelGenerator* generator = gm ? gm->levelGenerator.Get() : nullptr;
    return generator != nullptr && generator->levelEndPrefab.instance.Get() != nullptr;
}

void BM_GameSceneReload(benchmark::State& state) {
    cw::SetConsoleLog(false);
    const cwbench::ScratchDir dir("cubeway-bench-reload");
    cw::Application app(cwbench::HeadlessOptions(dir.Path()));
    if (app.Initialize(cubeway::scenes::CubewayGame())) {
        state.SkipWithError("start-up failed");
        return;
    }
    cw::World& world = app.GetWorld();
    int loads = 0;
    const int loadedId = world.AddSceneLoaded([&loads](cw::Scene&, cw::LoadMode) { ++loads; });
    // Boot: the boot and managers scenes, then the first game scene and its level.
    for (int i = 0; i < kFrameLimit && !LevelPlaced(); ++i) {
        app.StepFrame();
    }
    if (!LevelPlaced()) {
        state.SkipWithError("the first level was not placed");
        world.RemoveSceneLoaded(loadedId);
        return;
    }
    std::int64_t frames = 0;
    double longestMs = 0.0;
    for (auto _ : state) {
        const int before = loads;
        world.LoadSceneAsync(cubeway::scenes::kGameScene);
        int stepped = 0;
        while (stepped < kFrameLimit && (loads == before || !LevelPlaced())) {
            const auto start = Clock::now();
            app.StepFrame();
            const std::chrono::duration<double, std::milli> took = Clock::now() - start;
            longestMs = std::max(longestMs, took.count());
            ++stepped;
        }
        if (loads == before || !LevelPlaced()) {
            state.SkipWithError("the level was not placed again");
            break;
        }
        frames += stepped;
    }
    world.RemoveSceneLoaded(loadedId);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["longest_frame_ms"] = longestMs;
}
BENCHMARK(BM_GameSceneReload)->Unit(benchmark::kMillisecond);

} // namespace
