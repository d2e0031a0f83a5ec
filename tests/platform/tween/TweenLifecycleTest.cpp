// Tweens end exactly on their targets, run side by side in start order, and can be
// delayed, killed, started from callbacks and outlived by their targets.
#include "TweenFixture.h"

#include "platform/runtime/Material.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using cw::Ease;
using cw::Vec3;
using cw::Vec4;
using cwtest::TweenFixture;

namespace {

using TweenLifecycleTest = TweenFixture;

// What one case of the kinds table tweens.
struct Subject {
    // The test body puts it at (1, 2, 3) with scale (2, 2, 2) before the case starts its tween,
    // and the expected values of MoveY and the shakes depend on that.
    cw::Node* node = nullptr;
    cw::Node* reference = nullptr; // holds the expected rotation, set the same way
    std::shared_ptr<cw::Material> material = std::make_shared<cw::Material>();
    float value = 5.0f;
};

// One row of the table. `start` must begin something that lasts exactly one second, because the
// shared body steps 0.9 seconds, expects it still running, and then steps the last 0.1. Ease and
// completion callback are added by the body, not by the row.
struct KindCase {
    const char* name;
    std::function<cw::TweenHandle(cw::TweenManager&, Subject&)> start;
    std::function<bool(const Subject&)> atTarget; // nullptr: nothing to look at
};

// Each row runs through the same body with a fresh Subject. Targets are compared with == and no
// tolerance, so the last step has to write the target itself and not an interpolated value that
// comes close to it.
TEST_F(TweenLifecycleTest, EveryKindWritesItsExactTargetAtItsDurationThenCallsBackOnce) {
    const cw::Quat quat = glm::angleAxis(1.0f, glm::normalize(Vec3{1, 2, 3}));
    const std::vector<KindCase> cases = {
        {"Move",
         [](auto& t, Subject& s) {
             return t.Move(*s.node, {4, -5, 6}, 1);
         },
         [](const Subject& s) {
             return s.node->Position() == Vec3{4, -5, 6};
         }},
        {"MoveY", [](auto& t, Subject& s) { return t.MoveY(*s.node, 9, 1); },
         [](const Subject& s) {
             // Only y goes to 9; x and z keep the 1 and 3 they were given before the tween.
             return s.node->Position() == Vec3{1, 9, 3};
         }},
        {"Rotate to a quaternion",
         [&](auto& t, Subject& s) {
             // The expected value goes through the node's own setter too, so anything the setter
             // does to a quaternion happens on both sides and the exact comparison holds.
             s.reference->SetRotation(quat);
             return t.Rotate(*s.node, quat, 1);
         },
         [](const Subject& s) { return s.node->Rotation() == s.reference->Rotation(); }},
        {"Rotate to Euler angles",
         [](auto& t, Subject& s) {
             s.reference->SetEulerAngles({30, 45, -720});
             return t.Rotate(*s.node, Vec3{30, 45, -720}, 1);
         },
         [](const Subject& s) { return s.node->Rotation() == s.reference->Rotation(); }},
        {"LocalRotate",
         [](auto& t, Subject& s) {
             s.reference->SetLocalEulerAngles({10, 200, 0});
             return t.LocalRotate(*s.node, Vec3{10, 200, 0}, 1, cw::RotateMode::FastBeyond360);
         },
         [](const Subject& s) { return s.node->LocalRotation() == s.reference->LocalRotation(); }},
        {"ShakePosition", [](auto& t, Subject& s) { return t.ShakePosition(*s.node, 1, 2.0f); },
         [](const Subject& s) {
             // A shake has no target of its own: it has to end where it began, so the expected
             // position is the starting one.
             return s.node->Position() == Vec3{1, 2, 3};
         }},
        {"ShakeScale",
         [](auto& t, Subject& s) {
             return t.ShakeScale(*s.node, 1, Vec3{0.5f, 0.5f, 0});
         },
         [](const Subject& s) {
             return s.node->LocalScale() == Vec3{2, 2, 2};
         }},
        {"Color",
         [](auto& t, Subject& s) {
             return t.Color(s.material, {0.2f, 0.4f, 0.6f, 0.8f}, 1);
         },
         [](const Subject& s) {
             return s.material->GetColor() == Vec4{0.2f, 0.4f, 0.6f, 0.8f};
         }},
        {"Fade",
         [](auto& t, Subject& s) {
             // Sets a known colour first, so the check can show that Fade changes alpha from 1 to
             // 0.25 and leaves red, green and blue as they were.
             s.material->SetColor({0.1f, 0.2f, 0.3f, 1.0f});
             return t.Fade(s.material, 0.25f, 1);
         },
         [](const Subject& s) {
             return s.material->GetColor() == Vec4{0.1f, 0.2f, 0.3f, 0.25f};
         }},
        {"To",
         [](auto& t, Subject& s) {
             // Both lambdas hold a reference to the Subject, which is local to one round of the
             // loop. That works because the tween completes within the same round.
             return t.To([&s] { return s.value; }, [&s](float v) { s.value = v; }, 7, 1);
         },
         [](const Subject& s) { return s.value == 7.0f; }},
        {"DelayedCall", [](auto& t, Subject&) { return t.DelayedCall(1, [] {}); }, nullptr},
    };

    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Subject s;
        s.node = &world.CreateNode("subject");
        s.node->SetPosition({1, 2, 3});
        s.node->SetLocalScale({2, 2, 2});
        s.reference = &world.CreateNode("reference");
        // A row without a check counts as being at its target, so the positive checks below hold
        // for DelayedCall.
        auto atTarget = [&] { return !c.atTarget || c.atTarget(s); };
        int completions = 0;
        bool atTargetInCallback = false;
        // Linear easing keeps every value visibly short of its target at 0.9 seconds; To, for
        // instance, is at 5 + 2 * 0.9 = 6.8 on its way to 7. The DelayedCall row already has an
        // empty callback, and the one set here must still run.
        cw::TweenHandle handle = c.start(tweens, s).SetEase(Ease::Linear).OnComplete([&] {
            ++completions;
            atTargetInCallback = atTarget();
        });

        Steps(9, 0.1);
        EXPECT_TRUE(handle.IsActive());
        EXPECT_EQ(completions, 0);
        // Skipped for DelayedCall, whose missing check makes atTarget() true from the start.
        if (c.atTarget) {
            EXPECT_FALSE(atTarget());
        }
        Step(0.1);
        EXPECT_TRUE(atTarget());
        EXPECT_EQ(completions, 1);
        // The final value must be written before the callback runs, so that code in a callback
        // sees the finished state.
        EXPECT_TRUE(atTargetInCallback);
        EXPECT_FALSE(handle.IsActive());
        Steps(3, 0.1);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(atTarget());
    }
    EXPECT_EQ(tweens.LiveTweenCount(), 0u);
    EXPECT_EQ(tweens.LiveDelayedCallCount(), 0u);
}

// With a delay of 0.5 and a duration of 1, the first tween ends at 1.5 seconds. The steps land
// inside the delay, on its end, halfway through the move, just before the end and on it.
TEST_F(TweenLifecycleTest, DelayedTweenReadsItsStartValueWhenTheDelayEnds) {
    cw::Node& n = world.CreateNode("n");
    int done = 0;
    tweens.Move(n, {10, 0, 0}, 1).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Step(0.25);
    EXPECT_EQ(n.Position(), Vec3{0});
    n.SetPosition({2, 0, 0}); // moved by game code during the delay
    Step(0.25);
    EXPECT_EQ(n.Position(), (Vec3{2, 0, 0}));
    Step(0.5);
    // The start was read as 2 when the delay ended, so halfway is 2 + (10 - 2) * 0.5 = 6. A start
    // read at creation would give 5.
    EXPECT_NEAR(n.Position().x, 6.0f, 1e-5f);
    Step(0.49);
    EXPECT_EQ(done, 0);
    Step(0.01);
    EXPECT_EQ(n.Position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(done, 1);

    // A frame that ends past the delay runs the tween for the rest of the frame.
    cw::Node& m = world.CreateNode("m");
    tweens.Move(m, {10, 0, 0}, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Step(0.75);
    // Of the 0.75 seconds, 0.5 go to the delay and 0.25 to the move, hence a quarter of 10.
    EXPECT_NEAR(m.Position().x, 2.5f, 1e-5f);
}

// `axis` is the index of the position component that `move` changes; its two floats are the target
// and the seconds.
struct AxisCase {
    const char* name;
    int axis;
    std::function<cw::TweenHandle(cw::TweenManager&, cw::Node&, float, float)> move;
};

// Moves one axis from its start to 11 and overwrites the other two halfway. For MoveX the position
// goes from (1, 2, 3) to x = 6, then to (6, 30, 40), and ends at (11, 30, 40). A tween that wrote
// the whole vector would bring back 2 and 3.
TEST_F(TweenLifecycleTest, AxisMoveLeavesTheOtherAxesToWhoeverElseMovesThem) {
    const AxisCase cases[] = {
        {"MoveX", 0, [](auto& t, cw::Node& n, float to, float s) { return t.MoveX(n, to, s); }},
        {"MoveY", 1, [](auto& t, cw::Node& n, float to, float s) { return t.MoveY(n, to, s); }},
        {"MoveZ", 2, [](auto& t, cw::Node& n, float to, float s) { return t.MoveZ(n, to, s); }}};
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        cw::Node& n = world.CreateNode(c.name);
        n.SetPosition({1, 2, 3});
        const float start = n.Position()[c.axis];
        c.move(tweens, n, 11, 1).SetEase(Ease::Linear);
        Step(0.5);
        EXPECT_NEAR(n.Position()[c.axis], start + (11 - start) * 0.5f, 1e-5f);
        Vec3 moved{20, 30, 40};
        // Keeps the tweened axis where the tween left it, so only the other two are changed from
        // outside.
        moved[c.axis] = n.Position()[c.axis];
        n.SetPosition(moved);
        Step(0.5);
        Vec3 expected{20, 30, 40};
        expected[c.axis] = 11;
        EXPECT_EQ(n.Position(), expected);
    }
}

// Updates must walk tweens in the order they were started, not in slot order. Both tweens write
// the whole position, so the one stepped later decides what is seen, and the results below differ
// if the order is swapped.
TEST_F(TweenLifecycleTest, TweensOnOneNodeRunSideBySideAndTheLaterStartedWritesLast) {
    cw::Node& other = world.CreateNode("other");
    cw::Node& n = world.CreateNode("n");
    std::vector<std::string> finished;
    tweens.Move(other, {1, 0, 0}, 0.1f);
    tweens.Move(n, {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] {
        finished.push_back("A");
    });
    Step(0.1); // frees the first tween's slot, so B below reuses a slot before A's
    tweens.Move(n, {0, 10, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        finished.push_back("B");
    });

    // B starts from what A wrote earlier in the same walk: A (3.5, 0, 0), then B halfway.
    Step(0.25);
    // B reads (3.5, 0, 0) as its start and is half done after 0.25 of its 0.5 seconds: x is 3.5 *
    // 0.5 = 1.75 and y is 10 * 0.5 = 5.
    EXPECT_NEAR(n.Position().x, 1.75f, 1e-5f);
    EXPECT_NEAR(n.Position().y, 5.0f, 1e-5f);
    Step(0.25);
    // A wrote (6, 0, 0) in this step, and B then wrote its target over it.
    EXPECT_EQ(n.Position(), (Vec3{0, 10, 0}));
    Step(0.2);
    EXPECT_NEAR(n.Position().x, 8.0f, 1e-5f); // A alone again, on its own course
    Step(0.2);
    EXPECT_EQ(n.Position(), (Vec3{10, 0, 0}));
    EXPECT_THAT(finished, testing::ElementsAre("B", "A"));
}

TEST_F(TweenLifecycleTest, KillingANodesTweensStopsThemWithoutCompletion) {
    cw::Node& a = world.CreateNode("a");
    cw::Node& b = world.CreateNode("b");
    int aDone = 0;
    int bDone = 0;
    int called = 0;
    tweens.Move(a, {5, 0, 0}, 1).OnComplete([&] { ++aDone; });
    tweens.Rotate(a, Vec3{0, 90, 0}, 1).OnComplete([&] { ++aDone; });
    // SetTarget ties the delayed call to the node. Without it, Kill(a) would return 2 and the call
    // would still run, as the untargeted one below does.
    tweens.DelayedCall(1, [&] { ++aDone; }).SetTarget(a);
    tweens.Move(b, {0, 5, 0}, 1).OnComplete([&] { ++bDone; });
    tweens.DelayedCall(1, [&] { ++called; });
    Step(0.5);
    const Vec3 stoppedAt = a.Position();
    const cw::Quat stoppedRotation = a.Rotation();

    EXPECT_EQ(tweens.Kill(a), 3);
    // Runs on to 1.5 seconds, past the one-second end of everything started above, so a callback
    // that survived the kill would show.
    Steps(10, 0.1);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(a.Position(), stoppedAt);
    EXPECT_EQ(a.Rotation(), stoppedRotation);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(tweens.LiveTweenCount(), 0u);
}

TEST_F(TweenLifecycleTest, KillingFromACallbackTakesEffectInTheSameWalk) {
    cw::Node& first = world.CreateNode("first");
    cw::Node& second = world.CreateNode("second");
    int done = 0;
    // Started before the tween of `second`, so when both are due in a walk this callback runs
    // first and can stop the other before it is stepped.
    tweens.Move(first, {1, 0, 0}, 0.5f).OnComplete([&] { tweens.Kill(second); });
    cw::TweenHandle later =
        tweens.Move(second, {0, 10, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Step(0.25);
    const Vec3 before = second.Position();
    Step(0.25); // first completes before second is stepped in this walk
    // `second` keeps the position from 0.25 seconds; if the kill only took effect after the walk,
    // it would have moved once more.
    EXPECT_EQ(second.Position(), before);
    EXPECT_FALSE(later.IsActive());

    // KillAll from a delayed call, and a kill of the calling tween's own node.
    int more = 0;
    // Both this call and the next tween are due at 0.5 seconds. The call was started first, so
    // KillAll stops that tween before it can finish.
    tweens.DelayedCall(0.5f, [&] { tweens.KillAll(); });
    tweens.Move(second, {0, 0, 9}, 0.5f).OnComplete([&] { ++more; });
    tweens.Move(first, {3, 0, 0}, 0.25f).OnComplete([&] {
        // The calling tween belongs to this node. The kill must leave the running callback intact,
        // so the increment after it still happens.
        tweens.Kill(first);
        ++more;
    });
    Steps(10, 0.1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(more, 1); // only the tween that ended before the KillAll
    EXPECT_NE(second.Position().z, 9.0f);
    EXPECT_EQ(tweens.LiveTweenCount(), 0u);
    EXPECT_EQ(tweens.LiveDelayedCallCount(), 0u);
}

TEST_F(TweenLifecycleTest, KillAllStopsDelayedCallsToo) {
    cw::Node& n = world.CreateNode("n");
    int calls = 0;
    tweens.DelayedCall(0.5f, [&] { ++calls; });
    // The last argument makes this call follow the scaled clock, so both sorts of delayed call are
    // live when KillAll runs.
    tweens.DelayedCall(
        0.5f, [&] { ++calls; }, false);
    tweens.Move(n, {1, 1, 1}, 0.5f).OnComplete([&] { ++calls; });
    EXPECT_EQ(tweens.LiveDelayedCallCount(), 2u);
    EXPECT_EQ(tweens.LiveTweenCount(), 1u);
    Step(0.25);
    const Vec3 stoppedAt = n.Position();
    tweens.KillAll();
    EXPECT_EQ(tweens.LiveDelayedCallCount(), 0u);
    EXPECT_EQ(tweens.LiveTweenCount(), 0u);
    Steps(10, 0.1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(n.Position(), stoppedAt);
}

// Three things are live when their targets go: a move, a delayed call tied to the node, and a
// fade. None may call back in either mode.
TEST_F(TweenLifecycleTest, TweenOfADestroyedTargetStopsWithoutCallbackLoggingOnlyOutsideSafeMode) {
    for (const bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "safe mode" : "no safe mode");
        tweens.Init({.safeMode = safe});
        cw::Node& n = world.CreateNode("doomed");
        auto material = std::make_shared<cw::Material>();
        int done = 0;
        tweens.Move(n, {5, 0, 0}, 1).OnComplete([&] { ++done; });
        tweens.DelayedCall(1, [&] { ++done; }).SetTarget(n);
        tweens.Fade(material, 0, 1).OnComplete([&] { ++done; });
        Step(0.25);

        cw::LogCapture log;
        n.Destroy();
        // This drops the test's only reference. The fade must not keep the material alive, or it
        // would run to its end and raise `done`.
        material.reset();
        world.Frame(0); // the node is destroyed at the frame's first safe point
        Steps(10, 0.1);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(tweens.LiveTweenCount(), 0u);
        EXPECT_EQ(tweens.LiveDelayedCallCount(), 0u);
        // One error for each of the three, although ten steps follow: a tween is dropped when its
        // missing target is noticed, so it cannot report again.
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "destroyed"), safe ? 0 : 3);
    }
}

TEST_F(TweenLifecycleTest, TweensStartedInACallbackWaitForTheNextUpdate) {
    cw::Node& n = world.CreateNode("n");
    int inner = 0;
    int called = 0;
    cw::TweenHandle innerHandle;
    // Both inner items have a duration of 0 and would be due at once. If the current walk picked
    // them up, the position would already be (0, 0, 7) after the first step.
    tweens.Move(n, {1, 0, 0}, 0.5f).OnComplete([&] {
        innerHandle = tweens.Move(n, {0, 0, 7}, 0).OnComplete([&] { ++inner; });
        tweens.DelayedCall(0, [&] { ++called; });
    });
    Step(0.5);
    EXPECT_EQ(n.Position(), (Vec3{1, 0, 0}));
    EXPECT_TRUE(innerHandle.IsActive());
    EXPECT_EQ(inner + called, 0);
    EXPECT_EQ(tweens.LiveTweenCount(), 1u);
    EXPECT_EQ(tweens.LiveDelayedCallCount(), 1u);

    Step(0); // duration 0 completes on its first step, even when no time passes
    EXPECT_EQ(n.Position(), (Vec3{0, 0, 7}));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(called, 1);
}

// Time runs at half speed. Unscaled updates are chosen for a tween with SetUpdate(true), while a
// delayed call is unscaled unless its last argument is false.
TEST_F(TweenLifecycleTest, ScaledTweensFollowTheTimeScaleAndUnscaledOnesAndDelayedCallsDoNot) {
    time.SetTimeScale(0.5);
    cw::Node& scaled = world.CreateNode("scaled");
    cw::Node& unscaled = world.CreateNode("unscaled");
    int unscaledCalls = 0;
    int scaledCalls = 0;
    tweens.Move(scaled, {10, 0, 0}, 1).SetEase(Ease::Linear);
    tweens.Move(unscaled, {10, 0, 0}, 1).SetEase(Ease::Linear).SetUpdate(true);
    tweens.DelayedCall(1, [&] { ++unscaledCalls; });
    tweens.DelayedCall(
        1, [&] { ++scaledCalls; }, false);

    Steps(10, 0.1); // one real second, half a second of game time
    EXPECT_EQ(unscaled.Position(), (Vec3{10, 0, 0}));
    EXPECT_NEAR(scaled.Position().x, 5.0f, 1e-5f);
    EXPECT_EQ(unscaledCalls, 1);
    EXPECT_EQ(scaledCalls, 0);
    Steps(10, 0.1);
    EXPECT_EQ(scaled.Position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(scaledCalls, 1);
}

// Starts a hundred times more tweens than were reserved, 1,000 on each of ten nodes, and expects
// every one to live and call back.
TEST_F(TweenLifecycleTest, CapacityReservesButNeverDropsATween) {
    tweens.SetCapacity(100, 50);
    std::vector<cw::Node*> nodes;
    for (int k = 0; k < 10; ++k) {
        nodes.push_back(&world.CreateNode("n" + std::to_string(k)));
    }
    int done = 0;
    for (int i = 0; i < 10000; ++i) {
        tweens.Move(*nodes[i % 10], Vec3{static_cast<float>(i)}, 0.5f).OnComplete([&] { ++done; });
    }
    EXPECT_EQ(tweens.LiveTweenCount(), 10000u);
    Step(0.25);
    EXPECT_EQ(tweens.LiveTweenCount(), 10000u);
    Step(0.25);
    EXPECT_EQ(done, 10000);
    EXPECT_EQ(tweens.LiveTweenCount(), 0u);
    // On each node the tween started last wrote last.
    for (int k = 0; k < 10; ++k) {
        // Node k gets the tweens whose i ends in the digit k, and the last of those is 9990 + k;
        // node 3 therefore ends at 9993 on each axis.
        EXPECT_EQ(nodes[k]->Position(), Vec3{static_cast<float>(9990 + k)});
    }
}

TEST_F(TweenLifecycleTest, HandleOfAFinishedTweenDoesNotReachTheTweenThatReusedItsSlot) {
    cw::Node& n = world.CreateNode("n");
    cw::TweenHandle first = tweens.Move(n, {1, 0, 0}, 0.1f);
    Step(0.1);
    EXPECT_FALSE(first.IsActive());
    int done = 0;
    cw::TweenHandle second =
        tweens.Move(n, {5, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    // Each setter in the chain goes through the stale handle and has to be ignored while still
    // returning a handle to chain on.
    first.SetEase(Ease::InBack).SetDelay(3).SetUnscaled(false).OnComplete([] {
        ADD_FAILURE() << "a stale handle replaced a live tween's callback";
    });
    first.Kill();
    EXPECT_EQ(first.Target(), nullptr);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(second.Target(), &n);
    Step(0.5);
    // Halfway from 1 to 5 is 3. A delay of 3 seconds or an InBack ease leaking into the second
    // tween would give another value.
    EXPECT_NEAR(n.Position().x, 3.0f, 1e-5f);
    Step(0.5);
    EXPECT_EQ(done, 1);

    // Empty handles, and handles that outlive their manager, are no-ops too.
    cw::TweenHandle empty;
    empty.Kill();
    EXPECT_FALSE(empty.SetEase(Ease::Linear).IsActive());
    cw::TweenHandle orphan;
    {
        // The inner scope destroys this manager while `orphan` still refers to it, so the handle
        // has to notice that without touching the manager.
        cw::TweenManager own{random};
        orphan = own.DelayedCall(1, [] {});
        EXPECT_TRUE(orphan.IsActive());
    }
    EXPECT_FALSE(orphan.IsActive());
    orphan.Kill();
}

TEST_F(TweenLifecycleTest, CallbackExceptionsAreLoggedInSafeModeAndReachTheCallerOtherwise) {
    for (const bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "safe mode" : "no safe mode");
        tweens.Init({.safeMode = safe});
        cw::Node& n = world.CreateNode("n");
        int later = 0;
        tweens.DelayedCall(0.1f, [] { throw std::runtime_error("boom"); });
        tweens.DelayedCall(0.1f, [&] { ++later; });
        // Started after the call that throws, so without safe mode the first walk ends before
        // reaching it.
        tweens.Move(n, {2, 0, 0}, 0.5f);
        cw::LogCapture log;
        if (safe) {
            EXPECT_NO_THROW(Step(0.1));
            EXPECT_EQ(later, 1);
            EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "boom"), 1);
        } else {
            // The exception leaves through Update, so `later`, due in the same walk, has not run
            // yet.
            EXPECT_THROW(Step(0.1), std::runtime_error);
            EXPECT_EQ(later, 0);
            Step(0.1); // the walk's remaining tweens are still there
            EXPECT_EQ(later, 1);
        }
        // At least 0.6 seconds follow the walk that may have missed the move when counted without
        // safe mode, which covers its 0.5 seconds.
        Steps(5, 0.1);
        EXPECT_EQ(n.Position(), (Vec3{2, 0, 0}));
        EXPECT_EQ(tweens.LiveTweenCount() + tweens.LiveDelayedCallCount(), 0u);
    }
}

TEST_F(TweenLifecycleTest, BadArgumentsAreReportedByCallAndField) {
    cw::Node& n = world.CreateNode("n");
    cw::LogCapture log;
    // A negative duration is reported but still starts a tween; the Step(0) below is then enough
    // to finish it.
    tweens.Move(n, {1, 0, 0}, -1);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "Move: field 'seconds' is -1"), 1);
    Step(0);
    EXPECT_EQ(n.Position(), (Vec3{1, 0, 0})); // taken as duration 0

    // With no material there is nothing to tween, so the error comes with an inactive handle and
    // not with a running tween.
    EXPECT_FALSE(tweens.Color(nullptr, Vec4{0}, 1).IsActive());
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "Color: field 'material' is empty"), 1);
    tweens.ShakePosition(n, 1, 1.0f, 0);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "ShakePosition: field 'vibrato' is 0"), 1);
}

} // namespace
