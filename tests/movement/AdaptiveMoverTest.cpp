// The stack mover in a game scene of its own: set-up, re-lays of the visible stack and
// their settle shakes, spills of a cut stack, the follow tweens, merge spins, the speed
// change and the level-end flight.
#include "movement/AdaptiveMover.h"
#include "core/EventManager.h"
#include "defines/Tags.h"
#include "level/ObjectPooler.h"
#include "movement/PlayerAnimationController.h"
#include "movement/Shake.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/DisplayCubeTemplate.h"
#include "scenes/templates/LayerContacts.h"
#include "scenes/templates/SpreadLayoutTemplate.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"
#include "stack/StackPieceCollision.h"
#include "ui/MaterialManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace templates = cubeway::scenes::templates;

namespace {

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;
using MoveState = AdaptiveMover::MoveState;

// Frames of 0.01 s, so that every wait and delay of the mover ends on an exact frame.
inline constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;
inline constexpr float kStepSeconds = 0.01f;

inline bool Near(const cw::Vec3& a, const cw::Vec3& b, float tolerance = 1e-4f) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), cw::Vec3{tolerance}));
}

// The game scene's view of the run: a pool of cubes, the stack manager, an avatar (with its
// animation controller) under a run root, and the mover with the display-cube and
// spread-layout templates, set up by a first frame of 0.01 s.
struct MoverTest : testing::Test {
    // Eight cubes of every rank.
    static constexpr std::int32_t kPooled = 88;

    cw::Haptics haptics;
    cw::Random random{1};
    cw::World world{random};
    cw::Node& poolNode = world.CreateNode("pool");
    ObjectPooler& pool = poolNode.AddComponent<ObjectPooler>();
    cw::Node& managerNode = world.CreateNode("stack manager");
    StackManager& manager = managerNode.AddComponent<StackManager>();
    cw::Node& runRoot = world.CreateNode("run root");
    cw::Node& avatar = runRoot.CreateChild("avatar");
    cw::Animator& animator = avatar.AddComponent<cw::Animator>();
    PlayerAnimationController& animation = avatar.AddComponent<PlayerAnimationController>();
    cw::Node& moverNode = world.CreateNode("mover");
    AdaptiveMover& mover = moverNode.AddComponent<AdaptiveMover>();

    MoverTest() {
        cw::Services services;
        services.haptics = &haptics;
        world.SetServices(services);
        templates::ApplyLayerContacts(world.Physics());
        pool.itemsToPool.push_back({kPooled, templates::CubeTemplate::Make(), false});
        mover.Parent = &runRoot;
        mover.PlayerTr = &avatar;
        mover.baseCubePrefab = templates::DisplayCubeTemplate::Make();
        mover.spreadedCubePrefab = templates::SpreadLayoutTemplate::Make();
        mover.stackManager = &manager;
        world.Frame(kStep); // pool and visible stack are built before the first frame
    }

    double Now() const { return world.GetTime().GameTime(); }
    void Run(double seconds) {
        const cw::Ticks end = world.GetTime().NowTicks() + cw::SecondsToTicks(seconds);
        while (world.GetTime().NowTicks() < end) {
            world.Frame(kStep);
        }
    }

    StackObject& Slot(int slot) const { return *mover.Slot(slot); }
    cw::Node& SlotNode(int slot) const { return Slot(slot).GetNode(); }
    bool ColliderOn(int slot) const {
        return SlotNode(slot).GetComponent<cw::BoxCollider>()->Enabled();
    }
    Shake& ShakeOf(int slot) const { return *SlotNode(slot).GetComponent<Shake>(); }
    // True when the slot's Shake was asked in this very frame.
    bool AskedNow(int slot) const { return ShakeOf(slot).LastTime() == static_cast<float>(Now()); }
    std::size_t Routines(const cw::Component& owner) { return world.Routines().CountOf(owner); }

    // The rank the i-th cube of a test stack has: all ranks in turn.
    static ObjHierarcy RankAt(std::size_t i) { return RankOf(static_cast<int>(i % 11)); }

    // Cube records for a hand-made stack list, parked like stacked cubes.
    std::vector<StackObject*> records;
    StackList Entries(std::size_t count) {
        StackList list;
        for (std::size_t i = 0; i < count; ++i) {
            list.emplace_back(&Record(RankAt(i)));
        }
        return list;
    }
    StackObject& Record(ObjHierarcy rank) {
        cw::Node& node = world.Instantiate(templates::CubeTemplate::Make());
        auto& cube = *node.GetComponent<StackObject>();
        cube.ObjectHierarcy(rank);
        cube.isStacked = true;
        node.SetActive(false);
        records.push_back(&cube);
        return cube;
    }
    // The stack manager announces a list; the mover re-lays from it.
    void Relay(StackList list) { EventManager::StackSortCompleted(list); }

    // Cubes join the real stack one by one, as contacts take them.
    void Stack(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            cw::Node& node = world.Instantiate(templates::CubeTemplate::Make());
            auto& cube = *node.GetComponent<StackObject>();
            cube.ObjectHierarcy(RankAt(i));
            cube.isStacked = true;
            EventManager::ObjectStacked(cube);
        }
    }

    // Pooled cubes lying on the platform as loose cubes (active, not stacked).
    std::vector<StackObject*> LooseFromPool() const {
        std::vector<StackObject*> loose;
        for (const auto& node : pool.pooledObjects) {
            if (node && node->ActiveSelf()) {
                auto* cube = node->GetComponent<StackObject>();
                if (!cube->isStacked) {
                    loose.push_back(cube);
                }
            }
        }
        return loose;
    }
};

std::size_t Subscriptions(const AdaptiveMover& mover) {
    const void* m = &mover;
    return EventManager::onLevelStarted.CountOf(m) + EventManager::onLevelCompleted.CountOf(m) +
           EventManager::onSwipeMove.CountOf(m) + EventManager::onObjectDeposited.CountOf(m) +
           EventManager::onStackSortCompleted.CountOf(m) +
           EventManager::onStackMergeCompleted.CountOf(m) +
           EventManager::onStackCorrupted.CountOf(m) +
           EventManager::onProgressMoveState.CountOf(m) + EventManager::onInsert.CountOf(m) +
           EventManager::onMergeFound.CountOf(m) + EventManager::onCameraTargetChanged.CountOf(m);
}

TEST_F(MoverTest, SetUpBuildsFortyBlankSlotsAheadOfTheAvatarOnThePickedLayer) {
    ASSERT_EQ(mover.fullStack.size(), 41u);
    EXPECT_TRUE(mover.fullStack[0].Is(&avatar));
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SlotNode(i).Parent(), &runRoot);
        EXPECT_EQ(SlotNode(i).Layer(), 12);
        EXPECT_FALSE(ColliderOn(i));
        EXPECT_EQ(Slot(i).GetObjIndex(), i);
        EXPECT_TRUE(Slot(i).isStacked);
        EXPECT_EQ(Slot(i).ObjectHierarcy(), ObjHierarcy::LENGTH);
        EXPECT_TRUE(Near(SlotNode(i).Position(), {0.0f, 1.0f, 2.1f * static_cast<float>(i)}));
    }
    ASSERT_NE(mover.RefSpreadedCubeTransforms(), nullptr);
    EXPECT_EQ(mover.RefSpreadedCubeTransforms()->Parent(), &runRoot);
    EXPECT_EQ(mover.GetMoveState(), MoveState::None);

    EXPECT_EQ(Subscriptions(mover), 11u);
    moverNode.SetActive(false);
    EXPECT_EQ(Subscriptions(mover), 0u);
}

TEST_F(MoverTest, ADisplayCubeRestsOnTheSurfaceAtTheFollowHeight) {
    cw::Node& cube = world.Instantiate(templates::DisplayCubeTemplate::Make(), {0.0f, 2.7f, 0.0f},
                                       cw::IdentityQuat());
    ASSERT_NE(cube.FindChild("body"), nullptr);
    EXPECT_TRUE(Near(cube.FindChild("body")->Position(),
                     {0.0f, templates::CubeTemplate::kRestHeight, 0.0f}));
    const auto* collider = cube.GetComponent<cw::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(Near(cube.TransformPoint(collider->Centre()), {0.0f, 0.9f, 0.0f}));
    EXPECT_TRUE(Near(collider->Size(), cw::Vec3{templates::CubeTemplate::kSide}));
    EXPECT_EQ(cube.Layer(), 12);
    // Drawn like a loose cube: a rank shows its mesh and value on every face.
    auto& display = *cube.GetComponent<StackObject>();
    display.SetObjHierarcy(ObjHierarcy::OBJ_5);
    EXPECT_EQ(display.cubeMesh->GetMesh(), templates::CubeAssets::Meshes()[5]);
    ASSERT_EQ(display.cubeText.size(), 4u);
    for (const auto& label : display.cubeText) {
        EXPECT_EQ(label->Text(), "64");
    }
    EXPECT_NE(cube.GetComponent<Shake>(), nullptr);
    EXPECT_NE(cube.GetComponent<StackPieceCollision>(), nullptr);
}

struct RelayCase {
    std::size_t entries;
};

class RelayTest : public MoverTest, public testing::WithParamInterface<RelayCase> {};

TEST_P(RelayTest, SlotsShowTheFirstFortyEntriesAndBlankTheRest) {
    const std::size_t s = GetParam().entries;
    const bool tooMany = s > 40;
    cw::Node& layout = *mover.RefSpreadedCubeTransforms();
    const cw::Vec3 layoutBefore = layout.Position();
    const cw::Vec3 firstBlank = s < 40 ? SlotNode(static_cast<int>(s)).Position() : cw::Vec3{};
    cw::LogCapture log;

    Relay(Entries(s));

    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const auto slot = static_cast<std::size_t>(i);
        const bool shown = slot < s;
        EXPECT_EQ(Slot(i).ObjectHierarcy(), shown ? RankAt(slot) : ObjHierarcy::LENGTH);
        EXPECT_EQ(ColliderOn(i), shown);
        EXPECT_EQ(AskedNow(i), !tooMany && slot <= s);
    }
    if (s < 40) {
        EXPECT_TRUE(Near(layout.Position(), {0.0f, firstBlank.y - 1.0f, firstBlank.z + 12.0f}));
    } else {
        EXPECT_TRUE(Near(layout.Position(), layoutBefore));
    }
    EXPECT_EQ(log.Count(cw::LogLevel::Error, "40 DAN FAZLA STACK !"), tooMany ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, RelayTest,
                         testing::Values(RelayCase{0}, RelayCase{39}, RelayCase{40}, RelayCase{41}),
                         [](const auto& tc) { return std::to_string(tc.param.entries); });

// A slot that shows an entry meets gates, obstacles and loose cubes; one without an entry
// meets nothing. Deposits by cubes behind the front one move the entries ahead of them
// down into the depositing slot, and that slot must go on colliding.
TEST_F(MoverTest, ASlotCollidesExactlyWhileItShowsAnEntry) {
    Stack(5);
    StackObject& movedDown = *manager.objectSpecsCollected[2];
    EventManager::ObjectDeposited(Slot(1));
    EXPECT_EQ(Slot(1).shownEntry.Get(), &movedDown);
    EventManager::ObjectDeposited(Slot(3)); // now the front slot: nothing ahead of it
    EventManager::ObjectDeposited(Slot(0));

    ASSERT_EQ(manager.GetInstantStackCount(), 2);
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const auto slot = static_cast<std::size_t>(i);
        const StackObject* entry = slot < 2 ? manager.objectSpecsCollected[slot].Get() : nullptr;
        EXPECT_EQ(Slot(i).shownEntry.Get(), entry);
        EXPECT_EQ(Slot(i).ObjectHierarcy(), entry ? entry->ObjectHierarcy() : ObjHierarcy::LENGTH);
        EXPECT_EQ(ColliderOn(i), entry != nullptr);
    }
    // A re-lay that changes no rank still switches on a slot that shows an entry.
    SlotNode(0).GetComponent<cw::BoxCollider>()->SetEnabled(false);
    Relay(manager.objectSpecsCollected);
    EXPECT_TRUE(ColliderOn(0));
}

TEST_F(MoverTest, SettleShakesRestAfterARequestUntilTheRequestsPause) {
    // Slots whose Shake started a delayed shake during f.
    const auto shaken = [this](const auto& f) {
        std::vector<std::size_t> before;
        for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
            before.push_back(Routines(ShakeOf(i)));
        }
        f();
        std::vector<int> started;
        for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
            if (Routines(ShakeOf(i)) > before[static_cast<std::size_t>(i)]) {
                started.push_back(i);
            }
        }
        return started;
    };
    StackList list = Entries(4);
    Run(1.0);
    EXPECT_EQ(shaken([&] { Relay({list.begin(), list.begin() + 3}); }), (std::vector{0, 1, 2, 3}));
    Run(0.5);
    // Slots 0 to 3 were asked 0.5 s ago; slot 4 is asked for the first time.
    EXPECT_EQ(shaken([&] { Relay(list); }), (std::vector{4}));
    Run(0.5);
    // 1.0 s after slot 0's shake, but its quiet window restarted at the last request.
    EXPECT_EQ(shaken([&] { Relay(list); }), (std::vector<int>{}));
    Run(0.8);
    EXPECT_EQ(shaken([&] { Relay(list); }), (std::vector{0, 1, 2, 3, 4}));

    // The wave runs outward from slot 0: slot i starts (i + 1) * 0.1 s after the re-lay.
    const auto unshaken = [this](int i) { return Near(SlotNode(i).LocalScale(), cw::Vec3{1.0f}); };
    Run(0.1);
    EXPECT_FALSE(unshaken(0));
    EXPECT_TRUE(unshaken(1));
    Run(0.4);
    EXPECT_FALSE(unshaken(4));
}

struct SpillCase {
    std::size_t entries;
    int slot;
};

class SpillTest : public MoverTest, public testing::WithParamInterface<SpillCase> {};

TEST_P(SpillTest, ACutSpillsCopiesOfTheLostCubesOntoTheSpreadLayout) {
    const auto [s, cut] = GetParam();
    const auto from = static_cast<std::size_t>(cut);
    const std::size_t spilled = cut == 39 ? 0 : s - from;
    // The selected series, loaded while the pool's cubes were parked and not listening.
    // The manager's node stays inactive: only its list is read.
    cw::Node& materialsNode = world.CreateNode("material manager");
    materialsNode.SetActive(false);
    auto& materials = materialsNode.AddComponent<MaterialManager>();
    for (int r = 0; r < 11; ++r) {
        materials.selectedMaterials->push_back(
            std::make_shared<cw::Material>("series rank " + std::to_string(r)));
    }
    mover.materialManager = &materials;
    EventManager::UserMaterialLoad(materials.selectedMaterials);
    // The stack runs in place until the slots hang at the follow height.
    mover.speed = 0.0f;
    EventManager::LevelStarted(1);
    Run(4.0);
    Stack(s);
    ASSERT_TRUE(LooseFromPool().empty());
    const cw::Node& layout = *mover.RefSpreadedCubeTransforms();
    cw::LogCapture log;

    EventManager::StackCorrupted(Slot(cut));

    const std::vector<StackObject*> loose = LooseFromPool();
    ASSERT_EQ(loose.size(), spilled);
    for (std::size_t j = 0; j < spilled; ++j) {
        SCOPED_TRACE(j);
        const cw::Vec3 landing = layout.Child(j)->Position() + cw::Vec3{0.0f, 0.0f, 8.0f};
        const auto at = std::find_if(loose.begin(), loose.end(), [&](const StackObject* cube) {
            return Near(cube->GetNode().Position(), landing);
        });
        ASSERT_NE(at, loose.end());
        EXPECT_EQ((*at)->ObjectHierarcy(), RankAt(from + j));
        EXPECT_EQ((*at)->GetNode().Layer(), 7);
        // Drawn in the selected series, like the cubes it was spilled from.
        const auto rank = static_cast<std::size_t>(RankAt(from + j));
        EXPECT_EQ((*at)->cubeMesh->GetNode().GetComponent<cw::MeshRenderer>()->GetMaterial(),
                  (*materials.selectedMaterials)[rank]);
        EXPECT_NEAR(landing.y, templates::CubeTemplate::kRestHeight, 0.01f); // on the surface
        EXPECT_LE(std::abs(landing.x), 6.0f);
        EXPECT_EQ(log.Count(cw::LogLevel::Info, "spreading ix :" + std::to_string(j)), 1);
    }
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Info, "spreading ix :"), static_cast<int>(spilled));
    if (cut == 39) {
        EXPECT_EQ(Slot(39).ObjectHierarcy(), ObjHierarcy::LENGTH);
        EXPECT_FALSE(ColliderOn(39));
    }

    // The stack manager's cut is re-laid 0.1 s later: the lost slots turn blank.
    Run(0.1);
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slot(i).ObjectHierarcy(),
                  i < cut ? RankAt(static_cast<std::size_t>(i)) : ObjHierarcy::LENGTH);
        EXPECT_EQ(ColliderOn(i), i < cut);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, SpillTest,
                         testing::Values(SpillCase{6, 2}, SpillCase{6, 0}, SpillCase{40, 30},
                                         SpillCase{40, 39}),
                         [](const auto& tc) {
                             return std::to_string(tc.param.entries) + "_at_" +
                                    std::to_string(tc.param.slot);
                         });

// A merge changes the list at once and announces it only after its wait: until then the
// slots still show the two merged cubes. A cut in that time spills copies of what the cut
// took off the stack, never of cubes the stack no longer holds.
TEST_F(MoverTest, ACutSpillsWhatItTookNotWhatTheSlotsStillShow) {
    mover.speed = 0.0f;
    EventManager::LevelStarted(1);
    Run(4.0);
    Stack(2);
    for (int i = 0; i < 2; ++i) {
        StackObject& cube =
            *world.Instantiate(templates::CubeTemplate::Make()).GetComponent<StackObject>();
        cube.ObjectHierarcy(ObjHierarcy::OBJ_3);
        cube.isStacked = true;
        EventManager::ObjectStacked(cube);
    }
    auto& list = manager.objectSpecsCollected;
    ASSERT_NE(manager.Merge(*list[3], *list[2], 2, 0, ObjHierarcy::OBJ_3), nullptr);
    ASSERT_EQ(Slot(3).ObjectHierarcy(), ObjHierarcy::OBJ_3); // not yet re-laid

    EventManager::StackCorrupted(Slot(3)); // beyond the list's three entries: takes nothing
    EXPECT_TRUE(LooseFromPool().empty());

    EventManager::StackCorrupted(Slot(2)); // takes the merged 32
    // The merged cube itself stays active where the pool left it; only copies are spilled.
    std::vector<StackObject*> spilled = LooseFromPool();
    std::erase_if(spilled, [](const StackObject* cube) { return cube->createdAfterMerge; });
    ASSERT_EQ(spilled.size(), 1u);
    EXPECT_EQ(spilled[0]->ObjectHierarcy(), ObjHierarcy::OBJ_4);
}

struct FollowCase {
    std::size_t ix;
    int frames; // frames of 0.01 s until the tween ends
};

class FollowTest : public MoverTest, public testing::WithParamInterface<FollowCase> {};

TEST_P(FollowTest, EachFrameStartsAFollowTweenTowardTheSlotsPlaceAheadOfTheAvatar) {
    const auto [ix, frames] = GetParam();
    cw::Node& node = *mover.fullStack[ix];
    EventManager::LevelStarted(1);
    world.Frame(kStep);              // one platform step starts one tween per cube
    EventManager::LevelCompleted(1); // and no more start

    const cw::Vec3 target =
        avatar.Position() + cw::Vec3{0.0f, 2.7f, 0.6f + 2.1f * static_cast<float>(ix)};
    for (int f = 2; f < frames; ++f) {
        world.Frame(kStep);
    }
    if (frames > 1) { // one frame short of the end
        EXPECT_FALSE(Near(node.Position(), target));
        world.Frame(kStep);
    }
    EXPECT_TRUE(Near(node.Position(), target));
}

INSTANTIATE_TEST_SUITE_P(Positions, FollowTest,
                         testing::Values(FollowCase{1, 1}, FollowCase{2, 3}, FollowCase{20, 57}),
                         [](const auto& tc) { return "ix" + std::to_string(tc.param.ix); });

TEST_F(MoverTest, EveryCameraTargetChangeHalvesTheRunsSpeed) {
    EventManager::LevelStarted(1);
    const auto stepLength = [this] {
        const float z = runRoot.Position().z;
        world.Frame(kStep);
        return runRoot.Position().z - z;
    };
    EXPECT_NEAR(stepLength(), 12.0f * kStepSeconds, 1e-4f);
    EventManager::ChangeCameraTarget(avatar, avatar);
    EXPECT_FLOAT_EQ(mover.speed, 6.0f);
    EXPECT_NEAR(stepLength(), 6.0f * kStepSeconds, 1e-4f);
    EventManager::ChangeCameraTarget(avatar, runRoot);
    EXPECT_FLOAT_EQ(mover.speed, 3.0f);
}

struct SpinCase {
    std::int32_t index;
    double delay;
};

class SpinTest : public MoverTest, public testing::WithParamInterface<SpinCase> {};

TEST_P(SpinTest, AMergedCubesSlotSpinsOnceAndEndsWhereItStarted) {
    const auto [index, delay] = GetParam();
    cw::Node& node = SlotNode(index);
    const auto turned = [&node] { return std::abs(glm::dot(node.Rotation(), cw::IdentityQuat())); };

    EventManager::MergeFound(index);

    Run(delay - 0.01);
    EXPECT_FLOAT_EQ(turned(), 1.0f);
    Run(0.02);
    EXPECT_LT(turned(), 1.0f - 1e-4f); // the spin has begun
    Run(0.25);
    EXPECT_LT(turned(), 0.9f);
    Run(0.3);
    EXPECT_NEAR(turned(), 1.0f, 1e-5f);
    for (int other : {0, 1, 10, 11}) {
        if (other != index) {
            EXPECT_FLOAT_EQ(std::abs(glm::dot(SlotNode(other).Rotation(), cw::IdentityQuat())),
                            1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Indices, SpinTest, testing::Values(SpinCase{0, 0.03}, SpinCase{10, 0.13}),
                         [](const auto& tc) { return std::to_string(tc.param.index); });

TEST_F(MoverTest, AnInsertedCubeBecomesTheSlotAtItsIndex) {
    StackObject& inserted = Record(ObjHierarcy::OBJ_0);
    cw::Node* formerSlot3 = &SlotNode(3);
    EventManager::InsertToStack(inserted, 3);
    ASSERT_EQ(mover.fullStack.size(), 42u);
    EXPECT_TRUE(mover.fullStack[4].Is(&inserted.GetNode()));
    EXPECT_TRUE(mover.fullStack[5].Is(formerSlot3));
    // Outside the slots: the nearer end, never in front of the avatar.
    StackObject& early = Record(ObjHierarcy::OBJ_0);
    EventManager::InsertToStack(early, -5);
    EXPECT_TRUE(mover.fullStack[0].Is(&avatar));
    EXPECT_TRUE(mover.fullStack[1].Is(&early.GetNode()));
}

TEST_F(MoverTest, TheLevelEndSendsEveryCubeOverTheCalculatorAndCentresTheAvatar) {
    Stack(5);
    EventManager::LevelStarted(1);
    Run(0.5);
    avatar.SetLocalPosition({3.0f, 0.0f, 0.0f});
    std::vector<cw::Vec3> start;
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        start.push_back(SlotNode(i).Position());
    }
    const double t0 = Now();
    const cw::Vec3 trigger{0.0f, 0.0f, 200.0f};
    cw::LogCapture log;

    EventManager::ProgressMoveState(trigger);

    EXPECT_EQ(log.Count(cw::LogLevel::Info, "Move State : Platform"), 1);
    EXPECT_EQ(mover.GetMoveState(), MoveState::LevelEndEntrance);
    EXPECT_TRUE(animator.GetBool("Run"));
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        EXPECT_EQ(SlotNode(i).Parent(), nullptr) << i;
    }
    // A second notice only logs.
    const std::size_t flights = Routines(mover);
    EXPECT_EQ(flights, 40u);
    EventManager::ProgressMoveState(trigger);
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "Move State : LevelEndEntrance"), 1);
    EXPECT_EQ(Routines(mover), flights);

    std::vector<double> departure(40, -1.0);
    float avatarX = 3.0f;
    const float rootZ = runRoot.Position().z;
    while (Now() < t0 + 1.0 - 1e-9) {
        world.Frame(kStep);
        avatarX -= avatarX * kStepSeconds;
        for (std::size_t i = 0; i < 40; ++i) {
            if (departure[i] < 0 && !Near(SlotNode(static_cast<int>(i)).Position(), start[i])) {
                departure[i] = Now() - t0;
            }
        }
        if (std::abs(Now() - t0 - 0.95) < 1e-9) {
            EXPECT_TRUE(SlotNode(0).GetComponentInChildren<cw::MeshRenderer>()->Enabled());
        }
    }
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const float fi = static_cast<float>(i);
        EXPECT_NEAR(departure[static_cast<std::size_t>(i)], (40 - i) * 0.01, 1e-6);
        const cw::Vec3 p = SlotNode(i).Position();
        EXPECT_NEAR(p.z, trigger.z + 23.0f + 0.3f * fi, 1e-3f);
        EXPECT_FLOAT_EQ(std::abs(p.x), 20.0f);
        EXPECT_FALSE(SlotNode(i).GetComponentInChildren<cw::MeshRenderer>()->Enabled());
    }
    EXPECT_NEAR(avatar.Position().x, avatarX, 1e-4f);
    EXPECT_NEAR(runRoot.Position().z - rootZ, 12.0f, 1e-3f);
}

// The level end's trigger and the calculator's deposit zone as the level end places it,
// 22.25 to 35.75 past the trigger, with what it banks.
const cw::Vec3 kTrigger{0.0f, 0.0f, 200.0f};
struct Calculator {
    std::vector<ObjHierarcy> banked;
    Calculator(cw::World& world, const cw::Vec3& trigger) {
        cw::Node& zone = world.CreateNode("deposit_zone");
        zone.SetPosition(trigger + cw::Vec3{0.0f, 3.5f, 29.0f});
        zone.SetTag(cubeway::tags::kDepositGate);
        zone.SetLayer(cubeway::layers::kStackOnly);
        zone.AddComponent<cw::BoxCollider>(cw::Vec3{18.0f, 7.0f, 13.5f});
        EventManager::onDepositCalculation.Subscribe(this, &Calculator::Add);
    }
    ~Calculator() { EventManager::onDepositCalculation.Unsubscribe(this, &Calculator::Add); }
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;
    void Add(ObjHierarcy rank) { banked.push_back(rank); }
    std::int32_t Total() const {
        std::int32_t total = 0;
        for (ObjHierarcy rank : banked) {
            total += CubeValue(rank);
        }
        return total;
    }
};

struct LandingCase {
    std::size_t entries;
    int framesPerSecond; // physics steps: the fewer, the more cubes land in one of them
};

class LandingTest : public MoverTest, public testing::WithParamInterface<LandingCase> {};

// The level-end flight lands every display cube in the calculator's deposit zone, many in
// the same physics step; every cube that flies with an entry banks that entry, once.
TEST_P(LandingTest, EveryCubeFlownIntoTheCalculatorIsBankedExactlyOnce) {
    const auto [entries, fps] = GetParam();
    Stack(entries);
    std::int32_t carried = 0;
    std::vector<ObjHierarcy> shown;
    for (const auto& entry : manager.objectSpecsCollected) {
        carried += CubeValue(entry->ObjectHierarcy());
        shown.push_back(entry->ObjectHierarcy());
    }
    EventManager::LevelStarted(1);
    Run(0.5);
    Calculator calculator(world, kTrigger);
    cw::LogCapture log;

    EventManager::ProgressMoveState(kTrigger);
    const cw::Ticks step = cw::kTicksPerSecond / fps;
    for (int f = 0; f < fps; ++f) {
        world.Frame(step);
    }

    std::vector<ObjHierarcy> banked = calculator.banked;
    EXPECT_EQ(calculator.Total(), carried);
    std::sort(banked.begin(), banked.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(banked, shown);
    EXPECT_EQ(manager.GetInstantStackCount(), 0);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "deposit"), 0);
    for (int i = 0; i < AdaptiveMover::kSlotCount; ++i) {
        EXPECT_EQ(Slot(i).ObjectHierarcy(), ObjHierarcy::LENGTH) << i;
        EXPECT_FALSE(ColliderOn(i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Flights, LandingTest,
                         testing::Values(LandingCase{4, 100}, LandingCase{4, 30},
                                         LandingCase{17, 30}, LandingCase{40, 30},
                                         LandingCase{40, 10}),
                         [](const auto& tc) {
                             return std::to_string(tc.param.entries) + "_cubes_" +
                                    std::to_string(tc.param.framesPerSecond) + "_fps";
                         });

// A cube the runner takes after the row has left (one spilled just before the level end)
// is carried over the calculator after the others and banked too.
TEST_F(MoverTest, ACubeTakenAfterTheRowLeftIsBankedToo) {
    Stack(3);
    EventManager::LevelStarted(1);
    Run(0.5);
    Calculator calculator(world, kTrigger);
    EventManager::ProgressMoveState(kTrigger);
    Run(0.3);
    avatar.SetPosition(kTrigger + cw::Vec3{0.0f, 0.0f, 2.0f}); // running on past the trigger
    Stack(1);

    Run(1.0);

    EXPECT_EQ(calculator.banked.size(), 4u);
    EXPECT_EQ(calculator.Total(), 2 + 4 + 8 + 2);
    EXPECT_EQ(manager.GetInstantStackCount(), 0);
}

TEST_F(MoverTest, TheLevelEndNoticeOutsideThePlatformRunOnlyChangesTheState) {
    cw::LogCapture log;
    EventManager::ProgressMoveState({0.0f, 0.0f, 50.0f});
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "Move State : None"), 1);
    EXPECT_EQ(mover.GetMoveState(), MoveState::LevelEndEntrance);
    EXPECT_EQ(Routines(mover), 0u);
    EXPECT_EQ(SlotNode(0).Parent(), &runRoot);
    EXPECT_FALSE(animator.GetBool("Run"));
}

} // namespace
