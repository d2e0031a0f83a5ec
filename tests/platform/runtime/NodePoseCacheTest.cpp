// The world pose a node keeps between reads (recomputed only as far as a change reaches)
// is always the one its locals and its ancestors' give.
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using cw::Node;
using cw::Quat;
using cw::Vec3;

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// True when node is parent or below it (re-parenting there is refused).
bool InSubtree(const Node* node, const Node& parent) {
    for (const Node* n = &parent; n != nullptr; n = n->Parent()) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

// The world pose composed afresh from the locals up the hierarchy, with the same
// arithmetic as the node, so that a kept value that is out of date shows as a mismatch.
Pose Composed(const Node& node) {
    if (node.Parent() == nullptr) {
        return {node.LocalPosition(), node.LocalRotation(), node.LocalScale()};
    }
    const Pose parent = Composed(*node.Parent());
    return {parent.position + parent.rotation * (parent.scale * node.LocalPosition()),
            parent.rotation * node.LocalRotation(), parent.scale * node.LocalScale()};
}

struct NodePoseCacheTest : testing::Test {
    cw::Random random{3};
    cw::World world{random};
};

TEST_F(NodePoseCacheTest, KeptWorldPosesMatchTheLocalsAfterAnyMixOfChanges) {
    // Moves, turns, scales, re-parenting and reads in a seeded random order over a small
    // tree: root - a - b, root - c, and a free node d.
    Node& root = world.CreateNode("root");
    Node& a = root.CreateChild("a");
    Node& b = a.CreateChild("b");
    Node& c = root.CreateChild("c");
    Node& d = world.CreateNode("d");
    const std::array<Node*, 5> nodes{&root, &a, &b, &c, &d};
    cw::Random draw{99};
    auto pick = [&]() -> Node& { return *nodes[static_cast<std::size_t>(draw.Range(0, 5))]; };
    auto vec = [&](float lo, float hi) {
        return Vec3{draw.Range(lo, hi), draw.Range(lo, hi), draw.Range(lo, hi)};
    };
    for (int op = 0; op < 2000; ++op) {
        Node& n = pick();
        switch (draw.Range(0, 9)) {
        case 0:
            n.SetLocalPosition(vec(-5.0f, 5.0f));
            break;
        case 1:
            n.SetPosition(vec(-5.0f, 5.0f));
            break;
        case 2:
            n.SetLocalEulerAngles(vec(-180.0f, 180.0f));
            break;
        case 3:
            n.SetEulerAngles(vec(-180.0f, 180.0f));
            break;
        case 4:
            // Mostly unit scale, so that the plain-offset path is taken often.
            n.SetLocalScale(draw.Value() < 0.5f ? Vec3{1.0f} : vec(0.5f, 2.0f));
            break;
        case 5:
            n.SetLocalRotation(cw::IdentityQuat());
            break;
        case 6: {
            Node& parent = pick();
            const bool keepWorld = draw.Value() < 0.5f;
            if (draw.Value() < 0.2f) {
                n.SetParent(nullptr, keepWorld);
            } else if (!InSubtree(&n, parent)) {
                n.SetParent(&parent, keepWorld);
            }
            break;
        }
        case 7: {
            // The read a move's start makes leaves a node that was dirty so.
            Node& read = pick();
            ASSERT_EQ(read.PositionBeforeMove(), Composed(read).position) << "op " << op;
            break;
        }
        default: {
            // Reads between changes leave some nodes clean and some dirty.
            Node& read = pick();
            const Pose expected = Composed(read);
            ASSERT_EQ(read.Position(), expected.position) << "op " << op;
            ASSERT_EQ(read.Rotation(), expected.rotation) << "op " << op;
            ASSERT_EQ(read.LossyScale(), expected.scale) << "op " << op;
            break;
        }
        }
    }
    for (const Node* n : nodes) {
        const Pose expected = Composed(*n);
        EXPECT_EQ(n->Position(), expected.position) << n->Name();
        EXPECT_EQ(n->Rotation(), expected.rotation) << n->Name();
        EXPECT_EQ(n->LossyScale(), expected.scale) << n->Name();
    }
}

TEST_F(NodePoseCacheTest, WorldPositionsUnderAParentTurnedAgainLandWhereAsked) {
    // The parent's inverse rotation is kept between its children's writes: a turn of the
    // parent must replace it.
    Node& parent = world.CreateNode("parent");
    Node& child = parent.CreateChild("child");
    parent.SetPosition({1.0f, 2.0f, 3.0f});
    const float yaws[] = {30.0f, 30.0f, -75.0f, 0.0f, 180.0f};
    for (const float yaw : yaws) {
        SCOPED_TRACE(yaw);
        parent.SetEulerAngles({-26.565f, yaw, 0.0f});
        for (const Vec3 target : {Vec3{4.0f, 0.0f, -2.0f}, Vec3{-1.0f, 5.0f, 7.0f}}) {
            child.SetPosition(target);
            const Vec3 at = child.Position();
            EXPECT_NEAR(at.x, target.x, 1e-4f);
            EXPECT_NEAR(at.y, target.y, 1e-4f);
            EXPECT_NEAR(at.z, target.z, 1e-4f);
        }
    }
}

TEST_F(NodePoseCacheTest, PoseVersionMovesWhenTheNodeOrAnAncestorChangesOnly) {
    Node& parent = world.CreateNode("parent");
    Node& child = parent.CreateChild("child");
    Node& other = world.CreateNode("other");
    auto versionAfter = [&](auto change) {
        (void)child.Position();
        const std::uint64_t before = child.PoseVersion();
        change();
        return child.PoseVersion() != before;
    };
    EXPECT_TRUE(versionAfter([&] { child.SetLocalPosition({1.0f, 0.0f, 0.0f}); }));
    EXPECT_TRUE(versionAfter([&] { parent.SetLocalPosition({0.0f, 1.0f, 0.0f}); }));
    EXPECT_TRUE(versionAfter([&] { parent.SetEulerAngles({0.0f, 90.0f, 0.0f}); }));
    EXPECT_TRUE(versionAfter([&] { parent.SetLocalScale({2.0f, 2.0f, 2.0f}); }));
    EXPECT_TRUE(versionAfter([&] { child.SetParent(&other, true); }));
    EXPECT_FALSE(versionAfter([&] { parent.SetLocalPosition({5.0f, 5.0f, 5.0f}); }));
    EXPECT_FALSE(versionAfter([&] { (void)child.Rotation(); }));
    // A turn after a move that nobody has read yet still reaches the child's rotation.
    other.SetLocalPosition({0.0f, 0.0f, 9.0f});
    other.SetEulerAngles({0.0f, 0.0f, 90.0f});
    EXPECT_EQ(child.Rotation(), Composed(child).rotation);
}

} // namespace
