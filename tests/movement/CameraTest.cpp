// The cameras: the smooth-follow step, the rig's switch to the level-end camera with its
// blend, driven through the event the game manager raises, and the game's own rig in
// played levels: what the run camera and the level-end camera show.
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "level/LevelGenerator.h"
#include "levelend/Player.h"
#include "movement/AdaptiveMover.h"
#include "movement/CameraController.h"
#include "movement/CameraFollow.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "scenes/GameScenes.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/DisplayCubeTemplate.h"
#include "scenes/templates/LevelEndTemplate.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace templates = cubeway::scenes::templates;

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

// ---- the game's rig in played levels ------------------------------------------------------

// A world-axis box.
struct Box {
    cw::Vec3 min{0.0f};
    cw::Vec3 max{0.0f};
};

// The box a mesh node draws in: its unit mesh, placed by the node (the level end's pieces
// are not turned).
Box MeshBox(const cw::Node& node) {
    const cw::Vec3 a = node.TransformPoint(cw::Vec3{-0.5f});
    const cw::Vec3 b = node.TransformPoint(cw::Vec3{0.5f});
    return {glm::min(a, b), glm::max(a, b)};
}

Box Grown(Box box, float margin) {
    box.min -= cw::Vec3{margin};
    box.max += cw::Vec3{margin};
    return box;
}

bool Inside(const cw::Vec3& p, const Box& box) {
    return glm::all(glm::greaterThan(p, box.min)) && glm::all(glm::lessThan(p, box.max));
}

// True when the segment from a to b passes through the box (slab test).
bool Crosses(const cw::Vec3& a, const cw::Vec3& b, const Box& box) {
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        if (std::abs(d) < 1e-7f) {
            if (a[axis] <= box.min[axis] || a[axis] >= box.max[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (box.min[axis] - a[axis]) / d;
        float t1 = (box.max[axis] - a[axis]) / d;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter >= leave) {
            return false;
        }
    }
    return true;
}

// Where a point lands on a portrait screen (9:16) seen through the view: -1 to 1 across
// and up for what is in the picture; empty behind the camera.
std::optional<cw::Vec2> OnScreen(const cw::CameraView& view, const cw::Vec3& point) {
    constexpr float kAspect = 9.0f / 16.0f;
    const cw::Vec3 local = glm::inverse(view.rotation) * (point - view.position);
    if (local.z <= 0.0f) {
        return std::nullopt;
    }
    const float h = std::tan(glm::radians(view.fieldOfView) * 0.5f) * local.z;
    return cw::Vec2{local.x / (h * kAspect), local.y / h};
}

bool InPicture(const cw::CameraView& view, const cw::Vec3& point, float within = 0.95f) {
    const auto at = OnScreen(view, point);
    return at && std::abs(at->x) < within && std::abs(at->y) < within;
}

std::string Describe(const cw::Vec3& v) {
    std::ostringstream out;
    out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return out.str();
}

// Plays the first level of the real game headless with the computer player, calling
// `look` after every frame until the level has been claimed.
struct PlayedLevel {
    std::int32_t completedWith = 0;
    int framesAfterCompletion = -1;

    void OnCompleted(std::int32_t k) {
        completedWith = k;
        framesAfterCompletion = 0;
    }

    void Play(std::optional<std::int32_t> endDegree, const std::function<void(cw::World&)>& look) {
        cwtest::TempDir dir;
        cw::AppOptions options;
        options.headless = true;
        options.fast = true;
        options.autoplay = true;
        options.levels = 1;
        options.dataDir = dir.Path();
        options.seed = 5;
        options.endDegree = endDegree;
        cw::Application app(options);
        ASSERT_FALSE(app.Initialize(cubeway::scenes::CubewayGame()).has_value());
        EventManager::onLevelCompleted.Subscribe(this, &PlayedLevel::OnCompleted);
        // A bound far above a level's ~1,500 frames.
        for (int frame = 0; frame < 6000 && !app.QuitRequested(); ++frame) {
            app.StepFrame();
            if (framesAfterCompletion >= 0) {
                ++framesAfterCompletion;
            }
            look(app.GetWorld());
        }
        EventManager::onLevelCompleted.Unsubscribe(this, &PlayedLevel::OnCompleted);
    }
};

// The rig and the pieces of the current level the cameras are judged against.
struct RigInView {
    cw::CameraBrain* brain = nullptr;
    cw::VirtualCamera* runCamera = nullptr;
    cw::VirtualCamera* endCamera = nullptr;
    cw::Node* avatar = nullptr;
    cw::Node* levelEnd = nullptr;

    static RigInView Find(cw::World& world) {
        RigInView rig;
        cw::Scene* scene = world.ActiveScene();
        cw::Node* root = scene ? scene->FindRoot(cubeway::scenes::kCameraRigName) : nullptr;
        if (!root) {
            return rig;
        }
        auto child = [root](const char* name) -> cw::Node* { return root->FindChild(name); };
        rig.brain = child(cubeway::scenes::kMainCameraName)->GetComponent<cw::CameraBrain>();
        rig.runCamera = child(cubeway::scenes::kRunCameraName)->GetComponent<cw::VirtualCamera>();
        rig.endCamera =
            child(cubeway::scenes::kLevelEndCameraName)->GetComponent<cw::VirtualCamera>();
        if (const GameManager* manager = GameManager::instance.Get()) {
            if (Player* player = manager->player.Get()) {
                rig.avatar = &player->GetNode();
            }
            if (LevelGenerator* generator = manager->levelGenerator.Get()) {
                rig.levelEnd = generator->levelEndPrefab.instance.Get();
            }
        }
        return rig;
    }
    bool Complete() const { return brain && runCamera && endCamera && avatar && levelEnd; }

    // The boxes of the level end's pieces that are drawn now (the calculator's gantry, the
    // risen steps and the markers); `under` narrows them to one child of the level end.
    std::vector<Box> Drawn(const char* under = nullptr) const {
        std::vector<Box> boxes;
        cw::Node* from = under ? levelEnd->FindChild(under) : levelEnd;
        std::function<void(cw::Node&)> walk = [&](cw::Node& node) {
            const auto* renderer = node.GetComponent<cw::MeshRenderer>();
            if (renderer && renderer->Enabled() && node.ActiveInHierarchy()) {
                boxes.push_back(MeshBox(node));
            }
            for (std::size_t i = 0; i < node.ChildCount(); ++i) {
                walk(*node.Child(i));
            }
        };
        walk(*from);
        return boxes;
    }
};

// The avatar's figure, as points from the feet to the head.
std::vector<cw::Vec3> Figure(const cw::Node& avatar) {
    const cw::Vec3 p = avatar.Position();
    return {p + cw::Vec3{0.0f, 0.3f, 0.0f}, p + cw::Vec3{0.0f, 1.8f, 0.0f},
            p + cw::Vec3{0.0f, 3.4f, 0.0f}};
}

// During the run, whenever the stack holds a cube, the top of slot 0 (next to the avatar,
// the biggest cube after a sort) shows above the runner's head, the front of the stack is
// in the picture and the runner stands well inside its lower part.
TEST(GameCameraRig, TheRunCameraShowsTheCubeNextToTheRunnerAboveItsHead) {
    int looked = 0;
    std::vector<std::string> faults;
    PlayedLevel level;
    level.Play(std::nullopt, [&](cw::World& world) {
        const RigInView rig = RigInView::Find(world);
        const GameManager* manager = GameManager::instance.Get();
        const StackManager* stack = manager ? manager->stackManager.Get() : nullptr;
        cw::Scene* scene = world.ActiveScene();
        cw::Node* moverNode = scene ? scene->FindRoot("AdaptiveMover") : nullptr;
        const AdaptiveMover* mover = moverNode ? moverNode->GetComponent<AdaptiveMover>() : nullptr;
        if (!rig.Complete() || !stack || !mover ||
            mover->GetMoveState() != AdaptiveMover::MoveState::Platform ||
            stack->GetInstantStackCount() == 0 || rig.brain->LiveCamera() != rig.runCamera ||
            rig.brain->IsBlending()) {
            return;
        }
        ++looked;
        const cw::CameraView view = rig.brain->View();
        const auto* body = rig.avatar->GetComponent<cw::BoxCollider>();
        ASSERT_NE(body, nullptr);
        // The drawn figure reaches a little beyond its collider.
        const cw::Vec3 centre = rig.avatar->Position() + body->Centre();
        const Box figure =
            Grown({centre - body->Size() * 0.5f, centre + body->Size() * 0.5f}, 0.2f);
        const cw::Vec3 drop{
            0.0f, templates::DisplayCubeTemplate::kBodyDrop - templates::CubeTemplate::kSide * 0.5f,
            0.0f};
        const cw::Vec3 top = mover->Slot(0)->GetNode().Position() - drop;
        const int count = std::min(stack->GetInstantStackCount(), AdaptiveMover::kSlotCount);
        const cw::Vec3 front = mover->Slot(count - 1)->GetNode().Position() - drop;
        // The whole runner stands in the lower half of the picture, its feet a tenth of the
        // screen clear of the bottom edge, leaving the upper half to the road ahead.
        const std::vector<cw::Vec3> runner = Figure(*rig.avatar);
        const auto head = OnScreen(view, runner.back());
        const bool runnerInside = head && head->y < 0.0f &&
                                  std::all_of(runner.begin(), runner.end(), [&](const cw::Vec3& p) {
                                      return InPicture(view, p, 0.8f);
                                  });
        if (Crosses(view.position, top, figure) || !InPicture(view, top) ||
            !InPicture(view, front) || !runnerInside) {
            faults.push_back("frame " + std::to_string(world.GetTime().FrameCount()) +
                             ": slot 0's top " + Describe(top) + ", front " + Describe(front) +
                             ", runner at " + Describe(rig.avatar->Position()) + ", camera " +
                             Describe(view.position));
        }
    });
    EXPECT_GT(looked, 300) << "too few frames of the run with a stack";
    EXPECT_TRUE(faults.empty()) << faults.size() << " frames, the first: " << faults.front();
}

class LevelEndView : public testing::TestWithParam<std::int32_t> {};

// Every degree, from the weakest to the best: from the moment the level-end camera takes
// over until the completed screen, the camera never enters the calculator and keeps the
// runner in the picture; at the top the live camera is the level-end camera on the
// avatar, and it sees the whole runner, unhidden, dancing on the degree's top step.
TEST_P(LevelEndView, TheRunnerStaysInViewAndEndsDancingOnTheLadderUnhidden) {
    const std::int32_t k = GetParam();
    int looked = 0;
    bool judgedTheEnd = false;
    std::vector<std::string> faults;
    PlayedLevel level;
    level.Play(k, [&](cw::World& world) {
        const RigInView rig = RigInView::Find(world);
        if (!rig.Complete() || !rig.endCamera->GetNode().ActiveSelf() || judgedTheEnd) {
            return;
        }
        ++looked;
        const cw::CameraView view = rig.brain->View();
        const std::string at = "frame " + std::to_string(world.GetTime().FrameCount()) +
                               ", camera " + Describe(view.position) + ": ";
        for (const Box& piece : rig.Drawn("calculator")) {
            if (Inside(view.position, Grown(piece, 1.0f))) {
                faults.push_back(at + "inside the calculator");
            }
        }
        if (!InPicture(view, rig.avatar->Position() + cw::Vec3{0.0f, 1.8f, 0.0f})) {
            faults.push_back(at + "the runner is out of the picture");
        }
        // Just before the completed screen comes (1.5 s after the climb).
        if (level.framesAfterCompletion != 40) {
            return;
        }
        judgedTheEnd = true;
        EXPECT_EQ(level.completedWith, k);
        EXPECT_EQ(rig.brain->LiveCamera(), rig.endCamera);
        EXPECT_FALSE(rig.brain->IsBlending());
        EXPECT_EQ(rig.endCamera->Follow(), rig.avatar);
        EXPECT_EQ(rig.endCamera->LookAt(), rig.avatar);
        const auto* animator = rig.avatar->GetComponent<cw::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->GetBool("Dance"));
        // On the degree's top step.
        cw::Node* ladder = rig.levelEnd->FindChild("ladder");
        ASSERT_NE(ladder, nullptr);
        cw::Node* step = ladder->FindChild("step_" + std::to_string(5 * k + 3));
        ASSERT_NE(step, nullptr);
        EXPECT_TRUE(step->GetComponent<cw::MeshRenderer>()->Enabled());
        const float stepTop = step->Position().y + templates::LevelEndTemplate::kStepHeight * 0.5f;
        EXPECT_NEAR(rig.avatar->Position().y, stepTop, 0.05f);
        EXPECT_LT(std::abs(rig.avatar->Position().z - step->Position().z),
                  templates::LevelEndTemplate::kStepRun);
        // The whole figure in the picture, and nothing of the level end in front of it.
        const std::vector<Box> drawn = rig.Drawn();
        for (const cw::Vec3& point : Figure(*rig.avatar)) {
            EXPECT_TRUE(InPicture(view, point, 0.9f)) << Describe(point);
            for (const Box& piece : drawn) {
                EXPECT_FALSE(Crosses(view.position, point, piece))
                    << Describe(point) << " hidden by the piece at " << Describe(piece.min)
                    << " to " << Describe(piece.max);
            }
        }
    });
    EXPECT_TRUE(judgedTheEnd) << "the level did not reach the completed screen";
    EXPECT_GT(looked, 100);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

INSTANTIATE_TEST_SUITE_P(Degrees, LevelEndView, testing::Range(1, 12),
                         [](const testing::TestParamInfo<std::int32_t>& param) {
                             return "k" + std::to_string(param.param);
                         });

} // namespace
