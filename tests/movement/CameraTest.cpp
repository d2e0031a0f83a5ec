// The cameras: the smooth-follow step, and the rig's switch to the level-end camera with
// its blend, driven through the event the game manager raises.
#include "core/EventManager.h"
#include "movement/CameraController.h"
#include "movement/CameraFollow.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

void ExpectNear(const cw::Vec3& actual, const cw::Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- smooth follow ------------------------------------------------------------------------

struct FollowCase {
    float smoothSpeed;
    // The fraction of the gap actually closed per physics step.
    float fraction;
};

class CameraFollowTest : public testing::TestWithParam<FollowCase> {
protected:
    cw::Random random{1};
    cw::World world{random};
    cw::Node& runner = world.CreateNode("runner");
    cw::Node& camera = world.CreateNode("camera");
    CameraFollow& follow = camera.AddComponent<CameraFollow>();
};

TEST_P(CameraFollowTest, ClosesAFixedFractionPerPhysicsStepAndLooksAboveTheTarget) {
    const FollowCase& c = GetParam();
    const cw::Vec3 start{3.0f, 20.0f, -30.0f};
    const cw::Vec3 target{-2.0f, 0.0f, 40.0f};
    camera.SetPosition(start);
    runner.SetPosition(target);
    follow.target = &runner;
    follow.smoothSpeed = c.smoothSpeed;
    follow.offset = {0.0f, 8.0f, -12.0f};
    follow.target_y_offset = 2.5f;
    const cw::Vec3 wanted = target + follow.offset;
    const cw::Vec3 lookPoint = target + cw::Vec3{0.0f, 2.5f, 0.0f};

    // Two frames of different lengths: the fraction is per step, whatever the frame.
    int steps = 0;
    for (cw::Ticks frame : {kFrame, kFrame * 3}) {
        world.Frame(frame);
        steps += static_cast<int>(frame / cw::Time::kPhysicsStep);
        const float left = std::pow(1.0f - c.fraction, static_cast<float>(steps));
        ExpectNear(camera.Position(), wanted + (start - wanted) * left);

        const cw::Vec3 toLook = glm::normalize(lookPoint - camera.Position());
        ExpectNear(camera.Forward(), toLook);
        // World up: no roll, the camera's up leans upward.
        EXPECT_NEAR(camera.RightDir().y, 0.0f, 1e-5f);
        EXPECT_GT(camera.Up().y, 0.0f);
    }
    if (c.fraction >= 1.0f) {
        EXPECT_EQ(camera.Position(), wanted);
    }
    if (c.fraction <= 0.0f) {
        EXPECT_EQ(camera.Position(), start);
    }
}

INSTANTIATE_TEST_SUITE_P(SmoothSpeeds, CameraFollowTest,
                         testing::Values(FollowCase{0.125f, 0.125f}, FollowCase{0.5f, 0.5f},
                                         FollowCase{1.0f, 1.0f}, FollowCase{3.0f, 1.0f},
                                         FollowCase{0.0f, 0.0f}, FollowCase{-0.5f, 0.0f}));

// ---- the rig at the level end -----------------------------------------------------------

struct CameraRigTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& avatar = world.CreateNode("avatar");
    cw::Node& mainCamera = world.CreateNode("main camera");
    cw::CameraBrain& brain = mainCamera.AddComponent<cw::CameraBrain>();
    cw::Node& runNode = world.CreateNode("run camera");
    cw::VirtualCamera& runCamera = runNode.AddComponent<cw::VirtualCamera>();
    cw::Node& endNode = world.CreateNode("level-end camera");
    cw::VirtualCamera& endCamera = endNode.AddComponent<cw::VirtualCamera>();
    cw::Node& controllerNode = world.CreateNode("cameras");
    CameraController& controller = controllerNode.AddComponent<CameraController>();

    CameraRigTest() {
        avatar.SetPosition({0.0f, 0.0f, 100.0f});
        runCamera.priority = 10;
        runCamera.fieldOfView = 60.0f;
        runCamera.SetFollow(&avatar);
        runCamera.followOffset = {0.0f, 10.0f, -20.0f};
        endCamera.priority = 20;
        endCamera.fieldOfView = 40.0f;
        endCamera.SetFollow(&avatar);
        endCamera.SetLookAt(&avatar);
        endCamera.followOffset = {14.0f, 6.0f, 10.0f};
        endCamera.lookAtOffset = {0.0f, 2.0f, 0.0f};
        endNode.SetActive(false);
        brain.defaultBlend = {1.0f, cw::Ease::Linear};
        controller.virtualCamera = &runCamera;
        controller.virtualCamera2 = &endCamera;
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 30.0)); ++i) {
            world.Frame(kFrame);
        }
    }
};

TEST_F(CameraRigTest, TheLevelEndCameraTakesOverWithABlend) {
    world.Frame(kFrame);
    EXPECT_EQ(brain.LiveCamera(), &runCamera);
    EXPECT_FALSE(brain.IsBlending());
    const cw::Vec3 runView{0.0f, 10.0f, 80.0f};
    ExpectNear(brain.View().position, runView);
    ExpectNear(mainCamera.Position(), runView);

    EventManager::ChangeCameraTarget(avatar, avatar);
    EXPECT_TRUE(endNode.ActiveSelf());
    EXPECT_EQ(brain.LiveCamera(), &endCamera);
    EXPECT_TRUE(brain.IsBlending());

    const cw::Vec3 endView{14.0f, 6.0f, 110.0f};
    Run(0.5);
    ExpectNear(brain.View().position, runView + (endView - runView) * 0.5f);
    EXPECT_NEAR(brain.View().fieldOfView, 50.0f, 1e-4f);
    ExpectNear(mainCamera.Position(), brain.View().position);

    Run(0.5);
    EXPECT_FALSE(brain.IsBlending());
    const cw::CameraView view = brain.View();
    ExpectNear(view.position, endView);
    EXPECT_FLOAT_EQ(view.fieldOfView, 40.0f);
    // Looking at the point above the avatar.
    const cw::Vec3 toLook = glm::normalize(cw::Vec3{0.0f, 2.0f, 100.0f} - endView);
    ExpectNear(view.rotation * cw::kForward, toLook);

    // A second retarget in the level changes nothing more.
    EventManager::ChangeCameraTarget(avatar, avatar);
    EXPECT_EQ(brain.LiveCamera(), &endCamera);
    EXPECT_FALSE(brain.IsBlending());
}

TEST_F(CameraRigTest, EqualPrioritiesGoToTheCameraActivatedLast) {
    endCamera.priority = runCamera.priority;
    world.Frame(kFrame);
    EXPECT_EQ(brain.LiveCamera(), &runCamera);
    endNode.SetActive(true);
    EXPECT_EQ(brain.LiveCamera(), &endCamera);
    endNode.SetActive(false);
    EXPECT_EQ(brain.LiveCamera(), &runCamera);
}

TEST_F(CameraRigTest, TheControllerListensOnlyWhileActive) {
    controllerNode.SetActive(false);
    EXPECT_EQ(EventManager::onCameraTargetChanged.CountOf(&controller), 0u);
    EventManager::ChangeCameraTarget(avatar, avatar);
    EXPECT_FALSE(endNode.ActiveSelf());
    controllerNode.SetActive(true);
    EXPECT_EQ(EventManager::onCameraTargetChanged.CountOf(&controller), 1u);
}

} // namespace
