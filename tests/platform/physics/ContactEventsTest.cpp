// When contacts begin and end, who hears of it and in which order, and what contact
// handlers may do while events are delivered.
#include "PhysicsFixture.h"

#include "platform/services/Log.h"

#include <gmock/gmock.h>

#include <cmath>

using cw::Node;
using cw::Vec3;
using cwtest::ContactRecorder;
using cwtest::PhysicsFixture;
using testing::ElementsAre;

namespace {

using ContactEventsTest = PhysicsFixture;

// Steps a physics world by hand and checks which contact events its nodes hear, how often and in
// which order. A change to a node or collider shows in the contacts only at the next step, so the
// tests make a change, step, and then compare. Recorders put on the nodes note each begin and end,
// either in a list of their own or in a log shared by several nodes when the order between them
// matters. Tests that run through a table build a new world per case, so no contact carries over.
TEST_F(ContactEventsTest, BoxesPassingThroughEachOtherBeginOnceAndEndOnce) {
    // b crosses a along z; unit boxes overlap while the centres are closer than 1 (no
    // step comes near the touching distance). Either b alone moves or both do.
    for (const float aShare : {0.0f, 0.5f}) {
        SCOPED_TRACE(aShare == 0.0f ? "b moves" : "both move");
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        Node& a = caseWorld.CreateNode("a");
        a.AddComponent<cw::BoxCollider>();
        Node& b = caseWorld.CreateNode("b");
        b.AddComponent<cw::BoxCollider>();
        ContactRecorder& ra = Record(a);
        ContactRecorder& rb = Record(b);
        cw::PhysicsWorld& physics = caseWorld.Physics();

        // Counts how often the boxes went in or out of overlap. It must equal a's event count
        // after each step, which also catches an event that comes late or twice.
        std::size_t changes = 0;
        bool wasInside = false;
        bool rested = false;
        for (int step = 0; step <= 30; ++step) {
            // Runs from -2.9 to 3.1 in steps of 0.2, so the values nearest to the touching
            // distance are 0.9 and 1.1. The boxes overlap from step 10 to step 19.
            const float gap = -2.9f + 0.2f * static_cast<float>(step);
            // Splits the gap between the boxes: b's z minus a's z is the gap for either share. At
            // -2.9 and a share of 0.5, a is at 1.45 and b at -1.45.
            a.SetPosition(Vec3{0.0f, 0.0f, -gap * aShare});
            b.SetPosition(Vec3{0.0f, 0.0f, gap * (1.0f - aShare)});
            physics.Step();
            const bool inside = std::abs(gap) < 1.0f;
            changes += inside != wasInside ? 1 : 0;
            wasInside = inside;
            ASSERT_EQ(ra.events.size(), changes) << "gap " << gap;
            ASSERT_EQ(physics.ContactCount(), inside ? 1u : 0u) << "gap " << gap;
            // Both boxes resting in the middle of the crossing keep the contact.
            if (std::abs(gap) < 0.15f && !rested) {
                // Steps 14 and 15, with gaps of about -0.1 and 0.1, both pass the limit; the flag
                // keeps the rest to the first.
                rested = true;
                for (int rest = 0; rest < 3; ++rest) {
                    physics.Step();
                }
                ASSERT_EQ(ra.events.size(), changes);
                ASSERT_EQ(physics.ContactCount(), 1u);
            }
        }
        EXPECT_THAT(ra.events, ElementsAre("begin:b", "end:b"));
        EXPECT_THAT(rb.events, ElementsAre("begin:a", "end:a"));
    }
}

TEST_F(ContactEventsTest, EventsFollowPairOrderWithEndsBeforeBegins) {
    std::vector<std::string> log;
    Node& a = Box("a", Vec3{0.0f});
    Node& b = Box("b", Vec3{0.1f, 0.0f, 0.0f});
    Node& c = Box("c", Vec3{0.2f, 0.0f, 0.0f});
    Node& d = Box("d", Vec3{20.0f, 0.0f, 0.0f});
    // Recorders are added in the reverse of the order in which the boxes were made, so the
    // expected log can't come from the order of the recorders.
    for (Node* n : {&d, &c, &b, &a}) {
        Record(*n, &log);
    }
    Step();
    EXPECT_THAT(log, ElementsAre("a:begin:b", "b:begin:a", "a:begin:c", "c:begin:a", "b:begin:c",
                                 "c:begin:b"));

    // Emptied so that the next check sees the second step alone. The pair a/b stays in contact
    // through it and must add nothing.
    log.clear();
    c.SetPosition(Vec3{10.0f, 0.0f, 0.0f});
    d.SetPosition(Vec3{-0.1f, 0.0f, 0.0f});
    Step();
    // All ends come first, a/c before b/c, then the begins, a/d before b/d. Within a pair the box
    // made earlier hears first.
    EXPECT_THAT(log, ElementsAre("a:end:c", "c:end:a", "b:end:c", "c:end:b", "a:begin:d",
                                 "d:begin:a", "b:begin:d", "d:begin:b"));
    EXPECT_THAT(PairNames(), ElementsAre("a/b", "a/d", "b/d"));
}

// Ways a collider stops being live, each undone afterwards. b is the child of a holder
// so that an ancestor can be switched off too.
struct LiveCase {
    const char* name;
    std::function<void(Node& holder, Node& b)> leave;
    // Must undo leave completely, since the last step expects the contact to begin again.
    std::function<void(Node& holder, Node& b)> rejoin;
    // Whether b's own (still active) components hear the end.
    bool bHearsEnd;
};

TEST_F(ContactEventsTest, LeavingTheLiveStateEndsContactsAndRejoiningBeginsThem) {
    const LiveCase cases[] = {
        {"collider disabled", [](Node&, Node& b) { Collider(b).SetEnabled(false); },
         [](Node&, Node& b) { Collider(b).SetEnabled(true); }, true},
        {"node deactivated", [](Node&, Node& b) { b.SetActive(false); },
         [](Node&, Node& b) { b.SetActive(true); }, false},
        {"parent deactivated", [](Node& holder, Node&) { holder.SetActive(false); },
         [](Node& holder, Node&) { holder.SetActive(true); }, false},
        {"moved to an excluded layer", [](Node&, Node& b) { b.SetLayer(4); },
         [](Node&, Node& b) { b.SetLayer(0); }, true},
    };
    for (const LiveCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        // Set for all cases but felt only by the one that moves b to layer 4; the nodes are on
        // layer 0 otherwise.
        caseWorld.Physics().SetLayerCollision(0, 4, false);
        Node& a = caseWorld.CreateNode("a");
        a.AddComponent<cw::BoxCollider>();
        Node& holder = caseWorld.CreateNode("holder");
        Node& b = holder.CreateChild("b");
        // Half a unit from a, so the unit boxes overlap from the first step. The holder has no
        // collider and adds no contact.
        b.SetLocalPosition(Vec3{0.5f, 0.0f, 0.0f});
        b.AddComponent<cw::BoxCollider>();
        ContactRecorder& ra = Record(a);
        ContactRecorder& rb = Record(b);

        caseWorld.Physics().Step();
        tc.leave(holder, b);
        caseWorld.Physics().Step();
        EXPECT_EQ(caseWorld.Physics().ContactCount(), 0u);
        // A second step with b still out: the end must not be delivered again, which the exact
        // lists below would show.
        caseWorld.Physics().Step();
        tc.rejoin(holder, b);
        caseWorld.Physics().Step();
        EXPECT_EQ(caseWorld.Physics().ContactCount(), 1u);

        EXPECT_THAT(ra.events, ElementsAre("begin:b", "end:b", "begin:b"));
        if (tc.bHearsEnd) {
            EXPECT_THAT(rb.events, ElementsAre("begin:a", "end:a", "begin:a"));
        } else {
            // b's recorder is inactive along with its node when the end is delivered, so b hears
            // two begins in a row. Handlers can't count on an end for each begin.
            EXPECT_THAT(rb.events, ElementsAre("begin:a", "begin:a"));
        }
    }
}

// What a's handler does when its contact with b begins, and what both then hear (one log
// for both, "<self>:<event>:<other>").
struct HandlerCase {
    // Also picks the case that expects a logged error, by comparison with "step again" at the end
    // of the test, so the two texts must stay the same.
    const char* name;
    std::function<void(Node& self, Node& other)> action;
    std::vector<std::string> heard;
};

// a's handler acts while b's begin is still to be delivered. Each expected list starts with both
// begins, so b hears its begin even if a has just destroyed, disabled or moved it. What the change
// leads to comes with a later step.
TEST_F(ContactEventsTest, HandlersMayChangeTheWorldDuringDelivery) {
    const std::vector<std::string> beginOnly{"a:begin:b", "b:begin:a"};
    const std::vector<std::string> beginEnd{"a:begin:b", "b:begin:a", "a:end:b", "b:end:a"};
    const HandlerCase cases[] = {
        // The ends are not delivered: the destroyed node is gone by the next step.
        {"destroy the other node", [](Node&, Node& other) { other.Destroy(); }, beginOnly},
        {"destroy its own node", [](Node& self, Node&) { self.Destroy(); }, beginOnly},
        {"disable the other collider",
         [](Node&, Node& other) { PhysicsFixture::Collider(other).SetEnabled(false); }, beginEnd},
        {"move the other away", [](Node&, Node& other) { other.SetPosition(Vec3{9.0f}); },
         beginEnd},
        {"put the other on an excluded layer", [](Node&, Node& other) { other.SetLayer(7); },
         beginEnd},
        {"deactivate its own node",
         [](Node& self, Node&) { self.SetActive(false); },
         {"a:begin:b", "b:begin:a", "b:end:a"}},
        {"add a collider",
         [](Node& self, Node&) {
             // The new box overlaps both a and b, and its contacts begin in the next step. It has
             // no recorder, so only a and b log them.
             Node& spawn = self.GetWorld().CreateNode("spawn");
             spawn.AddComponent<cw::BoxCollider>();
         },
         {"a:begin:b", "b:begin:a", "a:begin:spawn", "b:begin:spawn"}},
        {"step again", [](Node& self, Node&) { self.GetWorld().Physics().Step(); }, beginOnly},
    };
    for (const HandlerCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        cw::LogCapture capture;
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        caseWorld.Physics().SetLayerCollision(0, 7, false);
        Node& a = caseWorld.CreateNode("a");
        a.AddComponent<cw::BoxCollider>();
        Node& b = caseWorld.CreateNode("b");
        b.SetPosition(Vec3{0.5f, 0.0f, 0.0f});
        b.AddComponent<cw::BoxCollider>();
        std::vector<std::string> heard;
        // Only a's recorder gets the action. a was made first and hears first, so the action has
        // run by the time b is told.
        Record(a, &heard).onBegin = tc.action;
        Record(b, &heard);

        // The first frame begins the contact and runs the action, the second delivers what follows
        // from it, and the third shows that nothing is repeated.
        for (int frame = 0; frame < 3; ++frame) {
            caseWorld.Frame(cw::Time::kPhysicsStep);
        }
        EXPECT_EQ(heard, tc.heard);
        // A step from inside a handler is refused with one error and no further events; the other
        // actions must log no such error.
        EXPECT_EQ(capture.CountContaining(cw::LogLevel::Error, "called from a contact handler"),
                  std::string(tc.name) == "step again" ? 1 : 0);
    }
}

TEST_F(ContactEventsTest, OnlyChangedCollidersAreWrittenToTheCollisionWorld) {
    Node& s1 = Box("s1", Vec3{0.0f});
    // Resized to 3.5 below, this box spans x = 1.25 to 4.75 and so overlaps s3, which starts at
    // 4.5. s3 itself is not written in that step.
    Node& s2 = Box("s2", Vec3{3.0f, 0.0f, 0.0f});
    Node& s3 = Box("s3", Vec3{5.0f, 0.0f, 0.0f});
    Node& parent = world.CreateNode("parent");
    parent.SetPosition(Vec3{10.0f, 0.0f, 0.0f});
    parent.CreateChild("c1").AddComponent<cw::BoxCollider>();
    Node& c2 = parent.CreateChild("c2");
    // Three units from c1, so the two children don't touch each other and the only pair at the end
    // is s2/s3.
    c2.SetLocalPosition(Vec3{0.0f, 0.0f, 3.0f});
    c2.AddComponent<cw::BoxCollider>();
    ASSERT_EQ(Physics().ColliderCount(), 5u);

    struct Change {
        const char* name;
        std::function<void()> apply;
        std::uint64_t pushes;
    };
    // The changes run in this order on one world and build on each other. Moving s1 costs no write
    // because the row before disabled it, and enabling it again costs a single one.
    const Change changes[] = {
        {"first step writes all", [] {}, 5},
        {"nothing changed", [] {}, 0},
        {"one node moved",
         [&] {
             s1.Translate(Vec3{0.0f, 1.0f, 0.0f});
         },
         1},
        {"parent of two moved",
         [&] {
             // The parent has no collider of its own; the two writes are those of its children,
             // whose world positions move with it.
             parent.Translate(Vec3{0.0f, 1.0f, 0.0f});
         },
         2},
        {"rotated",
         [&] {
             s1.SetEulerAngles(Vec3{0.0f, 30.0f, 0.0f});
         },
         1},
        {"resized", [&] { Collider(s2).SetSize(Vec3{3.5f}); }, 1},
        {"centre moved",
         [&] {
             Collider(s3).SetCentre(Vec3{0.0f, 0.1f, 0.0f});
         },
         1},
        {"layer changed", [&] { s3.SetLayer(2); }, 1},
        {"disabled", [&] { Collider(s1).SetEnabled(false); }, 1},
        {"disabled and moved",
         [&] {
             s1.Translate(Vec3{0.0f, 5.0f, 0.0f});
         },
         0},
        {"enabled", [&] { Collider(s1).SetEnabled(true); }, 1},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The counter keeps adding up over the steps, so each row compares the difference.
        const std::uint64_t before = Physics().PushCount();
        change.apply();
        Step();
        EXPECT_EQ(Physics().PushCount() - before, change.pushes);
    }
    // The resized box reaches its neighbour although only it was written.
    EXPECT_THAT(PairNames(), ElementsAre("s2/s3"));
}

TEST_F(ContactEventsTest, BadInputIsReportedAndRepaired) {
    cw::LogCapture capture;
    Node& a = world.CreateNode("crate");
    // The negative width is turned into 2 and reported, which is the first of the two size errors
    // counted below.
    cw::BoxCollider& box = a.AddComponent<cw::BoxCollider>(Vec3{-2.0f, 1.0f, 1.0f});
    EXPECT_EQ(box.Size(), Vec3(2.0f, 1.0f, 1.0f));
    box.SetCentre(Vec3{NAN, 0.0f, 0.0f});
    EXPECT_EQ(box.Centre(), Vec3{0.0f});
    box.SetSize(Vec3{1.0f, INFINITY, 1.0f});
    // One infinite part rejects the whole size: x stays at 2 from before and does not become 1.
    EXPECT_EQ(box.Size(), Vec3(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(capture.CountContaining(cw::LogLevel::Error, "BoxCollider on node 'crate': size"), 2);
    EXPECT_EQ(capture.CountContaining(cw::LogLevel::Error, "BoxCollider on node 'crate': centre"),
              1);

    // 32 and -1 lie just outside either end of the range of layers. Both calls must be reported
    // and leave the matrix as it was.
    Physics().SetLayerCollision(32, 0, false);
    Physics().SetLayerCollision(0, -1, false);
    EXPECT_EQ(capture.CountContaining(cw::LogLevel::Error, "outside 0-31"), 2);
    EXPECT_TRUE(Physics().LayersCollide(31, 0));
    // Asking about a layer out of range gives false, although layers collide unless they are
    // excluded.
    EXPECT_FALSE(Physics().LayersCollide(32, 0));
}

} // namespace
