// One frame of a running level with a full visible stack: the real game scene, booted
// headless, the run started, 40 cubes taken into the stack (as the contact rules do), so
// every display cube's follow tween and collider is live while the level plays on.
#include "core/GameManager.h"
#include "level/ObjectPooler.h"
#include "platform/app/Application.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
#include "scenes/GameScenes.h"
#include "stack/StackManager.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>

namespace {

using qv::tarn::globalDefines::RankOf;

void BM_RunningLevelFrame(benchmark::State& state) {
    cw::SetConsoleLog(false);
    const cwbench::ScratchDir dir("cubeway-bench-running-level");
    cw::Application app(cwbench::HeadlessOptions(dir.Path()));
    if (app.Initialize(cubeway::scenes::CubewayGame())) {
        state.SkipWithError("start-up failed");
        return;
    }
    // Boot, load the game scene and place the level.
    for (int i = 0; i < 10; ++i) {
        app.StepFrame();
    }
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->stackManager || !ObjectPooler::SharedInstance) {
        state.SkipWithError("the level was not placed");
        return;
    }
    gm->OnTapToPlay();
    // A full stack of 40 (ranks cycling 0 to 9, as collectibles are drawn).
    int next = 0;
    auto topUp = [&]() -> bool {
        while (gm->stackManager->GetInstantStackCount() < 40) {
            if (!cwbench::StackPooledCube(*ObjectPooler::SharedInstance, RankOf(next++ % 10))) {
                return false;
            }
        }
        return true;
    };
    if (!topUp()) {
        state.SkipWithError("the pool ran dry");
        return;
    }
    // Let the follow tweens of every slot fill up (the slowest lasts 1.17 s).
    for (int i = 0; i < 45; ++i) {
        app.StepFrame();
    }
    for (auto _ : state) {
        app.StepFrame();
        // Gates bank and merge cubes and obstacles take some: keep the stack full, outside
        // the measured time.
        state.PauseTiming();
        const bool ok = topUp();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the pool ran dry");
            break;
        }
    }
    state.counters["stack"] = static_cast<double>(gm->stackManager->GetInstantStackCount());
    state.counters["live_tweens"] = static_cast<double>(app.GetWorld().Tweens().LiveTweenCount());
    state.counters["contacts"] = static_cast<double>(app.GetWorld().Physics().ContactCount());
}
// 400 frames (13 s of the run) per measurement: the level keeps running, nothing resets.
BENCHMARK(BM_RunningLevelFrame)->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
