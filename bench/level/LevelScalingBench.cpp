// Whether the cost of a frame stays flat as a level grows. The computer player plays one
// level headless (seed 5, level 10 of the table: four gates of nine cubes with hammers),
// once as shipped and once stretched ten times (forty gates, ten times the collectibles
// and obstacles at the same spacing, a run ten times as long; see cwbench::Stretch).
// Every frame of the run, from the tap to the level end, is timed. The first gate rows
// of both levels are laid out alike (the same seed draws them first), so the first ten
// seconds of both runs are the same moments; the whole-run figures and the level's
// game seconds per wall second show what grows with the level's size.
#include "autoplay/AutoPlayer.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "level/LevelGenerator.h"
#include "platform/app/Application.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kLevel = 10;
// Frames in ten seconds of the game's 30 frames a second.
constexpr std::size_t kTenSeconds = 300;
// A level ten times the longest of the table ends well within this.
constexpr std::int64_t kFrameLimit = 200'000;

// The run's milestones as the game announces them.
class Milestones {
public:
    bool started = false;
    bool reachedEnd = false;

    Milestones() {
        EventManager::onLevelStarted.Subscribe(this, &Milestones::OnStarted);
        EventManager::onLevelEndEntrance.Subscribe(this, &Milestones::OnEndEntrance);
    }
    ~Milestones() {
        EventManager::onLevelStarted.Unsubscribe(this, &Milestones::OnStarted);
        EventManager::onLevelEndEntrance.Unsubscribe(this, &Milestones::OnEndEntrance);
    }
    Milestones(const Milestones&) = delete;
    Milestones& operator=(const Milestones&) = delete;

    void OnStarted(std::int32_t /*level*/) { started = true; }
    void OnEndEntrance() { reachedEnd = true; }
};

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// What one played level came to.
struct LevelRun {
    // Wall microseconds of every frame from the tap to the level end.
    std::vector<double> runFrameMicros;
    double runGameSeconds = 0.0;
    // From the tap to the completed screen (the level end's climb and claim delay added).
    double levelGameSeconds = 0.0;
    double levelWallSeconds = 0.0;
    std::int32_t gates = 0;
    std::int32_t collectibles = 0;
    std::int32_t degree = 0;
};

// Boots the stretched game at kLevel and lets the computer player play it to the
// completed screen. Returns an error message, or nullptr.
const char* PlayLevel(std::int32_t scale, LevelRun& run) {
    const cwbench::ScratchDir dir("cubeway-bench-level");
    if (!cwbench::StartAtLevel(dir.Path(), kLevel)) {
        return "the save could not be written";
    }
    cw::Application app(cwbench::HeadlessOptions(dir.Path()));
    bool done = false;
    cw::GameDefinition game = cwbench::StretchedGame(scale);
    game.setup = [shipped = game.setup, &done, &run](cw::Application& application) {
        shipped(application);
        auto& player = application.GetWorld()
                           .PersistentScene()
                           .CreateNode("AutoPlayer")
                           .AddComponent<AutoPlayer>(application.GetInput(), 1);
        player.onLevelDone = [&done, &run](const AutoPlayer::LevelResult& result) {
            run.degree = result.degree;
            done = true;
        };
    };
    if (app.Initialize(game)) {
        return "start-up failed";
    }
    const Milestones milestones;
    cw::World& world = app.GetWorld();
    double tapTime = 0.0;
    bool running = false;
    for (std::int64_t frame = 0; frame < kFrameLimit && !done; ++frame) {
        const auto start = Clock::now();
        app.StepFrame();
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        if (milestones.started && !running && !milestones.reachedEnd) {
            // The tap was taken in this frame: the run starts with the next one.
            running = true;
            tapTime = world.GetTime().GameTime();
            continue;
        }
        if (running) {
            run.levelWallSeconds += took.count() / 1e6;
            if (!milestones.reachedEnd) {
                run.runFrameMicros.push_back(took.count());
                run.runGameSeconds = world.GetTime().GameTime() - tapTime;
            }
        }
    }
    if (!done || !milestones.reachedEnd) {
        return "the computer player did not finish the level";
    }
    run.levelGameSeconds = world.GetTime().GameTime() - tapTime;
    const GameManager* gm = GameManager::instance.Get();
    if (const LevelGenerator* generator = gm ? gm->levelGenerator.Get() : nullptr) {
        run.gates = generator->GateCount;
        // The list holds the scene's first cube once per gate besides the placed cubes.
        run.collectibles =
            static_cast<std::int32_t>(generator->allCollectibles.size()) - generator->GateCount;
    }
    return nullptr;
}

void BM_StretchedLevel(benchmark::State& state) {
    cw::SetConsoleLog(false);
    const auto scale = static_cast<std::int32_t>(state.range(0));
    LevelRun run;
    for (auto _ : state) {
        run = LevelRun{};
        if (const char* failed = PlayLevel(scale, run)) {
            state.SkipWithError(failed);
            return;
        }
        double runWall = 0.0;
        for (double us : run.runFrameMicros) {
            runWall += us / 1e6;
        }
        state.SetIterationTime(runWall);
    }
    const auto& frames = run.runFrameMicros;
    double runWall = 0.0;
    for (double us : frames) {
        runWall += us / 1e6;
    }
    const std::size_t first = std::min(kTenSeconds, frames.size());
    const std::vector<double> opening(frames.begin(),
                                      frames.begin() + static_cast<std::ptrdiff_t>(first));
    const std::vector<double> closing(frames.end() - static_cast<std::ptrdiff_t>(first),
                                      frames.end());
    state.counters["gates"] = run.gates;
    state.counters["collectibles"] = run.collectibles;
    state.counters["degree"] = run.degree;
    state.counters["run_frames"] = static_cast<double>(frames.size());
    state.counters["run_game_s"] = run.runGameSeconds;
    state.counters["run_game_s_per_wall_s"] = runWall > 0.0 ? run.runGameSeconds / runWall : 0.0;
    state.counters["level_game_s"] = run.levelGameSeconds;
    state.counters["level_game_s_per_wall_s"] =
        run.levelWallSeconds > 0.0 ? run.levelGameSeconds / run.levelWallSeconds : 0.0;
    state.counters["frame_us_median"] = Median(frames);
    state.counters["frame_us_p99"] = Quantile(frames, 0.99);
    state.counters["frame_us_first_10s"] = Median(opening);
    state.counters["frame_us_last_10s"] = Median(closing);
    state.SetLabel(scale == 1 ? "level 10 as shipped" : "level 10 stretched");
}
// One level per measurement; bench/run asks for repetitions.
BENCHMARK(BM_StretchedLevel)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
