// The level templates line up with the rules that use them: the gate and obstacle trees
// the contact rules walk, the hammer's swing across the platform, the ladder under the
// climb and the confetti, the calculator under the flying stack, and the layer matrix
// that lets display cubes, and not the avatar, into the calculator's deposit zone.
#include "LevelFixture.h"

#include "defines/ChildSlots.h"
#include "defines/Tags.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Log.h"
#include "scenes/templates/LayerContacts.h"
#include "scenes/templates/LevelEndTemplate.h"
#include "scenes/templates/TemplateParts.h"
#include "support/Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace templates = cubeway::scenes::templates;

namespace leveltest {
namespace {

using templates::HammerTemplate;
using templates::LevelEndTemplate;
using templates::SortGateTemplate;

constexpr float kEps = 1e-3f;

// The world-space bounds of a node's collider.
struct Box {
    cw::Vec3 min, max;
    bool Contains(const cw::Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
};
Box WorldBox(const cw::Node& node) {
    const auto* collider = node.GetComponent<cw::BoxCollider>();
    EXPECT_NE(collider, nullptr) << node.Name();
    const cw::Vec3 scale = node.LossyScale();
    const cw::Vec3 centre = node.TransformPoint(collider->Centre());
    const glm::mat3 turn = glm::mat3_cast(node.Rotation());
    const cw::Vec3 local = collider->Size() * scale * 0.5f;
    cw::Vec3 half{0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        half += glm::abs(turn[axis]) * local[axis];
    }
    return {centre - half, centre + half};
}

// Renderers of node and its active descendants, depth first.
void CollectRenderers(cw::Node& node, std::vector<cw::MeshRenderer*>& out) {
    if (auto* renderer = node.GetComponent<cw::MeshRenderer>()) {
        out.push_back(renderer);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        if (node.Child(i)->ActiveSelf()) {
            CollectRenderers(*node.Child(i), out);
        }
    }
}

cw::Node& Find(cw::Node& root, const std::string& name) {
    cw::Node* found = nullptr;
    std::function<void(cw::Node&)> walk = [&](cw::Node& n) {
        if (!found && n.Name() == name) {
            found = &n;
        }
        for (std::size_t i = 0; i < n.ChildCount(); ++i) {
            walk(*n.Child(i));
        }
    };
    walk(root);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

TEST(LevelTemplatesTest, GatesHaveTheTreesTheContactRulesWalk) {
    cw::Random random(1);
    cw::World world(random);

    cw::Node& sort = world.Instantiate(SortGateTemplate::Make());
    cw::Node& trigger = *sort.Child(0);
    EXPECT_EQ(trigger.Tag(), cubeway::tags::kSortGate);
    EXPECT_NE(trigger.GetComponent<cw::BoxCollider>(), nullptr);
    cw::Node& body = *sort.Child(1);
    EXPECT_NE(body.GetComponent<cw::BoxCollider>(), nullptr);
    ASSERT_GE(body.ChildCount(), 6u);
    auto* label = body.Child(4)->GetComponent<cw::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "SORT");
    std::vector<cw::MeshRenderer*> renderers;
    CollectRenderers(body, renderers);
    // The fade spares the last two renderers; those are the ones the contact hides.
    ASSERT_GE(renderers.size(), 4u);
    EXPECT_EQ(renderers[renderers.size() - 2], body.Child(3)->GetComponent<cw::MeshRenderer>());
    EXPECT_EQ(renderers.back(), body.Child(5)->GetComponent<cw::MeshRenderer>());
    // The fade tweens the gate's own materials: no two renderers share one.
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        for (std::size_t j = i + 1; j < renderers.size(); ++j) {
            EXPECT_NE(renderers[i]->GetMaterial(), renderers[j]->GetMaterial());
        }
    }
    // The trigger spans the platform and reaches over a display cube's height.
    const Box gate = WorldBox(trigger);
    EXPECT_LE(gate.min.x, -8.0f);
    EXPECT_GE(gate.max.x, 8.0f);
    EXPECT_GE(gate.max.y, 4.0f);

    // Child 0 goes to the react-back layer at every deposit: it is the trigger, so that a
    // gate that has banked lets the runner through, while the cubes behind are still banked.
    cw::Node& deposit = world.Instantiate(templates::DepositGateTemplate::Make());
    EXPECT_EQ(deposit.Child(0)->Tag(), cubeway::tags::kDepositGate);
    ASSERT_NE(deposit.Child(0)->GetComponent<cw::BoxCollider>(), nullptr);
    for (std::size_t i = 1; i < deposit.ChildCount(); ++i) {
        EXPECT_NE(deposit.Child(i)->Tag(), cubeway::tags::kDepositGate) << i;
    }
    templates::ApplyLayerContacts(world.Physics());
    EXPECT_TRUE(
        world.Physics().LayersCollide(cubeway::layers::kReactBack, cubeway::layers::kPicked));
    EXPECT_FALSE(
        world.Physics().LayersCollide(cubeway::layers::kReactBack, cubeway::layers::kAvatar));
}

// The children that the contact rules reach by index (cubeway::slots) are the ones the
// gate templates build for them, and a child built out of its slot is logged by name.
TEST(LevelTemplatesTest, GateChildrenSitInTheSlotsTheRulesReachThemBy) {
    namespace slots = cubeway::slots;
    cw::LogCapture log;
    cw::Random random(1);
    cw::World world(random);
    cw::Node& sort = world.Instantiate(SortGateTemplate::Make());
    cw::Node& deposit = world.Instantiate(templates::DepositGateTemplate::Make());
    ASSERT_NE(sort.Child(slots::kSortGateBody), nullptr);
    cw::Node& body = *sort.Child(slots::kSortGateBody);
    struct Slot {
        cw::Node& parent;
        std::size_t slot;
        const char* name;
    };
    const Slot expected[] = {
        {sort, slots::kSortGateTrigger, "trigger"},
        {sort, slots::kSortGateBody, "body"},
        {body, slots::kSortGateSign, "sign"},
        {body, slots::kSortGateLabel, "label"},
        {body, slots::kSortGateIcon, "icon"},
        {deposit, slots::kDepositGateTrigger, "trigger"},
    };
    for (const Slot& s : expected) {
        const cw::Node* child = s.parent.Child(s.slot);
        ASSERT_NE(child, nullptr) << s.name;
        EXPECT_EQ(child->Name(), s.name) << s.parent.Name() << " slot " << s.slot;
    }
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "must be child"), 0);

    cw::Node& parent = world.CreateNode("parent");
    parent.CreateChild("first");
    cw::Node& second = parent.CreateChild("second");
    cubeway::scenes::parts::ExpectSlot(second, 0);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error,
                                  "child \"second\" of \"parent\" must be child 0, found at 1"),
              1);
}

TEST(LevelTemplatesTest, ASpikesFaceMeetsTheRunnerBeforeItsBody) {
    cw::Random random(1);
    cw::World world(random);
    cw::Node& spike = world.Instantiate(templates::SpikeTemplate::Make(), {5.75f, 0.4f, 100.0f},
                                        cw::IdentityQuat());
    cw::Node& body = Find(spike, "body");
    cw::Node& front = Find(spike, "front");
    EXPECT_EQ(body.Tag(), cubeway::tags::kObstacle);
    EXPECT_EQ(front.Tag(), cubeway::tags::kObstacleFront);
    ASSERT_NE(front.Parent(), nullptr);
    EXPECT_NE(front.Parent()->GetComponent<cw::BoxCollider>(), nullptr);
    const Box b = WorldBox(body);
    const Box f = WorldBox(front);
    EXPECT_LT(f.min.z, b.min.z);
    EXPECT_LE(f.min.x, b.min.x);
    EXPECT_GE(f.max.x, b.max.x);
    // From the surface up over the display cubes; the centre lane stays free.
    EXPECT_NEAR(b.min.y, 0.0f, kEps);
    EXPECT_GE(b.max.y, 3.6f);
    EXPECT_GT(b.min.x, 3.0f);
    EXPECT_NE(Find(spike, "particle").GetComponent<cw::ParticleSystem>(), nullptr);
}

TEST(LevelTemplatesTest, HammersArmAheadOfThemAndSwingTheirHeadOntoTheTrack) {
    // Place until both sides have appeared.
    std::size_t seen[2] = {0, 0};
    for (std::uint64_t seed = 1; seed < 20 && (seen[0] == 0 || seen[1] == 0); ++seed) {
        LevelWorld level(seed);
        level.Place(9, Record(700, 5, 1, 3.0f, true, false));
        for (const char* name : {HammerTemplate::kRightName, HammerTemplate::kLeftName}) {
            const bool right = name == HammerTemplate::kRightName;
            for (cw::Node* hammer : RootsNamed(level.world, name)) {
                ++seen[right ? 0 : 1];
                SCOPED_TRACE(name);
                const cw::Vec3 at = hammer->Position();
                const Box trigger = WorldBox(*hammer->Child(0));
                EXPECT_EQ(hammer->Child(0)->Tag(), cubeway::tags::kHammerTrigger);
                EXPECT_NEAR((trigger.min.z + trigger.max.z) * 0.5f,
                            at.z - HammerTemplate::kTriggerLead, kEps);
                EXPECT_LE(trigger.min.x, -8.0f);
                EXPECT_GE(trigger.max.x, 8.0f);
                EXPECT_NEAR(trigger.min.y, 0.0f, kEps);

                cw::Node& stick = Find(*hammer, "stick");
                cw::Node& head = Find(*hammer, "head");
                EXPECT_EQ(head.Tag(), cubeway::tags::kUntagged);
                // Upright: high above the stack and outside the platform.
                EXPECT_GT(head.Position().y, 6.0f);
                EXPECT_GT(std::abs(head.Position().x), 8.5f);
                // Swung down as the hammer's swing leaves it.
                stick.SetLocalEulerAngles({0.0f, 0.0f, 85.0f});
                const cw::Vec3 down = head.Position();
                EXPECT_NEAR(down.x, right ? 0.63f : -0.63f, 0.01f);
                EXPECT_NEAR(down.y, 2.2f, 0.01f);
                EXPECT_NEAR(down.z, at.z, kEps);
            }
        }
    }
    EXPECT_GT(seen[0], 0u);
    EXPECT_GT(seen[1], 0u);
}

struct LevelEndLayout : testing::Test {
    LevelEndLayout() {
        level.Place(2, Record(600, 2, 2));
        root = level.generator.levelEndPrefab.instance.Get();
    }
    // Declared before the world, so probes can still write to it while the world tears down.
    cwtest::Journal journal;
    LevelWorld level{1};
    cw::Node* root = nullptr;
};

TEST_F(LevelEndLayout, TheLadderMeetsTheClimbAndTheConfettiAtEveryDegree) {
    ASSERT_NE(root, nullptr);
    cw::Node& ladder = Find(*root, "ladder");
    const cw::Node& entrance = Find(*root, "ladder_entrance");
    EXPECT_EQ(entrance.Tag(), cubeway::tags::kLadderEntrance);
    // The avatar starts its climb where it meets the entrance's near face, on the surface.
    const float start = WorldBox(entrance).min.z;
    EXPECT_NEAR(start, root->Position().z + 15.0f, kEps);

    std::vector<cw::Node*> steps;
    std::vector<cw::Node*> markers;
    for (int i = 0; i < LevelEndTemplate::kStepCount; ++i) {
        steps.push_back(&Find(ladder, "step_" + std::to_string(i)));
        EXPECT_FALSE(steps.back()->GetComponent<cw::MeshRenderer>()->Enabled());
    }
    for (int k = 0; k < LevelEndTemplate::kMarkerCount; ++k) {
        markers.push_back(&Find(ladder, "marker_" + std::to_string(k)));
        ASSERT_GE(markers.back()->ChildCount(), 1u);
        EXPECT_NE(markers.back()->Child(0)->GetComponent<cw::MeshRenderer>(), nullptr);
    }
    EXPECT_GE(steps.size(), 59u);

    cw::Node& right = *level.generator.confettiRight;
    cw::Node& left = *level.generator.confettiLeft;
    const cw::Vec3 right0 = right.Position();
    const cw::Vec3 left0 = left.Position();
    for (int k = 1; k <= 11; ++k) {
        SCOPED_TRACE(testing::Message() << "degree " << k);
        // The ladder raises steps 0 to 5k + 3 to 0.2 + 0.4 i.
        const auto top = static_cast<std::size_t>(5 * k + 3);
        cw::Node& step = *steps[top];
        cw::Vec3 p = step.Position();
        p.y = 0.2f + 0.4f * static_cast<float>(top);
        step.SetPosition(p);
        const float stepTop = p.y + step.LossyScale().y * 0.5f;
        // The climb ends 2 (k + 1) up and 4 (k + 1) on, on top of that step.
        const float climbY = 2.0f * static_cast<float>(k + 1);
        const float climbZ = start + 4.0f * static_cast<float>(k + 1);
        EXPECT_NEAR(stepTop, climbY, kEps);
        EXPECT_NEAR(p.z, climbZ, kEps);
        EXPECT_LE(std::abs(climbZ - p.z), step.LossyScale().z * 0.5f);
        // Its marker lies under the same step.
        const cw::Node& plate = *markers[static_cast<std::size_t>(k)]->Child(0);
        EXPECT_NEAR(plate.Position().z, p.z, kEps);
        const float plateTop = plate.Position().y + plate.LossyScale().y * 0.5f;
        EXPECT_LT(plateTop, stepTop);
        EXPECT_GT(plateTop, stepTop - 0.2f);
        // The confetti, raised for this degree, bursts beside the avatar over the plate.
        level.generator.PlaceConfetties(k);
        EXPECT_NEAR(right.Position().z, p.z, kEps);
        EXPECT_GT(right.Position().y, climbY);
        EXPECT_LT(std::abs(right.Position().x), plate.LossyScale().x * 0.5f);
        EXPECT_NEAR(left.Position().z, p.z, kEps);
        EXPECT_LT(std::abs(left.Position().x), plate.LossyScale().x * 0.5f);
        right.SetPosition(right0);
        left.SetPosition(left0);
    }
}

// The ladder flashes the plate in each marker's plate slot.
TEST_F(LevelEndLayout, EveryLadderMarkerHoldsItsPlateInThePlateSlot) {
    ASSERT_NE(root, nullptr);
    cw::Node& ladder = Find(*root, "ladder");
    for (int k = 0; k < LevelEndTemplate::kMarkerCount; ++k) {
        const cw::Node* plate =
            Find(ladder, "marker_" + std::to_string(k)).Child(cubeway::slots::kLadderMarkerPlate);
        ASSERT_NE(plate, nullptr) << k;
        EXPECT_EQ(plate->Name(), "marker_plate") << k;
        EXPECT_NE(plate->GetComponent<cw::MeshRenderer>(), nullptr) << k;
    }
}

TEST_F(LevelEndLayout, TheFlyingStackLandsInTheDepositZoneAndTheAvatarRunsThroughTheArch) {
    ASSERT_NE(root, nullptr);
    cw::Node& entry = Find(*root, "entry");
    EXPECT_EQ(entry.Tag(), cubeway::tags::kLevelEnd);
    cw::Node& calculator = Find(*root, "calculator");
    cw::Node& zone = Find(calculator, "deposit_zone");
    EXPECT_EQ(zone.Tag(), cubeway::tags::kDepositGate);
    EXPECT_EQ(zone.Layer(), cubeway::layers::kStackOnly);
    // A deposit moves the zone's parent's child 0 to the react-back layer: not the zone.
    EXPECT_NE(calculator.Child(0), &zone);

    // Slot i flies to the entry's z + 23 + 0.3 i at the height it had, over any x.
    const float entryZ = entry.Position().z;
    const Box deposit = WorldBox(zone);
    for (int slot = 0; slot < 40; ++slot) {
        const float z = entryZ + 23.0f + 0.3f * static_cast<float>(slot);
        for (const float x : {-8.0f, 0.0f, 8.0f}) {
            for (const float y : {1.8f, 2.7f, 4.5f}) {
                EXPECT_TRUE(deposit.Contains({x, y, z})) << slot << " " << x << " " << y;
            }
        }
    }
    // The avatar runs on the centre line from the entry through the arch to the ladder.
    const Box arch = WorldBox(calculator);
    const Box entryBox = WorldBox(entry);
    const Box ladder = WorldBox(Find(*root, "ladder_entrance"));
    EXPECT_TRUE(arch.Contains({0.0f, 1.0f, ladder.min.z - 0.5f}));
    EXPECT_GT(arch.min.z, entryBox.max.z);
    EXPECT_GE(ladder.min.z, arch.max.z - kEps);
    EXPECT_LE(ladder.min.x, -8.0f);
    EXPECT_GE(ladder.max.x, 8.0f);

    // The platform ends under the level end's floor; the entry stands on the platform.
    const Box floorBox{Find(*root, "floor").Position() - Find(*root, "floor").LossyScale() * 0.5f,
                       Find(*root, "floor").Position() + Find(*root, "floor").LossyScale() * 0.5f};
    const float platformEnd = 600.0f + 5.0f;
    EXPECT_LE(floorBox.min.z, platformEnd);
    EXPECT_GE(floorBox.max.z, ladder.max.z);
    EXPECT_NEAR(floorBox.max.y, 0.0f, kEps);
    EXPECT_LT(entryBox.max.z, platformEnd);
}

TEST_F(LevelEndLayout, LayersLetDisplayCubesAndNotTheAvatarIntoTheDepositZone) {
    ASSERT_NE(root, nullptr);
    templates::ApplyLayerContacts(level.world.Physics());
    const float landing = Find(*root, "entry").Position().z + 30.0f;
    cw::Node& cube = level.world.CreateNode("display");
    cube.SetLayer(cubeway::layers::kPicked);
    cube.SetPosition({3.0f, 2.7f, landing});
    cube.AddComponent<cw::BoxCollider>(cw::Vec3{1.8f});
    cube.AddComponent<cwtest::Probe>(journal, "cube");
    cw::Node& avatar = level.world.CreateNode("avatar");
    avatar.SetLayer(cubeway::layers::kAvatar);
    avatar.SetPosition({0.0f, 1.0f, landing});
    avatar.AddComponent<cw::BoxCollider>(cw::Vec3{1.0f, 2.0f, 1.0f});
    avatar.AddComponent<cwtest::Probe>(journal, "avatar");
    level.world.Frame(kFrame);

    auto has = [&](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    };
    EXPECT_TRUE(has("cube.begin:deposit_zone"));
    EXPECT_TRUE(has("cube.begin:calculator"));
    EXPECT_TRUE(has("avatar.begin:calculator"));
    EXPECT_FALSE(has("avatar.begin:deposit_zone"));
    EXPECT_FALSE(has("avatar.begin:display"));
}

} // namespace
} // namespace leveltest
