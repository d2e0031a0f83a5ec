// One simulated frame of a busy scene: 40 moving box triggers trailing a leader with a
// new follow tween each per frame (about 700 live tweens, as the visible stack keeps),
// 300 static triggers along their path, contacts found in two physics steps.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"

#include <benchmark/benchmark.h>

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// Runs forward at a steady speed.
class Leader final : public cw::Component {
public:
    void OnFrame() override {
        GetNode().Translate({0.0f, 0.0f, 12.0f * GetWorld().GetTime().DeltaTime()});
    }
};

// Starts a new follow tween toward its place behind the leader every frame; each tween
// is left to finish, so slot i keeps about i * 0.9 tweens alive.
class Follower final : public cw::Component {
public:
    Follower(cw::Node& leader, int slot) : leader_(&leader), slot_(slot) {}
    void OnFrame() override {
        const cw::Vec3 p = leader_->Position();
        const float duration = slot_ == 1 ? 0.001f : static_cast<float>(slot_ - 1) * 0.03f;
        GetWorld().Tweens().Move(
            GetNode(), {p.x, p.y + 2.7f, p.z + 0.6f + 2.1f * static_cast<float>(slot_)}, duration);
    }

private:
    cw::Node* leader_;
    int slot_;
};

struct BusyScene {
    cw::Random random{11};
    cw::World world{random};

    explicit BusyScene(int statics) {
        cw::Node& leader = world.CreateNode("leader");
        leader.AddComponent<Leader>();
        for (int i = 1; i <= 40; ++i) {
            cw::Node& cube = world.CreateNode("cube");
            cube.SetPosition({0.0f, 2.7f, 2.1f * static_cast<float>(i)});
            cube.AddComponent<cw::BoxCollider>(cw::Vec3{1.8f});
            cube.AddComponent<Follower>(leader, i);
        }
        for (int i = 0; i < statics; ++i) {
            cw::Node& s = world.CreateNode("static");
            s.SetPosition(
                {static_cast<float>(i % 5) * 3.0f - 6.0f, 0.5f, 4.0f * static_cast<float>(i / 5)});
            s.AddComponent<cw::BoxCollider>(cw::Vec3{1.0f});
        }
        // Warm up until the tween count has settled (the slowest tween lasts 1.17 s).
        for (int f = 0; f < 60; ++f) {
            world.Frame(kFrame);
        }
    }
};

void BM_BusyFrame(benchmark::State& state) {
    BusyScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.world.Frame(kFrame);
    }
    state.counters["live_tweens"] = static_cast<double>(scene.world.Tweens().LiveTweenCount());
    state.counters["contacts"] = static_cast<double>(scene.world.Physics().ContactCount());
    state.SetLabel("40 moving + " + std::to_string(state.range(0)) + " static triggers");
}
BENCHMARK(BM_BusyFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
