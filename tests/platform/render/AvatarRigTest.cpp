// The runner's procedural poses: each animation state puts the limbs where the state
// reads from a distance, state changes blend instead of snapping, and the renderer's
// frame draws the avatar as its posed parts.
#include "platform/render/gl/AvatarRig.h"

#include "platform/animation/Animator.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "scenes/art/GameArt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using cw::Vec3;
using cw::Vec4;
using cw::gl::AvatarPart;
using cw::gl::AvatarPose;

// The game's poses and figure.
const cw::ArtRegistry& Art() {
    return *cubeway::scenes::art::GameArt();
}
AvatarPose PoseOf(std::string_view state, double seconds) {
    return Art().poses.PoseOf(state, seconds);
}
std::array<cw::Mat4, cw::gl::kAvatarPartCount> PartTransforms(const AvatarPose& pose) {
    return cw::gl::PartTransforms(pose, Art().figure);
}

Vec3 At(const cw::Mat4& m, const Vec3& p) {
    return Vec3{m * Vec4{p, 1.0f}};
}

// Where the parts' ends are in the avatar's space (it faces +z; y up).
struct Figure {
    Vec3 headTop, handLeft, handRight, shoulderLeft, footLeft, footRight;

    explicit Figure(const AvatarPose& pose) {
        const auto parts = PartTransforms(pose);
        const auto part = [&parts](AvatarPart p) { return parts[static_cast<std::size_t>(p)]; };
        headTop = At(part(AvatarPart::Torso), {0.0f, 0.5f, 0.0f});
        // Limbs are unit boxes hanging from their joint at the top end.
        handLeft = At(part(AvatarPart::ArmLeft), {0.0f, -0.5f, 0.0f});
        handRight = At(part(AvatarPart::ArmRight), {0.0f, -0.5f, 0.0f});
        shoulderLeft = At(part(AvatarPart::ArmLeft), {0.0f, 0.5f, 0.0f});
        footLeft = At(part(AvatarPart::LegLeft), {0.0f, -0.5f, 0.0f});
        footRight = At(part(AvatarPart::LegRight), {0.0f, -0.5f, 0.0f});
    }
};

TEST(AvatarPoseTest, IdleStandsUprightInsideItsColliderWithFeetOnTheGround) {
    const Figure idle(PoseOf("", 0.0));
    EXPECT_NEAR(idle.footLeft.y, -1.8f, 0.06f);
    EXPECT_NEAR(idle.footRight.y, -1.8f, 0.06f);
    EXPECT_NEAR(idle.headTop.y, 1.75f, 0.08f);
    EXPECT_NEAR(idle.headTop.z, 0.0f, 0.01f);
    // Arms hang at the sides, left on -x.
    EXPECT_LT(idle.handLeft.x, -0.5f);
    EXPECT_GT(idle.handRight.x, 0.5f);
    EXPECT_LT(idle.handLeft.y, idle.shoulderLeft.y - 0.9f);
    // An unknown state name is idle too.
    EXPECT_EQ(Figure(PoseOf("NoSuchState", 0.0)).handLeft, idle.handLeft);
}

TEST(AvatarPoseTest, EachStateReadsFromTheLimbs) {
    struct Case {
        const char* state;
        double time;
        std::function<void(const Figure&, const Figure& idle)> check;
    };
    const Case cases[] = {
        {"Push", 0.3,
         [](const Figure& f, const Figure& idle) {
             // Arms held forward at shoulder height, leaning in.
             EXPECT_GT(f.handLeft.z, f.shoulderLeft.z + 0.8f);
             EXPECT_NEAR(f.handLeft.y, f.shoulderLeft.y, 0.35f);
             EXPECT_GT(f.headTop.z, idle.headTop.z + 0.4f);
         }},
        {"Run", 0.175,
         [](const Figure& f, const Figure&) {
             // A quarter stride: one foot ahead, the other behind, arms against legs.
             EXPECT_GT(f.footLeft.z, 0.4f);
             EXPECT_LT(f.footRight.z, -0.4f);
             EXPECT_LT(f.handLeft.z, f.shoulderLeft.z - 0.3f);
         }},
        {"ReactBack", 0.0,
         [](const Figure& f, const Figure& idle) {
             EXPECT_LT(f.headTop.z, idle.headTop.z - 0.5f);
             EXPECT_GT(f.handLeft.y, f.shoulderLeft.y + 0.5f);
         }},
        {"Jump", 0.0,
         [](const Figure& f, const Figure& idle) {
             // Feet tucked up and forward, arms over the head.
             EXPECT_GT(f.footLeft.y, idle.footLeft.y + 0.6f);
             EXPECT_GT(f.footRight.z, 0.5f);
             EXPECT_GT(f.handRight.y, f.shoulderLeft.y + 0.7f);
         }},
        {"Dance", 0.4,
         [](const Figure& f, const Figure& idle) {
             // Swaying to a side with the arms raised out.
             EXPECT_GT(std::abs(f.headTop.x - idle.headTop.x), 0.2f);
             EXPECT_GT(f.handLeft.y, f.shoulderLeft.y);
             EXPECT_LT(f.handLeft.x, f.shoulderLeft.x - 0.4f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.check(Figure(PoseOf(c.state, c.time)), Figure(PoseOf("", c.time)));
    }
}

TEST(AvatarPoseTest, RunningStridesAlternateOverTheCycle) {
    const Figure first(PoseOf("Run", 0.175));
    const Figure half(PoseOf("Run", 0.175 + 0.35));
    EXPECT_GT(first.footLeft.z, 0.4f);
    EXPECT_LT(half.footLeft.z, -0.4f);
    EXPECT_NEAR(half.footLeft.z, first.footRight.z, 1e-3f);
    // Bouncing: the head is higher mid-stride than with both feet under the body.
    EXPECT_GT(first.headTop.y, Figure(PoseOf("Run", 0.0)).headTop.y + 0.08f);
}

TEST(AvatarRigTest, AStateChangeBlendsOverAShortTimeFromTheOldPose) {
    cw::gl::AvatarRig rig(Art().poses, Art().figure);
    const int key = 0;
    const double t0 = 10.0;
    rig.Track(&key, "Run", t0 - 1.0);
    // The first frame in the new state still shows the old pose.
    EXPECT_FLOAT_EQ(rig.Track(&key, "Jump", t0).legLeft, PoseOf("Run", t0).legLeft);
    const double mid = t0 + cw::gl::kPoseBlendSeconds * 0.5;
    const float expected = (PoseOf("Run", mid).legLeft + PoseOf("Jump", mid).legLeft) * 0.5f;
    EXPECT_NEAR(rig.Track(&key, "Jump", mid).legLeft, expected, 1e-3f);
    const double done = t0 + cw::gl::kPoseBlendSeconds;
    EXPECT_FLOAT_EQ(rig.Track(&key, "Jump", done).legLeft, PoseOf("Jump", done).legLeft);
    // A figure seen for the first time shows its state at once.
    const int other = 0;
    EXPECT_FLOAT_EQ(rig.Track(&other, "Dance", t0).sway, PoseOf("Dance", t0).sway);
}

TEST(AvatarRigTest, AFigureNotSeenForAFrameIsForgottenAndStartsFresh) {
    cw::gl::AvatarRig rig(Art().poses, Art().figure);
    const int key = 0;
    rig.Track(&key, "Run", 1.0);
    rig.ForgetUnseen();
    // Tracked in between: kept, so the change blends.
    rig.Track(&key, "Run", 1.1);
    rig.ForgetUnseen();
    EXPECT_NE(rig.Track(&key, "Jump", 1.2).legLeft, PoseOf("Jump", 1.2).legLeft);
    rig.ForgetUnseen();
    rig.ForgetUnseen();
    // Not tracked since the previous call: a new figure at the same address.
    EXPECT_FLOAT_EQ(rig.Track(&key, "Dance", 5.0).sway, PoseOf("Dance", 5.0).sway);
}

// An avatar as the game builds it: the animator on the runner, the mesh on a child.
struct AvatarWorld : testing::Test {
    cw::Random random{5};
    cw::World world{random};
    cw::Animator* animator = nullptr;

    void SetUp() override {
        cw::Node& avatar = world.CreateNode("avatar");
        avatar.SetPosition({2.0f, 0.0f, 5.0f});
        animator = &avatar.AddComponent<cw::Animator>();
        animator->AddState("Run", 0.7f, true);
        animator->AddState("Dance", 1.6f, true);
        cw::Node& body = avatar.CreateChild("body");
        body.SetLocalPosition({0.0f, 1.8f, 0.0f});
        body.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>("avatar"));
        auto material = std::make_shared<cw::Material>("avatar");
        material->SetColor({0.2f, 0.4f, 0.8f, 1.0f});
        body.AddComponent<cw::MeshRenderer>(material);
        cw::Node& crate = world.CreateNode("crate");
        crate.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>("cube_rank_0"));
        crate.AddComponent<cw::MeshRenderer>(std::make_shared<cw::Material>("crate"));
    }

    cw::gl::SceneSnapshot Expanded(cw::gl::AvatarRig& rig) {
        cw::gl::SceneCollector collector;
        cw::gl::SceneSnapshot snapshot;
        collector.Collect(world, snapshot);
        rig.Expand(world, snapshot);
        return snapshot;
    }
};

TEST_F(AvatarWorld, TheAvatarDrawIsReplacedByItsFivePartsInItsMaterial) {
    cw::gl::AvatarRig rig(Art().poses, Art().figure);
    const cw::gl::SceneSnapshot snapshot = Expanded(rig);
    int torso = 0, limbs = 0, cubes = 0;
    for (const cw::gl::MeshDraw& draw : snapshot.meshes) {
        const std::string& name = draw.mesh->Name();
        EXPECT_NE(name, "avatar");
        if (name == "avatar_torso") {
            ++torso;
            EXPECT_EQ(draw.base, Vec4(0.2f, 0.4f, 0.8f, 1.0f));
            // The torso sits above the body node's centre (hips below it).
            EXPECT_NEAR(draw.model[3].x, 2.0f, 1e-4f);
            EXPECT_GT(draw.model[3].y, 1.8f);
        } else if (name == "avatar_limb") {
            ++limbs;
            EXPECT_NEAR(draw.base.w, 1.0f, 1e-6f);
            EXPECT_NE(Vec3(draw.base), Vec3(0.2f, 0.4f, 0.8f));
        } else {
            ++cubes;
        }
    }
    EXPECT_EQ(torso, 1);
    EXPECT_EQ(limbs, 4);
    EXPECT_EQ(cubes, 1);
}

TEST_F(AvatarWorld, ThePartsFollowTheAnimatorsPlayingState) {
    const auto limbModels = [this](cw::gl::AvatarRig& rig) {
        std::vector<cw::Mat4> out;
        for (const cw::gl::MeshDraw& draw : Expanded(rig).meshes) {
            if (draw.mesh->Name() == "avatar_limb") {
                out.push_back(draw.model);
            }
        }
        return out;
    };
    animator->SetBool("Run", true);
    world.Frame(cw::SecondsToTicks(0.2));
    ASSERT_EQ(animator->PlayingState(), "Run");
    cw::gl::AvatarRig running(Art().poses, Art().figure);
    const auto run = limbModels(running);
    animator->SetBool("Run", false);
    animator->SetBool("Dance", true);
    world.Frame(cw::SecondsToTicks(0.0));
    ASSERT_EQ(animator->PlayingState(), "Dance");
    cw::gl::AvatarRig dancing(Art().poses, Art().figure);
    const auto dance = limbModels(dancing);
    ASSERT_EQ(run.size(), 4u);
    ASSERT_EQ(dance.size(), 4u);
    // Same time, other state: the limbs are elsewhere.
    EXPECT_NE(run, dance);
}

} // namespace
