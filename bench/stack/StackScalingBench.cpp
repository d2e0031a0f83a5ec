// How the stack rules scale with the length of the stack list: a list of 10, 100 or 1,000
// entries (ranks drawn uniformly from 0 to 9, as the level draws collectibles) goes
// through a sort gate's sort and the two merge passes it schedules, in a world that holds
// only the pool and the stack manager. The passes wait between merges, so they run over
// many frames; the measured time is the sort plus every frame in which a pass did work
// (started, woke from a wait, merged), and the counters tell the rest: the longest such
// frame, how many frames and game seconds the passes took, and what an idle frame of the
// same world costs. The world has the game's layer contact matrix: a merge activates its
// new cube where the pool parked it, so the physics world's contacts are part of the cost.
#include "core/EventManager.h"
#include "level/ObjectPooler.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/LayerContacts.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
// When the sort's two merge passes start, in seconds after the sort.
constexpr double kPassStarts[] = {0.5, 1.5};
// The passes of 1,000 entries end long before this.
constexpr std::int64_t kFrameLimit = 10'000'000;

// Counts what the stack manager announces while the passes run.
class Notices {
public:
    std::int64_t mergeCompleted = 0;
    std::int64_t mergeFound = 0;

    Notices() {
        EventManager::onStackMergeCompleted.Subscribe(this, &Notices::OnMergeCompleted);
        EventManager::onMergeFound.Subscribe(this, &Notices::OnMergeFound);
    }
    ~Notices() {
        EventManager::onStackMergeCompleted.Unsubscribe(this, &Notices::OnMergeCompleted);
        EventManager::onMergeFound.Unsubscribe(this, &Notices::OnMergeFound);
    }
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    void OnMergeCompleted(StackList& /*list*/) { ++mergeCompleted; }
    void OnMergeFound(std::int32_t /*index*/) { ++mergeFound; }
};

double Micros(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The pool and the stack manager, with a list of `entries` cubes to sort and merge.
class StackRig {
public:
    explicit StackRig(int entries) : entries_(entries) {
        cubeway::scenes::templates::ApplyLayerContacts(world_.Physics());
        // Enough of every rank for the list and the merges' new cubes; the pool grows if a
        // rank runs short, during the untimed first round.
        pool_.itemsToPool.push_back(
            {11 * (entries / 5 + 20), cubeway::scenes::templates::CubeTemplate::Make(), true});
        world_.Frame(kFrame); // the pool fills itself before the first frame
    }

    // Takes entries_ cubes from the pool into the list, as contacts with loose cubes do.
    // The ranks are the same every round.
    bool Fill() {
        cw::Random draws{7};
        for (int i = 0; i < entries_; ++i) {
            if (!cwbench::StackPooledCube(pool_, RankOf(draws.Range(0, 10)))) {
                return false;
            }
        }
        return true;
    }

    // What one sort with its passes cost.
    struct Round {
        double sortMicros = 0.0;
        // The sort and every frame in which a pass did work.
        double busyMicros = 0.0;
        double longestBusyFrameMicros = 0.0;
        std::int64_t frames = 0;
        std::int64_t busyFrames = 0;
        double gameSeconds = 0.0;
        std::int64_t merges = 0;
        // Contacts the physics world holds once the passes are over.
        std::size_t contacts = 0;
        std::vector<double> idleFrameMicros;
        bool finished = false;
    };

    // Sorts the list and runs frames until both merge passes have ended.
    Round SortAndMerge() {
        Round round;
        const Notices notices;
        const double sortedAt = world_.GetTime().GameTime();
        const auto start = Clock::now();
        EventManager::SortStack();
        round.sortMicros = Micros(start);
        round.busyMicros = round.sortMicros;
        for (std::int64_t frame = 0; frame < kFrameLimit; ++frame) {
            const double before = world_.GetTime().GameTime() - sortedAt;
            const std::size_t length = manager_.objectSpecsCollected.size();
            const std::int64_t woken = notices.mergeCompleted;
            const auto frameStart = Clock::now();
            world_.Frame(kFrame);
            const double took = Micros(frameStart);
            const double after = world_.GetTime().GameTime() - sortedAt;
            ++round.frames;
            bool passStarted = false;
            for (double at : kPassStarts) {
                passStarted = passStarted || (before < at && at <= after + 1e-9);
            }
            if (passStarted || woken != notices.mergeCompleted ||
                length != manager_.objectSpecsCollected.size()) {
                ++round.busyFrames;
                round.busyMicros += took;
                round.longestBusyFrameMicros = std::max(round.longestBusyFrameMicros, took);
            } else {
                round.idleFrameMicros.push_back(took);
            }
            if (after > kPassStarts[1] && world_.Routines().CountOf(manager_) == 0) {
                round.finished = true;
                round.gameSeconds = after;
                break;
            }
        }
        round.merges = notices.mergeFound;
        round.contacts = world_.Physics().ContactCount();
        return round;
    }

    // Hands every cube of the list back to the pool and empties the list.
    void Clear() {
        for (auto& entry : manager_.objectSpecsCollected) {
            if (StackObject* cube = entry.Get()) {
                cube->isStacked = false;
                pool_.DestroyGameObj(cube->GetNode());
            }
        }
        manager_.objectSpecsCollected.clear();
        world_.Frame(kFrame);
    }

private:
    int entries_;
    cw::Random random_{1};
    cw::World world_{random_};
    ObjectPooler& pool_ = world_.CreateNode("pool").AddComponent<ObjectPooler>();
    StackManager& manager_ = world_.CreateNode("stack manager").AddComponent<StackManager>();
};

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_StackSortAndMergePasses(benchmark::State& state) {
    cw::SetConsoleLog(false);
    StackRig rig(static_cast<int>(state.range(0)));
    // One untimed round first: the pool grows to what the merges need.
    if (!rig.Fill()) {
        state.SkipWithError("the pool ran dry");
        return;
    }
    StackRig::Round round = rig.SortAndMerge();
    rig.Clear();
    double longest = 0.0;
    double sortMicros = 0.0;
    std::vector<double> idle;
    for (auto _ : state) {
        if (!rig.Fill()) {
            state.SkipWithError("the pool ran dry");
            return;
        }
        round = rig.SortAndMerge();
        if (!round.finished) {
            state.SkipWithError("the merge passes did not end");
            return;
        }
        state.SetIterationTime(round.busyMicros / 1e6);
        longest = std::max(longest, round.longestBusyFrameMicros);
        sortMicros += round.sortMicros;
        idle.insert(idle.end(), round.idleFrameMicros.begin(), round.idleFrameMicros.end());
        rig.Clear();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["entries"] = static_cast<double>(state.range(0));
    state.counters["merges"] = static_cast<double>(round.merges);
    state.counters["contacts"] = static_cast<double>(round.contacts);
    state.counters["sort_us"] = sortMicros / iterations;
    state.counters["longest_busy_frame_us"] = longest;
    state.counters["frames"] = static_cast<double>(round.frames);
    state.counters["busy_frames"] = static_cast<double>(round.busyFrames);
    state.counters["passes_game_s"] = round.gameSeconds;
    state.counters["idle_frame_us"] = Median(idle);
}
BENCHMARK(BM_StackSortAndMergePasses)
    ->Arg(10)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackSortAndMergePasses)
    ->Arg(100)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackSortAndMergePasses)
    ->Arg(1000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
