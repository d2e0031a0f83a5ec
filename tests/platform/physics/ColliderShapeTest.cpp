// Where a collider's box is in the world (rotation, scale, centre, parents) and which
// layers see each other.
#include "PhysicsFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using cw::Node;
using cw::Vec3;
using cwtest::PhysicsFixture;
using testing::ElementsAre;

namespace {

using ColliderShapeTest = PhysicsFixture;

struct LayerCase {
    int layerA;
    int layerB;
    std::optional<std::pair<int, int>> excluded;
    bool touch;
};

TEST_F(ColliderShapeTest, LayerMatrixDecidesWhichOverlappingPairsTouch) {
    const LayerCase cases[] = {
        {0, 0, std::nullopt, true},         {3, 5, std::pair{3, 5}, false},
        {5, 3, std::pair{3, 5}, false},     {3, 5, std::pair{3, 6}, true},
        {31, 31, std::pair{31, 31}, false}, {0, 31, std::pair{31, 0}, false},
        {30, 31, std::pair{31, 31}, true},
    };
    for (const LayerCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "layers " << tc.layerA << "/" << tc.layerB);
        // Set before the first step, and changed while the pair is already in contact.
        for (bool whileTouching : {false, true}) {
            SCOPED_TRACE(whileTouching ? "changed while touching" : "set before");
            cw::Random caseRandom{1};
            cw::World caseWorld{caseRandom};
            cw::PhysicsWorld& physics = caseWorld.Physics();
            for (auto [name, x, layer] :
                 {std::tuple{"a", 0.0f, tc.layerA}, std::tuple{"b", 0.5f, tc.layerB}}) {
                Node& n = caseWorld.CreateNode(name);
                n.SetPosition(Vec3{x, 0.0f, 0.0f});
                n.SetLayer(layer);
                n.AddComponent<cw::BoxCollider>();
            }
            if (whileTouching) {
                physics.Step();
                ASSERT_EQ(physics.ContactCount(), 1u);
            }
            if (tc.excluded) {
                physics.SetLayerCollision(tc.excluded->first, tc.excluded->second, false);
                EXPECT_FALSE(physics.LayersCollide(tc.excluded->second, tc.excluded->first));
            }
            physics.Step();
            EXPECT_EQ(physics.ContactCount(), tc.touch ? 1u : 0u);
        }
    }
}

struct GapCase {
    float size;
    float gap;
    bool touch;
};

TEST_F(ColliderShapeTest, BoxesThatOnlyTouchFacesAreNotInContact) {
    // Sizes and positions are exact in binary, so a zero gap is exactly zero.
    const GapCase cases[] = {
        {1.0f, -0.001f, true}, {1.0f, 0.0f, false}, {1.0f, 0.001f, false},
        {0.5f, -0.001f, true}, {0.5f, 0.0f, false}, {4.0f, 0.0f, false},
    };
    for (const GapCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "size " << tc.size << " gap " << tc.gap);
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        for (auto [name, x] : {std::pair{"a", 1.25f}, std::pair{"b", 1.25f + tc.size + tc.gap}}) {
            Node& n = caseWorld.CreateNode(name);
            n.SetPosition(Vec3{x, 0.5f, 0.0f});
            n.AddComponent<cw::BoxCollider>(Vec3{tc.size});
        }
        caseWorld.Physics().Step();
        EXPECT_EQ(caseWorld.Physics().ContactCount(), tc.touch ? 1u : 0u);
    }
}

struct RotationCase {
    float yaw;
    Vec3 target;
    bool touch;
};

TEST_F(ColliderShapeTest, RotatedBoxReachesAlongItsTurnedLength) {
    // A long thin bar along x, turned about y after a first step, like a swinging
    // hammer; a small box sits where the bar reaches only at some angles.
    const RotationCase cases[] = {
        {0.0f, Vec3{1.4f, 0.0f, 0.0f}, true},   {0.0f, Vec3{1.0f, 0.0f, -1.0f}, false},
        {45.0f, Vec3{1.0f, 0.0f, -1.0f}, true}, {45.0f, Vec3{1.4f, 0.0f, 0.0f}, false},
        {-45.0f, Vec3{1.0f, 0.0f, 1.0f}, true}, {-45.0f, Vec3{1.0f, 0.0f, -1.0f}, false},
        {90.0f, Vec3{0.0f, 0.0f, -1.5f}, true}, {90.0f, Vec3{1.4f, 0.0f, 0.0f}, false},
    };
    for (const RotationCase& tc : cases) {
        SCOPED_TRACE(testing::Message()
                     << "yaw " << tc.yaw << " target " << tc.target.x << "," << tc.target.z);
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        Node& bar = caseWorld.CreateNode("bar");
        bar.AddComponent<cw::BoxCollider>(Vec3{4.0f, 0.2f, 0.2f});
        Node& target = caseWorld.CreateNode("target");
        target.SetPosition(tc.target);
        target.AddComponent<cw::BoxCollider>(Vec3{0.2f});
        caseWorld.Physics().Step();
        bar.SetEulerAngles(Vec3{0.0f, tc.yaw, 0.0f});
        caseWorld.Physics().Step();
        EXPECT_EQ(caseWorld.Physics().ContactCount(), tc.touch ? 1u : 0u);
    }
}

struct ScaleCase {
    const char* name;
    Vec3 parentScale;
    Vec3 scale;
    Vec3 centre;
    bool touch;
};

TEST_F(ColliderShapeTest, LossyScaleAndCentreShapeTheBox) {
    // A unit box on a child node at the origin; a small target at x = 2.4 (2.3 to 2.5).
    const ScaleCase cases[] = {
        {"unscaled", Vec3{1.0f}, Vec3{1.0f}, Vec3{0.0f}, false},
        {"scaled along x", Vec3{1.0f}, Vec3{5.0f, 1.0f, 1.0f}, Vec3{0.0f}, true},
        {"scaled along z", Vec3{1.0f}, Vec3{1.0f, 1.0f, 5.0f}, Vec3{0.0f}, false},
        {"parent scaled", Vec3{5.0f, 1.0f, 1.0f}, Vec3{1.0f}, Vec3{0.0f}, true},
        {"scales multiply", Vec3{2.5f, 1.0f, 1.0f}, Vec3{2.0f, 1.0f, 1.0f}, Vec3{0.0f}, true},
        {"centre shifted", Vec3{1.0f}, Vec3{1.0f}, Vec3{2.0f, 0.0f, 0.0f}, true},
        // The centre is scaled too: it lands at x = 2 with half-width 1.
        {"centre scaled", Vec3{1.0f}, Vec3{2.0f, 1.0f, 1.0f}, Vec3{1.0f, 0.0f, 0.0f}, true},
        {"centre off sideways", Vec3{1.0f}, Vec3{5.0f, 1.0f, 1.0f}, Vec3{0.0f, 0.0f, 1.0f}, false},
    };
    for (const ScaleCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        Node& parent = caseWorld.CreateNode("parent");
        parent.SetLocalScale(tc.parentScale);
        Node& box = parent.CreateChild("box");
        box.SetLocalScale(tc.scale);
        box.AddComponent<cw::BoxCollider>(Vec3{1.0f}, tc.centre);
        Node& target = caseWorld.CreateNode("target");
        target.SetPosition(Vec3{2.4f, 0.0f, 0.0f});
        target.AddComponent<cw::BoxCollider>(Vec3{0.2f});
        caseWorld.Physics().Step();
        EXPECT_EQ(caseWorld.Physics().ContactCount(), tc.touch ? 1u : 0u);
    }
}

TEST_F(ColliderShapeTest, ChildColliderFollowsItsParentsMovesAndTurns) {
    // A hammer: the head is a child two units out along the handle's x.
    Node& handle = world.CreateNode("handle");
    Node& head = handle.CreateChild("head");
    head.SetLocalPosition(Vec3{2.0f, 0.0f, 0.0f});
    head.AddComponent<cw::BoxCollider>(Vec3{0.5f});
    Box("target", Vec3{0.0f, 0.0f, -2.0f}, Vec3{0.5f});
    Step();
    EXPECT_EQ(Physics().ContactCount(), 0u);

    handle.SetEulerAngles(Vec3{0.0f, 90.0f, 0.0f}); // the head swings to z = -2
    Step();
    EXPECT_THAT(PairNames(), ElementsAre("head/target"));

    handle.Translate(Vec3{0.0f, 0.0f, 1.0f});
    Step();
    EXPECT_EQ(Physics().ContactCount(), 0u);

    handle.Translate(Vec3{0.0f, 0.0f, -1.2f});
    Step();
    EXPECT_THAT(PairNames(), ElementsAre("head/target"));
}

TEST_F(ColliderShapeTest, ATurnedBoxKeepsItsTurnWhileItMovesAndLosesItWhenTurnedBack) {
    // A bar turned along z slides along x past a small target beside the x axis, which
    // only the turned bar reaches; at the target it turns back along x and leaves it.
    Node& bar = Box("bar", Vec3{-4.0f, 0.0f, 0.0f}, Vec3{4.0f, 0.2f, 0.2f});
    Box("target", Vec3{0.0f, 0.0f, 1.5f}, Vec3{1.2f});
    bar.SetEulerAngles(Vec3{0.0f, 90.0f, 0.0f});
    std::vector<std::size_t> contacts;
    for (int i = 0; i < 8; ++i) {
        bar.Translate(Vec3{0.5f, 0.0f, 0.0f}); // x from -3.5 to 0
        Step();
        contacts.push_back(Physics().ContactCount());
    }
    EXPECT_THAT(contacts, ElementsAre(0u, 0u, 0u, 0u, 0u, 0u, 1u, 1u));
    bar.SetEulerAngles(Vec3{0.0f, 0.0f, 0.0f});
    Step();
    EXPECT_EQ(Physics().ContactCount(), 0u);
    bar.SetEulerAngles(Vec3{0.0f, 90.0f, 0.0f});
    bar.Translate(Vec3{0.0f, 0.0f, 5.0f}); // turned again, but beyond the target
    Step();
    EXPECT_EQ(Physics().ContactCount(), 0u);
}

} // namespace
