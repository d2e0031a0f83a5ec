// Cost of one contact step: box triggers sliding along +z over a platform of resting
// tiles, the way the game's cubes ride its platforms. Each iteration moves every mover
// once and runs one PhysicsWorld::Step(). The tile counts show how the cost grows with
// the number of resting colliders.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kColumns = 10;
constexpr float kSpeed = 0.05f; // per step: 3 units a second at 60 steps
// Heights of the movers' centres: sunk slightly into the tiles below (each mover touches
// one or two tiles, so every step runs the box test for those pairs), or clear above
// them (no pair gets that far: the cost of finding nothing).
constexpr float kSunk = 0.85f;
constexpr float kClear = 2.0f;

struct Platform {
    cw::Random random{1};
    cw::World world{random};
    std::vector<cw::Node*> movers;
    float length = 0.0f;

    // Unit tiles side by side (touching, never overlapping), kColumns wide, in rows
    // along z; the movers ride above them at the given height.
    Platform(int tiles, int moverCount, float height) {
        const int rows = tiles / kColumns;
        length = static_cast<float>(rows);
        for (int i = 0; i < tiles; ++i) {
            cw::Node& tile = world.CreateNode("tile");
            tile.SetPosition(
                cw::Vec3{static_cast<float>(i % kColumns), 0.0f, static_cast<float>(i / kColumns)});
            tile.AddComponent<cw::BoxCollider>();
        }
        for (int i = 0; i < moverCount; ++i) {
            cw::Node& cube = world.CreateNode("cube");
            cube.SetPosition(cw::Vec3{static_cast<float>(i % kColumns), height,
                                      length * static_cast<float>(i / kColumns) / 4.0f});
            cube.AddComponent<cw::BoxCollider>(cw::Vec3{0.8f});
            movers.push_back(&cube);
        }
        // The first step writes every collider; it is not what a frame costs.
        world.Physics().Step();
    }

    void Move() {
        for (cw::Node* cube : movers) {
            cw::Vec3 p = cube->Position();
            p.z += kSpeed;
            if (p.z > length) {
                p.z -= length;
            }
            cube->SetPosition(p);
        }
    }
};

void RunMoving(benchmark::State& state, float height) {
    Platform platform(static_cast<int>(state.range(0)), 40, height);
    for (auto _ : state) {
        platform.Move();
        platform.world.Physics().Step();
    }
    state.counters["contacts"] = static_cast<double>(platform.world.Physics().ContactCount());
}

void BM_ContactStepMoving(benchmark::State& state) {
    RunMoving(state, kSunk);
}
BENCHMARK(BM_ContactStepMoving)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

void BM_ContactStepMovingClear(benchmark::State& state) {
    RunMoving(state, kClear);
}
BENCHMARK(BM_ContactStepMovingClear)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The game's stack: a line of touching cubes (every neighbour pair in contact) sliding over
// the tiles, moved once every two steps as the game's frames do, with the steps between
// finding nothing moved.
void BM_ContactStepTrain(benchmark::State& state) {
    Platform platform(static_cast<int>(state.range(0)), 0, kSunk);
    std::vector<cw::Node*> train;
    for (int i = 0; i < 30; ++i) {
        cw::Node& cube = platform.world.CreateNode("car");
        cube.SetPosition(cw::Vec3{4.5f, kSunk, 0.9f * static_cast<float>(i)});
        cube.AddComponent<cw::BoxCollider>();
        train.push_back(&cube);
    }
    platform.world.Physics().Step();
    for (auto _ : state) {
        for (cw::Node* cube : train) {
            cw::Vec3 p = cube->Position();
            p.z = p.z + 2.0f * kSpeed > platform.length ? p.z + 2.0f * kSpeed - platform.length
                                                        : p.z + 2.0f * kSpeed;
            cube->SetPosition(p);
        }
        platform.world.Physics().Step();
        platform.world.Physics().Step();
    }
    state.counters["contacts"] = static_cast<double>(platform.world.Physics().ContactCount());
}
BENCHMARK(BM_ContactStepTrain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Nothing moves: the cost of checking the colliders for changes.
void BM_ContactStepResting(benchmark::State& state) {
    Platform platform(static_cast<int>(state.range(0)), 40, kSunk);
    for (auto _ : state) {
        platform.world.Physics().Step();
    }
    state.counters["contacts"] = static_cast<double>(platform.world.Physics().ContactCount());
}
BENCHMARK(BM_ContactStepResting)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
