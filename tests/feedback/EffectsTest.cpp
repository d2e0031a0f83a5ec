// The run's visual feedback: the count every counter shows ends on exactly its value; the
// effects' pools allocate nothing once made; played levels with the effects on make their
// nodes once and never more, keep every rule's outcome (degree, point, cubes, money,
// frames) exactly as without them, and a headless run makes none of them.
#include "autoplay/AutoPlayer.h"
#include "feedback/effects/Bursts.h"
#include "feedback/effects/CameraShake.h"
#include "feedback/effects/CountUp.h"
#include "feedback/effects/DepositFlights.h"
#include "feedback/effects/FloatingLabels.h"
#include "feedback/effects/NumberCounter.h"
#include "feedback/effects/Pops.h"
#include "feedback/effects/RunFeedback.h"
#include "movement/ValueLedger.h"
#include "platform/app/Application.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneLoadAudit.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "scenes/GameScenes.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using cubeway::feedback::CountUp;
using cubeway::feedback::NumberCounter;

TEST(CountUp, EndsOnExactlyTheTargetAndNeverPassesIt) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::vector<std::pair<std::int64_t, std::int64_t>> spans{
        {0, 1}, {0, 7}, {0, 1234567}, {5, 5}, {100, 40}, {kMax - 3, kMax}, {0, kMax}, {kMax, 0}};
    for (const auto& [from, to] : spans) {
        CountUp count;
        count.Start(from, to, 1.0f);
        EXPECT_EQ(count.Value(), from) << from << " to " << to;
        std::int64_t last = from;
        // 1/30 s steps do not add up to exactly 1 s: the count must land all the same.
        for (int frame = 0; frame < 40; ++frame) {
            const std::int64_t now = count.Step(1.0f / 30.0f);
            if (to >= from) {
                EXPECT_GE(now, last);
                EXPECT_LE(now, to);
            } else {
                EXPECT_LE(now, last);
                EXPECT_GE(now, to);
            }
            last = now;
        }
        EXPECT_FALSE(count.Running());
        EXPECT_EQ(count.Value(), to) << from << " to " << to;
    }
}

TEST(NumberCounter, CountsToEachWrittenNumberAndLeavesWordsAlone) {
    // The calculator's total: counted from the start.
    NumberCounter counter(0.5f);
    // The authored text is shown as it stands.
    EXPECT_FALSE(counter.Follow("0", 0.1f).has_value());
    // A write: the label is set back to the count, which ends on the number written.
    std::optional<std::string> shown = counter.Follow("64", 0.0f);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, "0");
    std::string label = *shown;
    for (int frame = 0; frame < 10; ++frame) {
        if (auto next = counter.Follow(label, 0.1f)) {
            label = *next;
        }
    }
    EXPECT_EQ(label, "64");
    // A word ends the count and is kept.
    EXPECT_FALSE(counter.Follow("DEPOSIT", 0.1f).has_value());
    EXPECT_FALSE(counter.Follow("DEPOSIT", 0.1f).has_value());
}

TEST(NumberCounter, TheFirstWriteCountsUpFromTheGainBelowIt) {
    NumberCounter counter(1.0f);
    counter.SetFirstGain(300);
    EXPECT_FALSE(counter.Follow("0", 0.0f).has_value());
    EXPECT_EQ(counter.Follow("1000", 0.0f), std::optional<std::string>("700"));
    std::string label = "700";
    while (counter.Counting()) {
        label = counter.Follow(label, 0.05f).value_or(label);
    }
    EXPECT_EQ(label, "1000");
    // A later write (a purchase) counts from what is shown.
    EXPECT_EQ(counter.Follow("850", 0.0f), std::optional<std::string>("1000"));
}

TEST(NumberCounter, AGainOfNothingShowsTheFirstWriteAsWritten) {
    // The money after a start of the program: no pay to count.
    NumberCounter counter(1.0f);
    counter.SetFirstGain(0);
    EXPECT_FALSE(counter.Follow("0", 0.0f).has_value());
    EXPECT_EQ(counter.Follow("1755", 0.0f), std::optional<std::string>("1755"));
    EXPECT_FALSE(counter.Counting());
}

TEST(EffectPools, ShowingAndSteppingAllocateNothingOnceMade) {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& root = world.CreateNode("pools");
    cubeway::feedback::FloatingLabels labels;
    cubeway::feedback::Bursts bursts;
    cubeway::feedback::DepositFlights flights;
    cubeway::feedback::Pops pops;
    labels.Build(root, 4);
    bursts.Build(root, "burst", 3);
    flights.Build(root, 3);
    cw::Node& cube = root.CreateChild("cube");
    cube.CreateChild("body");
    cube.CreateChild("label");
    cwtest::StartCountingAllocations();
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 5 == 0) {
            labels.Show("+2048", cw::Vec3{0.0f, 1.0f, 2.0f}, cw::Vec4{1.0f}, 1.0f);
            bursts.Fire(cw::Vec3{1.0f}, cw::Vec4{1.0f, 0.0f, 0.0f, 1.0f}, 0.2f);
            flights.Launch(cw::Vec3{0.0f}, cw::Vec3{0.0f, 6.0f, 2.0f}, nullptr, nullptr, 1.8f);
            pops.Pop(cube, 0.3f);
        }
        labels.Step(1.0f / 30.0f);
        bursts.Step(1.0f / 30.0f);
        flights.Step(1.0f / 30.0f);
        pops.Step(1.0f / 30.0f);
    }
    EXPECT_EQ(cwtest::StopCountingAllocations(), 0);
    EXPECT_EQ(labels.Capacity(), 4u);
    // A finished punch puts the parts back exactly.
    pops.Step(1.0f);
    EXPECT_EQ(cube.Child(0)->LocalScale(), cw::Vec3{1.0f});
    EXPECT_EQ(cube.Child(1)->LocalPosition(), cw::Vec3{0.0f});
}

TEST(CameraShake, PutsTheOffsetBackExactlyAtTheEndOrWhenAnotherCameraTakesOver) {
    cw::Random random{1};
    cw::World world{random};
    auto& brain = world.CreateNode("brain").AddComponent<cw::CameraBrain>();
    auto& run = world.CreateNode("run").AddComponent<cw::VirtualCamera>();
    run.followOffset = {0.0f, 20.0f, -12.0f};
    cw::Node& endNode = world.CreateNode("end");
    auto& end = endNode.AddComponent<cw::VirtualCamera>();
    end.priority = 20;
    end.followOffset = {0.0f, 18.0f, -14.0f};
    endNode.SetActive(false);
    cubeway::feedback::CameraShake shake;
    shake.SetBrain(brain);
    shake.Shake(1.0f);
    ASSERT_TRUE(shake.Shaking());
    bool moved = false;
    for (int frame = 0; frame < 30; ++frame) {
        shake.Step(1.0f / 30.0f);
        moved = moved || run.followOffset != cw::Vec3{0.0f, 20.0f, -12.0f};
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(shake.Shaking());
    EXPECT_EQ(run.followOffset, (cw::Vec3{0.0f, 20.0f, -12.0f}));
    // A second shake cut short by the level-end camera: both offsets as authored.
    shake.Shake(1.0f);
    shake.Step(1.0f / 30.0f);
    endNode.SetActive(true);
    shake.Step(1.0f / 30.0f);
    EXPECT_FALSE(shake.Shaking());
    EXPECT_EQ(run.followOffset, (cw::Vec3{0.0f, 20.0f, -12.0f}));
    EXPECT_EQ(end.followOffset, (cw::Vec3{0.0f, 18.0f, -14.0f}));
}

// What a played level leaves for the comparison: every figure of the computer player's
// line except the wall time.
using Outcome = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int64_t>;

// The nodes under a node, itself included.
int NodesUnder(const cw::Node& node) {
    int count = 1;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        count += NodesUnder(*node.Child(i));
    }
    return count;
}

constexpr std::int64_t kLookEvery = 7;

// A headless autoplayed session of `levels` levels at a seed, with the effects on or off.
struct Session {
    std::vector<Outcome> outcomes;
    // Nodes of the effects (per level, once made) and whether any were seen made.
    std::vector<int> effectNodes;
    bool effectNodesChanged = false;
    bool anyEffectNode = false;
    std::size_t merges = 0;
    std::size_t hits = 0;
    std::size_t flights = 0;
    // What the scene-load audit and the value ledger found (handlers, tweens or routines
    // left alive by a level; value gone missing).
    std::size_t leaks = 0;
    std::size_t imbalances = 0;

    Session(bool effects, int levels, std::uint64_t seed) {
        cwtest::TempDir dir;
        cw::AppOptions options;
        options.headless = true;
        options.fast = true;
        options.dataDir = dir.Path();
        options.seed = seed;
        options.analytics = false;
        options.autoplay = true;
        options.levels = levels;
        cw::Application app(options);
        // Without effects the game decides as a headless run does (none when not drawn).
        EXPECT_FALSE(app.Initialize(cubeway::scenes::CubewayGame(effects ? std::optional<bool>(true)
                                                                         : std::nullopt))
                         .has_value());
        cw::World& world = app.GetWorld();
        AutoPlayer* player = nullptr;
        world.PersistentScene().ForEachNode([&player](cw::Node& node) {
            if (player == nullptr) {
                player = node.GetComponent<AutoPlayer>();
            }
        });
        EXPECT_NE(player, nullptr);
        if (player == nullptr) {
            return;
        }
        player->onLevelDone = [this](const AutoPlayer::LevelResult& r) {
            outcomes.emplace_back(r.level, r.degree, r.point, r.collectableTotal, r.cubesCounted,
                                  r.money, r.frames);
        };
        const cubeway::feedback::RunFeedback* seen = nullptr;
        int made = 0;
        std::int64_t frame = 0;
        while (!app.QuitRequested()) {
            app.StepFrame();
            // A look every few frames is enough to see the effects' nodes grow.
            if (++frame % kLookEvery != 0) {
                continue;
            }
            const cubeway::feedback::RunFeedback* current = nullptr;
            world.ForEachNode([&](cw::Node& node) {
                if (const auto* found = node.GetComponent<cubeway::feedback::RunFeedback>()) {
                    current = found;
                }
                const std::string& name = node.Name();
                if (name.rfind("floating_label_", 0) == 0 || name == "CoinLayer") {
                    anyEffectNode = true;
                }
            });
            if (current == nullptr || !current->Built()) {
                continue;
            }
            const int nodes = NodesUnder(current->GetNode());
            if (current != seen) {
                seen = current;
                made = nodes;
                effectNodes.push_back(nodes);
            } else if (nodes != made) {
                effectNodesChanged = true;
            }
            merges = std::max(merges, current->MergeBursts().Fired());
            hits = std::max(hits, current->Sparks().Fired());
            flights = std::max(flights, current->Flights().Capacity());
        }
        world.PersistentScene().ForEachNode([this](cw::Node& node) {
            if (const auto* audit = node.GetComponent<cw::SceneLoadAudit>()) {
                leaks += audit->Findings().size();
            }
            if (const auto* ledger = node.GetComponent<ValueLedger>()) {
                imbalances += ledger->Findings().size();
            }
        });
    }
};

TEST(RunFeedbackInPlay, TwentyLevelsEndExactlyAsWithoutTheEffects) {
    const Session plain(false, 20, 5);
    const Session drawn(true, 20, 5);
    ASSERT_EQ(plain.outcomes.size(), 20u);
    EXPECT_EQ(drawn.outcomes, plain.outcomes);
    EXPECT_FALSE(plain.anyEffectNode);
    EXPECT_TRUE(plain.effectNodes.empty());
    EXPECT_TRUE(drawn.anyEffectNode);
    EXPECT_EQ(drawn.leaks, 0u);
    EXPECT_EQ(drawn.imbalances, 0u);
}

TEST(RunFeedbackInPlay, TheEffectsAreMadeOnceALevelAndNeverGrow) {
    const Session drawn(true, 3, 8);
    ASSERT_EQ(drawn.outcomes.size(), 3u);
    ASSERT_FALSE(drawn.effectNodes.empty());
    // Every level makes the same set, and it stays that size however much it shows.
    for (const int nodes : drawn.effectNodes) {
        EXPECT_EQ(nodes, drawn.effectNodes.front());
    }
    EXPECT_FALSE(drawn.effectNodesChanged);
    EXPECT_GT(drawn.merges, 0u);
}

} // namespace
