// Cost of stepping live position tweens, per tween, and the allocations a step makes.
// The game keeps about 700 follow tweens alive at once (one new per display cube per
// frame); 7000 checks that the cost stays flat as the pool grows.
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// Runs the timed loop with allocation counting on, then reports per-tween figures.
template <typename StepFn>
void Measure(benchmark::State& state, std::int64_t perStep, StepFn step) {
    cwtest::StartCountingAllocations();
    for (auto _ : state) {
        step();
    }
    const long allocations = cwtest::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations() * perStep);
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // Seconds per tween (printed with an SI prefix: "9.5n" is 9.5 ns).
    state.counters["time_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations() * perStep),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One Update of N live Move tweens, each on its own node or all on one node.
void StepMoveTweens(benchmark::State& state, bool oneNode) {
    cw::SetConsoleLog(false);
    const auto count = static_cast<int>(state.range(0));
    cw::Random random{1};
    cw::World world{random};
    cw::TweenManager& tweens = world.Tweens();
    cw::Node& shared = world.CreateNode("shared");
    std::vector<cw::Node*> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(oneNode ? &shared : &world.CreateNode("cube" + std::to_string(i)));
    }
    for (int i = 0; i < count; ++i) {
        // Long enough never to complete during the run.
        tweens.Move(*nodes[i], cw::Vec3{static_cast<float>(i)}, 1e6f).SetEase(cw::Ease::OutQuad);
    }
    cw::Time time;
    time.BeginFrame(kFrame);
    tweens.Update(time); // starts them all
    Measure(state, count, [&] {
        time.BeginFrame(kFrame);
        tweens.Update(time);
    });
    benchmark::DoNotOptimize(shared.Position());
}

// The node's own share of that cost: N SetPosition calls, no tweens.
void SetPositionOnly(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    cw::Random random{1};
    cw::World world{random};
    std::vector<cw::Node*> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(&world.CreateNode("cube" + std::to_string(i)));
    }
    float x = 0.0f;
    Measure(state, count, [&] {
        x += 0.001f;
        for (cw::Node* node : nodes) {
            node->SetPosition({x, 0.0f, 0.0f});
        }
    });
    benchmark::DoNotOptimize(nodes.front()->Position());
}

} // namespace

BENCHMARK_CAPTURE(StepMoveTweens, separate_nodes, false)->Arg(700)->Arg(7000);
BENCHMARK_CAPTURE(StepMoveTweens, one_node, true)->Arg(700)->Arg(7000);
BENCHMARK(SetPositionOnly)->Arg(700)->Arg(7000);

BENCHMARK_MAIN();
