// The behaviour the level pieces get from their hooks: the spike's particle effect, the
// hammer's timed swing and its "picked" count, and the level-1 tutorial texts on the gates.
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "defines/Tags.h"
#include "level/HammerHit.h"
#include "level/Spike.h"
#include "level/TutorialGate.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/store/Store.h"
#include "platform/tween/TweenManager.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/LevelBehaviour.h"
#include "scenes/templates/LevelTemplates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

namespace templates = cubeway::scenes::templates;

namespace {

using templates::HammerTemplate;
using templates::ObstacleAndTutorialHooks;

// Timing checks run in frames of a hundredth of a second, so an event is seen at most about one
// frame late. kStepSeconds is the same length in seconds; change the two together.
constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;
constexpr double kStepSeconds = 0.01;

// The world is built on a reference to random, so random has to be declared first: it is then
// constructed before the world and outlives it.
struct PieceWorld {
    explicit PieceWorld(std::uint64_t seed = 1) : random(seed) {}
    cw::Random random;
    cw::World world{random};
    templates::LevelPieceHooks hooks = ObstacleAndTutorialHooks();

    double Now() const { return world.GetTime().GameTime(); }
    void Frame() { world.Frame(kStep); }
    // A frame long enough to hold a physics step.
    void ContactFrame() { world.Frame(cw::kTicksPerSecond / 30); }
};

// ---- spike ---------------------------------------------------------------------------------

TEST(SpikeTest, TheEffectShowsWhileACubeTouchesTheSpikeAndIgnoresOtherNodes) {
    PieceWorld w;
    cw::Node& spike = w.world.Instantiate(templates::SpikeTemplate::Make(w.hooks.spike));
    cw::Node& body = *spike.FindChild("body");
    ASSERT_NE(body.GetComponent<Spike>(), nullptr);
    auto& effect = *spike.FindChild("particle")->GetComponent<cw::ParticleSystem>();
    cw::Node& cube = w.world.Instantiate(templates::CubeTemplate::Make());
    // Both nodes start 40 units away on opposite sides, so the first contact frame shows the
    // effect hidden with nothing touching the spike.
    cube.SetPosition({0.0f, 0.0f, 40.0f});
    cw::Node& stone = w.world.CreateNode("stone");
    stone.AddComponent<cw::BoxCollider>(cw::Vec3{1.8f});
    stone.SetPosition({0.0f, 0.0f, -40.0f});
    w.ContactFrame();
    EXPECT_FALSE(effect.GetNode().ActiveSelf());

    // Into the body's side, clear of the front face.
    const cw::Vec3 inside = body.Position() + cw::Vec3{0.0f, 0.0f, 0.6f};
    cube.SetPosition(inside);
    w.ContactFrame();
    EXPECT_TRUE(effect.GetNode().ActiveSelf());
    EXPECT_TRUE(effect.IsPlaying());
    cube.SetPosition({0.0f, 0.0f, 40.0f});
    w.ContactFrame();
    EXPECT_FALSE(effect.GetNode().ActiveSelf());

    // The stone goes to the very spot where the cube set the effect off, so only the kind of node
    // differs between the two contacts.
    stone.SetPosition(inside);
    w.ContactFrame();
    EXPECT_FALSE(effect.GetNode().ActiveSelf());
    // The single play is the cube's. The count also catches a stone contact that started the
    // effect and hid it again within the frame, which the ActiveSelf check would miss.
    EXPECT_EQ(effect.PlayCount(), 1);
}

// ---- hammer --------------------------------------------------------------------------------

class HammerTimingTest : public testing::TestWithParam<std::uint64_t> {};

TEST_P(HammerTimingTest, TheArmSwingsAfterARandomWaitAndTheHeadArmsBeforeTheSwingEnds) {
    PieceWorld w(GetParam());
    cw::Node& root =
        w.world.Instantiate(HammerTemplate::Make(HammerTemplate::Side::Right, w.hooks.hammer));
    auto* hammer = root.GetComponent<HammerHit>();
    ASSERT_NE(hammer, nullptr);
    cw::Node& stick = *root.FindChild("stick");
    cw::Node& head = *stick.FindChild("head");
    w.Frame();
    // The wait is the game generator's next draw.
    cw::Random copy(GetParam());
    // A second generator with the same seed repeats the world's first draw. This holds only while
    // nothing draws from the world's generator before HitTheHammer; an earlier draw would shift
    // the expected wait.
    const double wait = copy.Range(HammerHit::kMinWait, HammerHit::kMaxWait);
    ASSERT_GE(wait, 0.1);
    ASSERT_LE(wait, 0.3);

    const double hitAt = w.Now();
    // Taken before the hit, because the loop recognises the start of the swing by the first
    // rotation that differs from this one.
    const cw::Quat upright = stick.LocalRotation();
    hammer->HitTheHammer();
    std::optional<double> swingStart;
    std::optional<double> armed;
    std::optional<double> swingEnd;
    // At most 400 frames of 0.01 s, about 4 s, so a hammer that never swings fails the assertion
    // after the loop instead of hanging the test.
    for (int i = 0; i < 400 && !swingEnd; ++i) {
        w.Frame();
        if (!swingStart && stick.LocalRotation() != upright) {
            swingStart = w.Now();
        }
        if (!armed && head.CompareTag(cubeway::tags::kObstacleFront)) {
            armed = w.Now();
        }
        // The end counts only once the swing has been seen to start; otherwise a moment without
        // live tweens during the wait would pass for the end.
        if (swingStart && w.world.Tweens().LiveTweenCount() == 0) {
            swingEnd = w.Now();
        }
    }
    // The optionals are dereferenced below, so a missing event has to stop the test here.
    ASSERT_TRUE(swingStart && armed && swingEnd);

    // Two frames of tolerance, 0.02 s, cover events that are noticed only at a frame's end. A
    // drawn wait of 0.2 s passes if the arm is first seen moving between 0.18 and 0.22 s after the
    // hit.
    EXPECT_NEAR(*swingStart - hitAt, wait, 2 * kStepSeconds);
    EXPECT_NEAR(*armed - *swingStart, HammerHit::kArmingSeconds, 2 * kStepSeconds);
    EXPECT_NEAR(*swingEnd - *swingStart, HammerHit::kSwingSeconds, 2 * kStepSeconds);
    EXPECT_LT(*armed, *swingEnd);
    const cw::Quat down = cw::EulerDegrees({0.0f, 0.0f, 85.0f});
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared: 1 means the arm rests at 85 degrees, whichever sign the tween ended on.
    EXPECT_NEAR(std::abs(glm::dot(stick.LocalRotation(), down)), 1.0f, 1e-6f);
    EXPECT_TRUE(head.CompareTag(cubeway::tags::kObstacleFront));
}

INSTANTIATE_TEST_SUITE_P(Seeds, HammerTimingTest, testing::Values(1u, 2u, 7u, 42u, 1234u));

TEST(HammerCountTest, ContactsWithPickedNodesAreCountedInTheLog) {
    PieceWorld w;
    cw::Node& root =
        w.world.Instantiate(HammerTemplate::Make(HammerTemplate::Side::Left, w.hooks.hammer));
    auto& hammer = *root.GetComponent<HammerHit>();
    cw::Node& picked = w.world.CreateNode("picked");
    picked.SetTag(cubeway::tags::kPicked);
    cw::Node& other = w.world.CreateNode("other");
    // Capturing starts after the set-up because the whole list of records is compared below, and a
    // line logged while the hammer is built would break the match.
    cw::LogCapture logs;

    // The contacts are called directly, without physics. Of the four, the untagged node adds
    // neither a line nor a step to the count, while the same picked node counts again at each
    // contact: 1, 2, 3.
    hammer.OnContactBegin(picked);
    hammer.OnContactBegin(other);
    hammer.OnContactBegin(picked);
    hammer.OnContactBegin(picked);

    std::vector<std::string> lines;
    for (const auto& record : logs.Records()) {
        lines.push_back(record.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"hit_x1", "hit_x2", "hit_x3"}));
}

// ---- tutorial gate -------------------------------------------------------------------------

enum class GateKind { Sort, Deposit };

struct TutorialWorld : PieceWorld {
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};
    StackList list;

    // hasShown is static and would carry over from an earlier test, so it is reset first. The
    // level and the services are in place before the GameManager is created, so it can find the
    // store from the start.
    explicit TutorialWorld(std::int32_t level) {
        TutorialGate::hasShown = false;
        store.SetInt("level", level);
        cw::Services services;
        services.store = &store;
        world.SetServices(services);
        world.CreateNode("game manager").AddComponent<GameManager>();
    }
    // A gate of this kind as the generator places it; started.
    cw::Node& Gate(GateKind kind) {
        cw::Node& gate =
            kind == GateKind::Sort
                ? world.Instantiate(templates::SortGateTemplate::Make(hooks.sortGate))
                : world.Instantiate(templates::DepositGateTemplate::Make(hooks.depositGate));
        Frame();
        return gate;
    }
    // Both texts must agree: a gate showing just one of them fails here, even where the caller
    // expects false.
    static bool Shown(const cw::Node& gate) {
        const bool first = gate.FindChild("tutorial_0")->ActiveSelf();
        const bool second = gate.FindChild("tutorial_1")->ActiveSelf();
        EXPECT_EQ(first, second);
        return first && second;
    }
    // The stack changes with this many cubes gathered in the level.
    void StackChanged(std::int32_t cubes) {
        // The event carries only the list, which stays empty here, so the count must be in the
        // model before the event is raised.
        GameManager::instance->model->inGameCollection.cubeCount = cubes;
        EventManager::StackSortCompleted(list);
    }
};

class TutorialTest : public testing::TestWithParam<GateKind> {};

TEST_P(TutorialTest, LevelOneShowsTheTextsUntilElevenCubesAndThenNotAgainThisRun) {
    TutorialWorld w(1);
    cw::Node& gate = w.Gate(GetParam());
    ASSERT_NE(gate.GetComponent<TutorialGate>(), nullptr);
    EXPECT_TRUE(TutorialWorld::Shown(gate));

    // Ten and eleven sit on either side of the limit: the texts survive the first and go at the
    // second.
    w.StackChanged(10);
    EXPECT_TRUE(TutorialWorld::Shown(gate));
    w.StackChanged(11);
    EXPECT_FALSE(TutorialWorld::Shown(gate));
    EXPECT_TRUE(TutorialGate::hasShown);

    // The next game scene of the same run, still on level 1.
    cw::Node& next = w.Gate(GetParam());
    // The new gate has had its first frame inside Gate, so this checks that its start-up respects
    // hasShown, not merely that a later stack change hides the texts.
    EXPECT_FALSE(TutorialWorld::Shown(next));
}

TEST_P(TutorialTest, OtherLevelsNeverShowTheTexts) {
    TutorialWorld w(2);
    cw::Node& gate = w.Gate(GetParam());
    EXPECT_FALSE(TutorialWorld::Shown(gate));
    // Three cubes is well under the limit that hides the texts on level 1, so a stack change that
    // wrongly switched them on would show here.
    w.StackChanged(3);
    EXPECT_FALSE(TutorialWorld::Shown(gate));
}

// The lambda names the cases by gate kind, so a failure reads SortGate or DepositGate instead of
// an index. GoogleTest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Gates, TutorialTest, testing::Values(GateKind::Sort, GateKind::Deposit),
                         [](const testing::TestParamInfo<GateKind>& param) {
                             return std::string(param.param == GateKind::Sort ? "SortGate"
                                                                              : "DepositGate");
                         });

} // namespace
