// The touch components on a node: the drag moves it sideways, the constraint keeps it
// inside a collider's volume, and both do nothing once switched off.
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/touch/ConstrainToCollider.h"
#include "platform/touch/DragTranslate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using cw::Vec3;

// Drives a sideways drag component and a box constraint through whole frames of a small world and
// reads where the avatar node ends up. The drag tests feed events to the input's source and then
// call Step, which takes them into the frame before the components run. A press has to be seen in
// one frame before a move in the next counts as a drag, so these tests work in pairs of steps. The
// table of drags builds a world per case, while the other tests get theirs from a fixture.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// A world whose services hold an input, with an avatar node.
struct TouchWorld {
    // Members are built in the order they are declared: random has to stand before world, which
    // takes it, and world before avatar, which is created in it.
    cw::Random random{1};
    cw::World world{random};
    cw::Input input;
    cw::Node& avatar = world.CreateNode("avatar");

    TouchWorld() {
        cw::Services services;
        services.input = &input;
        world.SetServices(services);
        avatar.SetPosition({0.0f, 0.0f, 5.0f});
    }

    // One frame as the application runs it: input first, then the world.
    void Step() {
        // Takes in the events fed since the last step. After world.Frame it would come too late,
        // and the components would run on the input of the frame before.
        input.BeginFrame();
        world.Frame(kFrame);
    }
};

// Gives each TEST_F a new TouchWorld, so a key or button still held at the end of one test does
// not reach the next.
struct TouchFixture : testing::Test, TouchWorld {};

// The expected x is the pixels dragged in the second frame / 1080 * 18, plus the axis * 9 * 1/30
// for each frame the key is held.
TEST(TouchDrag, MovesByTheDragTimesTheFactorAndByTheAxisTimesSpeedAndTime) {
    struct Case {
        std::string name;
        // Events of the first frame and of the second; the node's x is read after it.
        std::function<void(cw::InputSource&)> first;
        std::function<void(cw::InputSource&)> second;
        float expectedX;
    };
    // 1080 pixels wide, 18 units per screen width: 60 pixels are 1 unit.
    const std::vector<Case> cases = {
        {"finger drag right",
         [](auto& s) {
             s.FingerDown(0, {500, 300});
         },
         [](auto& s) {
             // 120 pixels across give 2 units; the 600 pixels along y must not count.
             s.FingerMove(0, {620, 900});
         },
         2.0f},
        {"finger drag left",
         [](auto& s) {
             s.FingerDown(0, {500, 300});
         },
         [](auto& s) {
             s.FingerMove(0, {470, 300});
         },
         -0.5f},
        {"two fingers move it by their average",
         [](auto& s) {
             s.FingerDown(0, {500, 300});
             s.FingerDown(1, {700, 300});
         },
         [](auto& s) {
             // The fingers move 60 and 180 pixels. Their average of 120 gives 2 units, where the
             // sum of 240 would give 4.
             s.FingerMove(0, {560, 300});
             s.FingerMove(1, {880, 300});
         },
         2.0f},
        {"the finger's first frame moves nothing",
         [](auto& s) {
             s.FingerDown(0, {500, 300});
             // These 300 pixels would be 5 units, but they fall in the frame in which the finger
             // goes down.
             s.FingerMove(0, {800, 300});
         },
         [](auto&) {}, 0.0f},
        {"mouse drag with the button held",
         [](auto& s) {
             s.MouseDown(cw::MouseButton::Primary, {300, 300});
         },
         [](auto& s) {
             s.MouseMove({420, 300});
         },
         2.0f},
        {"mouse moving without the button",
         [](auto& s) {
             s.MouseMove({300, 300});
         },
         [](auto& s) {
             s.MouseMove({420, 300});
         },
         0.0f},
        // 9 units a second for two frames of 1/30 s.
        {"right arrow held", [](auto& s) { s.KeyDown(cw::Key::Right); }, [](auto&) {}, 0.6f},
        {"A held", [](auto& s) { s.KeyDown(cw::Key::A); }, [](auto&) {}, -0.6f},
        {"drag and axis together",
         [](auto& s) {
             s.MouseDown(cw::MouseButton::Primary, {0, 0});
         },
         [](auto& s) {
             s.MouseMove({60, 0});
             // The key is down for the second frame only, so it adds 9 / 30 = 0.3 to the 1 unit of
             // the 60 pixel drag.
             s.KeyDown(cw::Key::D);
         },
         1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchWorld t;
        // A y other than zero shows that the drag keeps the node's height instead of resetting it.
        t.avatar.SetPosition({0.0f, 1.0f, 5.0f});
        t.avatar.AddComponent<cw::DragTranslate>(18.0f, 9.0f);
        c.first(t.input.Source());
        t.Step();
        c.second(t.input.Source());
        t.Step();
        EXPECT_NEAR(t.avatar.Position().x, c.expectedX, 1e-4f);
        // y and z are compared exactly because the drag must not touch them, while x is the result
        // of float arithmetic.
        EXPECT_EQ(t.avatar.Position().y, 1.0f);
        EXPECT_EQ(t.avatar.Position().z, 5.0f);
    }
}

TEST_F(TouchFixture, DragMovesTheNodeInWorldSpaceUnderAMovingParent) {
    cw::Node& root = world.CreateNode("root");
    root.SetPosition({3.0f, 0.0f, 40.0f});
    avatar.SetParent(&root);
    avatar.AddComponent<cw::DragTranslate>(18.0f, 9.0f);
    // Read after SetParent, so the check measures only what the frame adds, wherever parenting has
    // left the node.
    const Vec3 before = avatar.Position();
    input.Source().KeyDown(cw::Key::Right);
    Step();
    // One frame of the held key: 9 / 30 = 0.3 units along the world's x.
    EXPECT_NEAR(avatar.Position().x - before.x, 0.3f, 1e-5f);
    EXPECT_NEAR(avatar.Position().z, before.z, 1e-5f);
}

TEST_F(TouchFixture, SwitchedOffTheDragAndTheConstraintMoveNothing) {
    cw::Node& platform = world.CreateNode("platform");
    auto& box = platform.AddComponent<cw::BoxCollider>(Vec3{17.0f, 4.0f, 1000.0f});
    auto& drag = avatar.AddComponent<cw::DragTranslate>(18.0f, 9.0f);
    auto& constraint = avatar.AddComponent<cw::ConstrainToCollider>(&box);
    drag.SetEnabled(false);
    constraint.SetEnabled(false);
    // x = 30 is far outside the box's half-width of 8.5, so a constraint still at work would pull
    // the node back.
    avatar.SetPosition({30.0f, 0.0f, 5.0f});

    input.Source().KeyDown(cw::Key::Right);
    input.Source().MouseDown(cw::MouseButton::Primary, {0, 0});
    // The press needs a frame of its own; without it the move below would not count as a drag even
    // with the component on, and the test would prove less.
    Step();
    input.Source().MouseMove({500, 0});
    Step();
    EXPECT_EQ(avatar.Position(), Vec3(30.0f, 0.0f, 5.0f));
}

TEST_F(TouchFixture, ConstraintClampsToTheCollidersVolume) {
    struct Case {
        Vec3 start;
        Vec3 expected;
    };
    // The platform's volume: 17 wide, 4 high from y = -1, 1000 long from z = 0.
    const std::vector<Case> cases = {
        {{2.0f, 0.0f, 5.0f}, {2.0f, 0.0f, 5.0f}},   {{20.0f, 0.0f, 5.0f}, {8.5f, 0.0f, 5.0f}},
        {{-9.0f, 0.0f, 5.0f}, {-8.5f, 0.0f, 5.0f}}, {{8.5f, 0.0f, 5.0f}, {8.5f, 0.0f, 5.0f}},
        {{0.0f, -3.0f, 5.0f}, {0.0f, -1.0f, 5.0f}}, {{12.0f, 7.0f, -4.0f}, {8.5f, 3.0f, 0.0f}},
    };
    cw::Node& platform = world.CreateNode("platform");
    // The box is centred on its node, so y = 1 with height 4 gives -1..3 and z = 500 with length
    // 1000 gives 0..1000.
    platform.SetPosition({0.0f, 1.0f, 500.0f});
    auto& box = platform.AddComponent<cw::BoxCollider>(Vec3{17.0f, 4.0f, 1000.0f});
    avatar.AddComponent<cw::ConstrainToCollider>(&box);
    // The cases share one world; each sets its own start, so the clamped position of the case
    // before does not matter. The last one is outside on all three axes and must be clamped on
    // each.
    for (const Case& c : cases) {
        avatar.SetPosition(c.start);
        Step();
        const Vec3 p = avatar.Position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.start.x << "," << c.start.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.start.x << "," << c.start.y;
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.start.x << "," << c.start.y;
    }
}

TEST_F(TouchFixture, ConstraintUsesTheBoxAsTheColliderPlacesIt) {
    // Centre offset and a scaled, turned node: the box's centre 1.25 and half-width 0.75
    // scaled by 2 span 1..4 along the node's x, which the half-turn about y points to
    // world -x: from the node at 10 that is world x 6..9.
    cw::Node& wall = world.CreateNode("wall");
    wall.SetPosition({10.0f, 0.0f, 0.0f});
    wall.SetLocalScale({2.0f, 1.0f, 1.0f});
    wall.SetEulerAngles({0.0f, 180.0f, 0.0f});
    auto& box =
        wall.AddComponent<cw::BoxCollider>(Vec3{1.5f, 10.0f, 10.0f}, Vec3{1.25f, 0.0f, 0.0f});
    avatar.AddComponent<cw::ConstrainToCollider>(&box);
    avatar.SetPosition({0.0f, 0.0f, 0.0f});
    Step();
    // Without the half-turn the near face would be at 11, without the scale at 8 and without the
    // centre offset at 8.5.
    EXPECT_NEAR(avatar.Position().x, 6.0f, 1e-4f);
    avatar.SetPosition({20.0f, 0.0f, 0.0f});
    Step();
    EXPECT_NEAR(avatar.Position().x, 9.0f, 1e-4f);
}

TEST_F(TouchFixture, ConstraintWithoutALiveColliderLeavesTheNodeWhereItIs) {
    cw::Node& platform = world.CreateNode("platform");
    auto& box = platform.AddComponent<cw::BoxCollider>(Vec3{17.0f, 4.0f, 1000.0f});
    avatar.AddComponent<cw::ConstrainToCollider>(&box);
    // The constraint was built with a pointer to this box, and its node is destroyed before the
    // first frame. At x = 30 a clamp to the old volume would show as 8.5.
    platform.Destroy();
    avatar.SetPosition({30.0f, 0.0f, 5.0f});
    Step();
    EXPECT_EQ(avatar.Position(), Vec3(30.0f, 0.0f, 5.0f));
}

TEST_F(TouchFixture, TheDragMovesFirstAndTheConstraintClampsInTheSameFrame) {
    cw::Node& platform = world.CreateNode("platform");
    auto& box = platform.AddComponent<cw::BoxCollider>(Vec3{17.0f, 4.0f, 1000.0f});
    avatar.AddComponent<cw::DragTranslate>(18.0f, 9.0f);
    avatar.AddComponent<cw::ConstrainToCollider>(&box);
    avatar.SetPosition({8.0f, 0.0f, 5.0f});
    input.Source().MouseDown(cw::MouseButton::Primary, {0, 0});
    Step();
    input.Source().MouseMove({300, 0}); // 5 units to the right
    Step();
    // The drag takes x from 8 to 13 and the clamp brings it back to 8.5. With the constraint
    // first, the node would end this frame at 13.
    EXPECT_NEAR(avatar.Position().x, 8.5f, 1e-5f);
}

} // namespace
