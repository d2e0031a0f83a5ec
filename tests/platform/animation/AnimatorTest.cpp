// The animation state machine's clips: one-shot clips end once, looping clips end every
// pass, and a change of state starts the new state's clip from the beginning.
#include "platform/animation/Animator.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

struct AnimatorTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& avatar = world.CreateNode("avatar");
    cw::Animator& animator = avatar.AddComponent<cw::Animator>(
        std::vector<std::string>{"Push", "Run", "ReactBack", "Climb", "Dance", "Jump"});
    // Game time of every clip end, per state.
    std::vector<double> jumpEnds;
    std::vector<double> runEnds;

    double Now() const { return world.GetTime().GameTime(); }
    // Asks for one state the way the avatar's animation chooser does: all off, one on.
    void Request(const std::string& state) {
        for (const char* name : {"Push", "Run", "ReactBack", "Climb", "Dance", "Jump"}) {
            animator.SetBool(name, false);
        }
        animator.SetBool(state, true);
    }
    // Runs frames until the given game time (inclusive).
    void RunUntil(double seconds) {
        while (Now() + 1e-9 < seconds) {
            world.Frame(kFrame);
        }
    }
};

TEST_F(AnimatorTest, OneShotClipEndsOnceAtItsLengthAndHolds) {
    animator.AddState("Jump", 0.5f, false, [this] { jumpEnds.push_back(Now()); });
    world.Frame(kFrame);
    Request("Jump");
    world.Frame(kFrame); // the state begins at this frame
    const double began = Now();
    EXPECT_EQ(animator.PlayingState(), "Jump");
    EXPECT_FLOAT_EQ(animator.ClipTime(), 0.0f);

    RunUntil(began + 0.5 - 1.0 / 30.0);
    EXPECT_TRUE(jumpEnds.empty());
    EXPECT_FALSE(animator.ClipFinished());
    RunUntil(began + 3.0);

    ASSERT_EQ(jumpEnds.size(), 1u);
    EXPECT_NEAR(jumpEnds[0], began + 0.5, 1e-9);
    EXPECT_TRUE(animator.ClipFinished());
    EXPECT_FLOAT_EQ(animator.ClipTime(), 0.5f);
    EXPECT_TRUE(animator.GetBool("Jump"));
}

TEST_F(AnimatorTest, LoopingClipEndsAtEveryPass) {
    animator.AddState("Run", 0.4f, true, [this] { runEnds.push_back(Now()); });
    Request("Run");
    world.Frame(kFrame);
    const double began = Now();
    RunUntil(began + 1.3);

    ASSERT_EQ(runEnds.size(), 3u);
    for (std::size_t i = 0; i < runEnds.size(); ++i) {
        EXPECT_NEAR(runEnds[i], began + 0.4 * static_cast<double>(i + 1), 1e-9) << "pass " << i;
    }
    EXPECT_FALSE(animator.ClipFinished());
    EXPECT_NEAR(animator.ClipTime(), 0.1, 1e-5);
}

TEST_F(AnimatorTest, ANewStateStartsItsClipOver) {
    // The jump's end event hands over to running, as the avatar's jump callback does.
    animator.AddState("Jump", 0.5f, false, [this] {
        jumpEnds.push_back(Now());
        Request("Run");
    });
    animator.AddState("Run", 0.4f, true);

    Request("Jump");
    world.Frame(kFrame);
    RunUntil(Now() + 0.3);
    // Cut short after 0.3 s: its end must not come 0.2 s into the next jump.
    Request("Push");
    RunUntil(Now() + 0.2);
    EXPECT_EQ(animator.PlayingState(), "Push");
    Request("Jump");
    world.Frame(kFrame);
    const double second = Now();
    RunUntil(second + 1.0);
    ASSERT_EQ(jumpEnds.size(), 1u);
    EXPECT_NEAR(jumpEnds[0], second + 0.5, 1e-9);
    EXPECT_EQ(animator.PlayingState(), "Run");

    // After the hand-over, a third jump ends again, once.
    Request("Jump");
    world.Frame(kFrame);
    const double third = Now();
    RunUntil(third + 1.0);
    ASSERT_EQ(jumpEnds.size(), 2u);
    EXPECT_NEAR(jumpEnds[1], third + 0.5, 1e-9);
}

TEST_F(AnimatorTest, ABadClipLengthIsReportedAndNeverEnds) {
    cw::LogCapture log;
    animator.AddState("Jump", 0.0f, false, [this] { jumpEnds.push_back(Now()); });
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "\"Jump\": clipLength"), 1);
    Request("Jump");
    RunUntil(2.0);
    EXPECT_TRUE(jumpEnds.empty());
}

} // namespace
