// Transforms, hierarchy and weak references.
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

void ExpectNear(const cw::Vec3& a, const cw::Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct NodeTest : testing::Test {
    cw::Random random{3};
    cw::World world{random};
};

TEST_F(NodeTest, WorldPoseComposesParentRotationScaleAndPosition) {
    cw::Node& parent = world.CreateNode("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    cw::Node& child = parent.CreateChild("child");
    child.SetLocalPosition({0, 0, 1});
    // +z turned 90 degrees about y is +x; scaled by 2.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});

    child.SetPosition({10, 0, -4});
    ExpectNear(child.LocalPosition(), {2, 0, 0});
    // Moving the parent moves the child and bumps its pose version (the version tells
    // readers of the world pose whether it changed since they last read it).
    ExpectNear(child.Position(), {10, 0, -4});
    const auto version = child.PoseVersion();
    parent.Translate({0, 5, 0});
    EXPECT_NE(child.PoseVersion(), version);
    ExpectNear(child.Position(), {10, 5, -4});
}

TEST_F(NodeTest, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    cw::Node& a = world.CreateNode("a");
    a.SetPosition({0, 0, 5});
    a.SetEulerAngles({0, 0, 90});
    cw::Node& b = world.CreateNode("b");
    b.SetPosition({1, 2, 3});
    b.SetParent(&a, true);
    ExpectNear(b.Position(), {1, 2, 3});
    b.Detach();
    ExpectNear(b.Position(), {1, 2, 3});
    EXPECT_EQ(b.Parent(), nullptr);

    b.SetParent(&a, false);
    ExpectNear(b.LocalPosition(), {1, 2, 3});
}

TEST_F(NodeTest, SiblingOrderAndCycleRefusal) {
    cw::Node& root = world.CreateNode("root");
    cw::Node& x = root.CreateChild("x");
    root.CreateChild("y");
    cw::Node& z = root.CreateChild("z");
    z.SetAsFirstSibling();
    EXPECT_EQ(root.Child(0)->Name(), "z");
    x.SetAsLastSibling();
    EXPECT_EQ(root.Child(2)->Name(), "x");
    EXPECT_EQ(x.SiblingIndex(), 2u);

    cw::LogCapture log;
    root.SetParent(&x);
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "own subtree"), 1);
}

TEST_F(NodeTest, EulerHelpersRoundTrip) {
    const cw::Vec3 cases[] = {{0, 0, 0}, {0, 180, 90}, {-26.565f, 0, 0}, {0, 0, 85}, {30, 45, 60}};
    for (const auto& degrees : cases) {
        const cw::Quat q = cw::EulerDegrees(degrees);
        const cw::Quat back = cw::EulerDegrees(cw::ToEulerDegrees(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << degrees.x << "," << degrees.y;
    }
}

class Marker : public cw::Component {};

TEST_F(NodeTest, WeakReferencesReadEmptyOnceTheTargetIsDestroyed) {
    cw::Node& parent = world.CreateNode("parent");
    cw::Node& child = parent.CreateChild("child");
    cw::WeakRef<Marker> marker(&child.AddComponent<Marker>());
    cw::WeakRef<cw::Node> childRef(&child);
    cw::WeakRef<cw::Node> never;
    EXPECT_FALSE(never);
    EXPECT_TRUE(childRef.Is(&child));
    EXPECT_EQ(parent.GetComponentInChildren<Marker>(), marker.Get());
    EXPECT_EQ(child.GetComponentInParent<Marker>(), marker.Get());

    parent.Destroy();
    EXPECT_TRUE(marker); // destruction waits for the next safe point
    world.Frame(cw::kTicksPerSecond / 30);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(marker.Get(), nullptr);
}

// References share one life cell with their target, kept until the last holder lets go:
// copies and moves made before the target's end read empty after it, in whatever order
// they are dropped or pointed elsewhere (the sanitizer builds catch a cell freed twice or
// read after its free).
TEST_F(NodeTest, CopiedAndMovedWeakReferencesReadEmptyOnceTheTargetIsDestroyed) {
    cw::Node& a = world.CreateNode("a");
    cw::Node& b = world.CreateNode("b");
    cw::WeakRef<cw::Node> first(&a);
    cw::WeakRef<cw::Node> copy = first;
    cw::WeakRef<cw::Node> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(moved.Is(&a));
    copy = moved;
    auto kept = std::make_unique<cw::WeakRef<cw::Node>>(copy);
    first = &b;
    EXPECT_TRUE(first.Is(&b));

    a.Destroy();
    world.Frame(cw::kTicksPerSecond / 30);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(*kept);
    kept.reset();
    copy = first;
    moved = std::move(copy);
    EXPECT_TRUE(moved.Is(&b));
    EXPECT_FALSE(copy);
    first.Reset();
    EXPECT_FALSE(first);
    EXPECT_TRUE(moved.Is(&b));
}

// The scene's first component of a type comes in the order ForEachNode visits: roots in
// order, each parent before its children, inactive nodes included.
TEST_F(NodeTest, FindComponentTakesTheFirstInVisitingOrder) {
    cw::Node& first = world.CreateNode("first");
    cw::Node& deep = first.CreateChild("a").CreateChild("deep");
    cw::Node& second = world.CreateNode("second");
    cw::Scene& scene = first.GetScene();
    EXPECT_EQ(scene.FindComponent<Marker>(), nullptr);

    auto& late = second.AddComponent<Marker>();
    EXPECT_EQ(scene.FindComponent<Marker>(), &late);
    auto& early = deep.AddComponent<Marker>();
    deep.SetActive(false);
    first.AddComponent<cw::Component>();
    EXPECT_EQ(scene.FindComponent<Marker>(), &early);

    Marker* visited = nullptr;
    scene.ForEachNode([&visited](cw::Node& node) {
        if (!visited) {
            visited = node.GetComponent<Marker>();
        }
    });
    EXPECT_EQ(visited, &early);
}

} // namespace
