// Several Move tweens on one node (the follow rule starts one per display cube per
// frame): the node ends every step exactly where writing every tween in start order puts
// it, and whatever runs between two of them (user code, a tween of a child) sees the
// older one's write.
#include "TweenFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using cw::Ease;
using cw::Ticks;
using cw::Vec3;
using cwtest::TweenFixture;

namespace {

constexpr double kStep = 0.1;

// A Move tween as the manager steps it: start value read when it starts, eased
// progress, exact end value.
struct ModelMove {
    cw::Vec4 to;
    Ticks duration;
    float inverseDuration;
    Ease ease;
    Ticks elapsed = 0;
    bool started = false;
    cw::Vec4 from{0.0f};

    ModelMove(const Vec3& target, double seconds, Ease e)
        : to(target, 0.0f), duration(cw::SecondsToTicks(seconds)),
          inverseDuration(static_cast<float>(1.0 / static_cast<double>(duration))), ease(e) {}

    // Advances by dt and writes into position; false once it has completed.
    bool Step(Ticks dt, Vec3& position) {
        elapsed += dt;
        if (!started) {
            started = true;
            from = cw::Vec4{position, 0.0f};
        }
        if (elapsed >= duration) {
            position = Vec3{to};
            return false;
        }
        const float t = cw::EaseValue(ease, static_cast<float>(elapsed) * inverseDuration);
        position = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                    from.z + (to.z - from.z) * t};
        return true;
    }
};

// The position after `steps` steps of a Linear move from `from` started before the first.
Vec3 LinearAt(const Vec3& from, const Vec3& to, double seconds, int steps) {
    ModelMove move(to, seconds, Ease::Linear);
    Vec3 position = from;
    for (int i = 0; i < steps; ++i) {
        move.Step(cw::SecondsToTicks(kStep), position);
    }
    return position;
}

using OverlappingMovesTest = TweenFixture;

TEST_F(OverlappingMovesTest, FollowMovesEndEachStepWhereWritingEveryOneWouldPutThem) {
    // Two nodes, each given a new Move toward a target running ahead at every step, with
    // the lags of two follow slots; the model writes every tween in start order.
    struct Follower {
        cw::Node* node;
        double seconds;
        std::vector<ModelMove> model;
        Vec3 position{0.0f};
    };
    std::vector<Follower> followers = {{&world.CreateNode("slot2"), 0.03, {}, {}},
                                       {&world.CreateNode("slot9"), 0.24, {}, {}}};
    const Ticks dt = cw::SecondsToTicks(1.0 / 30.0);
    for (int frame = 0; frame < 90; ++frame) {
        for (Follower& f : followers) {
            const Vec3 target{0.3f * static_cast<float>(frame % 7), 2.7f,
                              0.4f * static_cast<float>(frame)};
            tweens.Move(*f.node, target, static_cast<float>(f.seconds));
            f.model.emplace_back(target, static_cast<float>(f.seconds), Ease::Unset);
        }
        Step(1.0 / 30.0);
        // The model steps both nodes' tweens in their shared start order; the nodes do not
        // interact, so stepping each node's list in order is the same.
        for (Follower& f : followers) {
            std::vector<ModelMove> running;
            for (ModelMove& m : f.model) {
                if (m.Step(dt, f.position)) {
                    running.push_back(m);
                }
            }
            f.model = std::move(running);
            ASSERT_EQ(f.node->Position(), f.position) << f.node->Name() << " frame " << frame;
        }
    }
    EXPECT_GT(tweens.LiveTweenCount(), 5u); // the slower slot keeps several running
}

TEST_F(OverlappingMovesTest, DelayedCallsAmongFollowMovesSeeWhatWritingEveryOneWouldShow) {
    // The follow rule on two nodes, with delayed calls started among the moves: each call
    // reads both nodes in the middle of a walk, where of each node's moves only those
    // started before the call have written. The model steps every move and call in start
    // order; what the calls read and where the nodes end each step must agree with it.
    struct Entry {
        int node = -1; // -1: a delayed call
        std::optional<ModelMove> move;
        Ticks callLeft = 0;
    };
    cw::Node* nodes[] = {&world.CreateNode("slot3"), &world.CreateNode("slot12")};
    const float lags[] = {0.09f, 0.36f};
    const Ticks dt = cw::SecondsToTicks(1.0 / 30.0);
    std::vector<Entry> model;
    Vec3 modelPosition[2] = {Vec3{0.0f}, Vec3{0.0f}};
    std::vector<Vec3> seen;
    std::vector<Vec3> modelSeen;
    for (int frame = 0; frame < 75; ++frame) {
        for (int n = 0; n < 2; ++n) {
            const Vec3 target{0.5f * static_cast<float>(frame % 5), 2.7f,
                              0.4f * static_cast<float>(frame + 3 * n)};
            tweens.Move(*nodes[n], target, lags[n]);
            model.push_back({n, ModelMove(target, lags[n], Ease::Unset), 0});
            if (n == 0 && frame % 3 == 0) {
                // Two calls end in the same step (at frames 5, 11, ...), the later one
                // after moves the earlier one must not see.
                const float wait = frame % 2 == 0 ? 0.2f : 0.1f;
                tweens.DelayedCall(
                    wait,
                    [&] {
                        seen.push_back(nodes[0]->Position());
                        seen.push_back(nodes[1]->Position());
                    },
                    false);
                model.push_back({-1, std::nullopt, cw::SecondsToTicks(wait)});
            }
        }
        Step(1.0 / 30.0);
        std::vector<Entry> running;
        for (Entry& e : model) {
            if (e.node >= 0) {
                if (e.move->Step(dt, modelPosition[e.node])) {
                    running.push_back(e);
                }
            } else if ((e.callLeft -= dt) <= 0) {
                modelSeen.push_back(modelPosition[0]);
                modelSeen.push_back(modelPosition[1]);
            } else {
                running.push_back(e);
            }
        }
        model = std::move(running);
        ASSERT_EQ(seen, modelSeen) << "frame " << frame;
        ASSERT_EQ(nodes[0]->Position(), modelPosition[0]) << "frame " << frame;
        ASSERT_EQ(nodes[1]->Position(), modelPosition[1]) << "frame " << frame;
    }
    EXPECT_GT(seen.size(), 40u);
}

struct Observer {
    const char* name;
    // Starts a tween or call that runs user code in the third step and records what it
    // reads of the node there.
    std::function<void(cw::TweenManager&, cw::Node& node, cw::Node& other, std::vector<Vec3>&)>
        start;
};

TEST_F(OverlappingMovesTest, UserCodeBetweenTwoMovesOfANodeSeesTheOlderMovesWrite) {
    const Observer observers[] = {
        {"a completion callback",
         [](cw::TweenManager& t, cw::Node& node, cw::Node& other, std::vector<Vec3>& seen) {
             t.Move(other, {1, 1, 1}, 0.25f).OnComplete([&] { seen.push_back(node.Position()); });
         }},
        {"a delayed call",
         [](cw::TweenManager& t, cw::Node& node, cw::Node&, std::vector<Vec3>& seen) {
             t.DelayedCall(
                 0.25f, [&] { seen.push_back(node.Position()); }, false);
         }},
        {"a value tween's setter",
         [](cw::TweenManager& t, cw::Node& node, cw::Node&, std::vector<Vec3>& seen) {
             t.To([] { return 0.0f; }, [&](float) { seen.push_back(node.Position()); }, 1.0f,
                  10.0f);
         }},
    };
    for (const Observer& observer : observers) {
        SCOPED_TRACE(observer.name);
        cw::Node& node = world.CreateNode("node");
        cw::Node& other = world.CreateNode("other");
        std::vector<Vec3> seen;
        // Start order: older, observer, newer; the newer one runs from the second step on.
        tweens.Move(node, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
        observer.start(tweens, node, other, seen);
        tweens.Move(node, {0, 0, 20}, 1.0f).SetEase(Ease::Linear);
        Steps(3, kStep);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), LinearAt({0, 0, 0}, {10, 0, 0}, 1.0, 3));
        tweens.KillAll();
    }
}

TEST_F(OverlappingMovesTest, AChildMovedBetweenTwoMovesOfItsParentIsPlacedFromItsNewPose) {
    // The child's write turns its world target into a local position from the parent's
    // pose at that moment: the older parent move's write must have been made.
    for (const bool reparented : {false, true}) {
        SCOPED_TRACE(reparented ? "re-parented after its tween started" : "a child from the start");
        cw::Node& parent = world.CreateNode("parent");
        cw::Node& child = reparented ? world.CreateNode("child") : parent.CreateChild("child");
        tweens.Move(parent, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
        tweens.Move(child, {0, 0, 5}, 1.0f).SetEase(Ease::Linear);
        if (reparented) {
            child.SetParent(&parent, false);
        }
        tweens.Move(parent, {0, 20, 0}, 1.0f).SetEase(Ease::Linear);
        Steps(3, kStep);
        // The child's tween started in the first step, at the parent's first position.
        const Vec3 parentAfterOlder = LinearAt({0, 0, 0}, {10, 0, 0}, 1.0, 3);
        const Vec3 childStart = LinearAt({0, 0, 0}, {10, 0, 0}, 1.0, 1);
        const Vec3 childWorld = LinearAt(childStart, {0, 0, 5}, 1.0, 3);
        EXPECT_EQ(child.LocalPosition(), childWorld - parentAfterOlder);
        tweens.KillAll();
    }
}

TEST_F(OverlappingMovesTest, AWriteHiddenInOneStepIsMadeInTheNextOnceTheNewerMoveIsGone) {
    // The older move's write is hidden while the newer one runs; once the newer one is
    // killed the older one's writes must show again, also in the steps in which the manager
    // does not look for hidden writes (most tweens here run on nodes of their own, which
    // makes it look less often). The kill comes after each of the first 24 steps in turn.
    for (int killAfter = 1; killAfter <= 24; ++killAfter) {
        SCOPED_TRACE(killAfter);
        cw::Node& node = world.CreateNode("node");
        for (int i = 0; i < 12; ++i) {
            tweens.Move(world.CreateNode("alone"), {1, 1, 1}, 5.0f);
        }
        tweens.Move(node, {10, 0, 0}, 5.0f).SetEase(Ease::Linear);
        cw::TweenHandle newer = tweens.Move(node, {0, 0, 20}, 5.0f).SetEase(Ease::Linear);
        Steps(killAfter, kStep);
        newer.Kill();
        for (int steps = killAfter + 1; steps <= killAfter + 3; ++steps) {
            Step(kStep);
            ASSERT_EQ(node.Position(), LinearAt({0, 0, 0}, {10, 0, 0}, 5.0, steps)) << steps;
        }
        tweens.KillAll();
    }
}

TEST_F(OverlappingMovesTest, ASupersededMoveKeepsItsEndItsCallbacksAndItsKill) {
    // The older move ends at 0.5 s, the newer at 1 s: from the first step on the newer one
    // overwrites every write of the older one, which then only has to end on time. What is
    // done to either of them after the second step must come out as if both were stepped.
    struct Case {
        const char* name;
        std::function<void(cw::TweenHandle& older, cw::TweenHandle& newer, cw::Node& node,
                           std::vector<Vec3>& seen)>
            afterSecondStep;
        // Live tweens after each of steps 3 to 11, and how many times the callback ran.
        std::vector<std::size_t> live;
        std::size_t calls;
    };
    const std::vector<Case> cases = {
        {"left alone", [](auto&, auto&, cw::Node&, auto&) {}, {2, 2, 1, 1, 1, 1, 1, 0, 0}, 0},
        {"a callback added to the older one sees its final write",
         [](cw::TweenHandle& older, auto&, cw::Node& node, std::vector<Vec3>& seen) {
             older.OnComplete([&] { seen.push_back(node.Position()); });
         },
         {2, 2, 1, 1, 1, 1, 1, 0, 0},
         1},
        {"the newer one killed: the older one writes again",
         [](auto&, cw::TweenHandle& newer, cw::Node&, auto&) { newer.Kill(); },
         {1, 1, 0, 0, 0, 0, 0, 0, 0},
         0},
        {"every tween of the node killed",
         [this](auto&, auto&, cw::Node& node, auto&) { EXPECT_EQ(tweens.Kill(node), 2); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cw::Node& node = world.CreateNode("node");
        std::vector<Vec3> seen;
        // The model: both tweens stepped in start order, the newer one's start read after the
        // older one's first write.
        ModelMove olderModel({10, 0, 0}, 0.5, Ease::Linear);
        ModelMove newerModel({0, 0, 20}, 1.0, Ease::Linear);
        bool olderRuns = true;
        bool newerRuns = true;
        Vec3 position{0.0f};
        cw::TweenHandle older = tweens.Move(node, {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
        cw::TweenHandle newer = tweens.Move(node, {0, 0, 20}, 1.0f).SetEase(Ease::Linear);
        const Ticks dt = cw::SecondsToTicks(kStep);
        for (int step = 1; step <= 11; ++step) {
            Step(kStep);
            olderRuns = olderRuns && olderModel.Step(dt, position);
            newerRuns = newerRuns && newerModel.Step(dt, position);
            if (step == 2) {
                c.afterSecondStep(older, newer, node, seen);
                const bool killAll = std::string(c.name) == "every tween of the node killed";
                olderRuns = olderRuns && !killAll;
                newerRuns = newerRuns && newer.IsActive();
            }
            ASSERT_EQ(node.Position(), position) << "step " << step;
            if (step >= 3) {
                EXPECT_EQ(tweens.LiveTweenCount(), c.live[static_cast<std::size_t>(step - 3)])
                    << "step " << step;
            }
        }
        EXPECT_EQ(seen.size(), c.calls);
        if (!seen.empty()) {
            EXPECT_EQ(seen.front(), Vec3(10, 0, 0));
        }
        tweens.KillAll();
    }
}

TEST_F(OverlappingMovesTest, ATweenStartingBetweenTwoMovesOfANodeReadsTheOlderMovesWrite) {
    // An x move with a delay, started between the two moves, begins in the third step and
    // reads the node's x there: the older move's write of that step. Once the newer move is
    // killed its writes show, from that start value.
    cw::Node& node = world.CreateNode("node");
    tweens.Move(node, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    tweens.MoveX(node, 13.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
    cw::TweenHandle newer = tweens.Move(node, {0, 0, 20}, 1.0f).SetEase(Ease::Linear);
    Steps(5, kStep);
    newer.Kill();
    Step(kStep);
    // Older move at 0.6 s: x = 6, then the x move, begun at x = 3, 0.35 s into its second.
    EXPECT_NEAR(node.Position().x, 3.0f + (13.0f - 3.0f) * 0.35f, 1e-4f);
    EXPECT_EQ(node.Position().z, 0.0f);
}

} // namespace
