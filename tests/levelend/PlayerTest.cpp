// The avatar's climb: registration with the game manager, the climb to the degree's step,
// the dance and the about-turn at 0.34 s per degree, and onLevelCompleted once at the top.
#include "LevelEndFixture.h"

#include "levelend/Player.h"
#include "movement/PlayerAnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackManager.h"

#include <string>
#include <vector>

namespace levelendtest {
namespace {

// Puts an avatar with a separate body node into the level-end world, drives it with frames and
// MoveToLadder, and reads the outcome from the animator's flags, the body's rotation, the avatar's
// position and the notices in completed. The members depend on their order: world comes from the
// base, the nodes and components are made in it, and completed, declared last, unsubscribes before
// world is destroyed.
struct PlayerTest : LevelEndTest {
    cw::Node& avatar = world.CreateNode("avatar");
    cw::Node& body = avatar.CreateChild("body");
    cw::Animator& animator = avatar.AddComponent<cw::Animator>(
        std::vector<std::string>{"Push", "Run", "ReactBack", "Climb", "Dance", "Jump"});
    PlayerAnimationController& animation = avatar.AddComponent<PlayerAnimationController>();
    Player& player = avatar.AddComponent<Player>();
    Heard completed{EventManager::onLevelCompleted, world};

    // The cast is unchecked, so the haptics backend must be the recording one.
    std::vector<cw::HapticPattern> Played() const {
        std::vector<cw::HapticPattern> out;
        for (const auto& e : static_cast<const cw::RecordingHaptics&>(haptics.Backend()).Played()) {
            out.push_back(e.pattern);
        }
        return out;
    }
};

TEST_F(PlayerTest, RegistersAsTheGameManagersAvatarBeforeItsFirstFrame) {
    EXPECT_FALSE(manager.player);
    world.Frame(kStep);
    EXPECT_TRUE(manager.player.Is(&player));
    EXPECT_TRUE(player.playerAnimation.Is(&animation));
}

class ClimbTest : public PlayerTest, public testing::WithParamInterface<LadderRow> {};

TEST_P(ClimbTest, ClimbsToTheDegreesStepDancesOnTheWayAndCompletesOnceAtTheTop) {
    const LadderRow& row = GetParam();
    // Starts off centre, so that ending at x = 0 shows the climb centring the avatar. For k = 1
    // the top is then (0, 4.3, 258).
    const cw::Vec3 entrance{1.5f, 0.3f, 250.0f};
    avatar.SetPosition(entrance);
    world.Frame(kStep);
    animation.SetPlayerAnimation(E_PLAYER_ANIM_STATE::Run, true);
    // Whatever moved the avatar before is stopped by the climb.
    world.Tweens().MoveX(avatar, 30.0f, 20.0f);
    world.Frame(kStep);

    player.MoveToLadder(row.k);
    const double began = Now();
    // Checked before another frame runs: the haptic must come from the call itself, and exactly
    // once.
    EXPECT_EQ(Played(), std::vector<cw::HapticPattern>{cw::HapticPattern::Success});
    const cw::Vec3 start = avatar.Position();
    const cw::Vec3 top{0.0f, start.y + row.avatarRise, start.z + row.avatarAdvance};

    const double turned = row.danceAt + 1.0;
    // Outlasts both the climb and the turn by half a second, so a second completion notice would
    // be caught. For k = 1 that is max(0.5, 1.34) + 0.5 = 1.84 s; for k = 11 the climb is the
    // longer, giving 6 s.
    const double end = std::max(row.climbSeconds, turned) + 0.5;
    bool danced = false;
    while (Now() - began < end - 1e-9) {
        world.Frame(kStep);
        const double t = Now() - began;
        if (t < row.danceAt - 1e-6) {
            EXPECT_TRUE(animator.GetBool("Run")) << t;
            EXPECT_FALSE(animator.GetBool("Dance")) << t;
            EXPECT_EQ(body.EulerAngles(), cw::Vec3(0.0f)) << t;
        } else if (!danced) {
            // The first frame at or after danceAt must already show the dance; once seen, this
            // branch is not entered again.
            danced = animator.GetBool("Dance");
            EXPECT_TRUE(danced) << "no dance at " << t;
            EXPECT_EQ(animation.state, "Dance");
            EXPECT_FALSE(animator.GetBool("Run"));
        }
        if (t < row.climbSeconds - 1e-6) {
            EXPECT_TRUE(completed.notices.empty()) << t;
            EXPECT_LT(avatar.Position().y, top.y) << t;
            EXPECT_LT(avatar.Position().z, top.z) << t;
        }
        // One second after the dance begins the turn must be complete. For k = 1 this comes at
        // 1.34 s, long after the top is reached at 0.5 s.
        if (t > turned + 1e-6) {
            // Turned about: the body faces back down the ladder.
            const cw::Vec3 facing = body.Forward();
            EXPECT_NEAR(facing.x, 0.0f, 1e-4f);
            EXPECT_NEAR(facing.y, 0.0f, 1e-4f);
            EXPECT_NEAR(facing.z, -1.0f, 1e-4f);
        }
    }

    ASSERT_EQ(completed.notices.size(), 1u);
    EXPECT_EQ(completed.notices[0].value, row.k);
    // The notice may be one 0.01 s frame off the planned time.
    EXPECT_NEAR(completed.notices[0].time - began, row.climbSeconds, 0.01 + 1e-6);
    const cw::Vec3 at = avatar.Position();
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, entrance.y + row.avatarRise, 1e-4f);
    EXPECT_NEAR(at.z, entrance.z + row.avatarAdvance, 1e-3f);
    EXPECT_TRUE(animator.GetBool("Dance"));
}

INSTANTIATE_TEST_SUITE_P(Degrees, ClimbTest, testing::ValuesIn(kLadderRows), DegreeName);

} // namespace
} // namespace levelendtest
