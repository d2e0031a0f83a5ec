#include "scenes/icon/IconScene.h"

#include "defines/MaterialSeries.h"
#include "defines/ObjHierarcy.h"
#include "movement/PlayerAnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/WeakRef.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Resources.h"
#include "platform/tween/TweenManager.h"
#include "scenes/art/ArtNames.h"
#include "scenes/templates/AvatarTemplate.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/LevelTemplates.h"
#include "scenes/templates/TemplateParts.h"
#include "stack/StackObject.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>

namespace cubeway::scenes {
namespace {

using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::MaterialTypes;
using qv::tarn::globalDefines::ObjHierarcy;

// The cube is drawn larger than in play so that its number fills a good part of the
// picture; the runner stands behind it with its hands on it.
constexpr float kCubeScale = 1.7f;
constexpr float kCubeSide = templates::CubeTemplate::kSide * kCubeScale;
constexpr cw::Vec3 kCubeCentre{0.0f, kCubeSide * 0.5f, 0.0f};
constexpr cw::Vec3 kRunnerFeet{0.0f, 0.0f, -kCubeSide * 0.5f - 0.9f};
// The camera stands off to the cube's right side, level with it and a little above: the
// cube's right face (with its number) fills the picture's right half and the runner shows
// at its left, leaning into the push.
constexpr cw::Vec3 kCameraAt{9.5f, 5.0f, -0.4f};
constexpr cw::Vec3 kLookAt{0.0f, 1.2f, -0.8f};
constexpr float kFieldOfView = 31.0f;

void AddCamera(cw::Scene& scene) {
    cw::Node& target = scene.CreateNode("IconLookAt");
    target.SetPosition(kLookAt);
    cw::Node& rig = scene.CreateNode("IconCamera");
    rig.SetPosition(kCameraAt);
    rig.AddComponent<cw::CameraBrain>();
    auto& view = rig.CreateChild("IconView").AddComponent<cw::VirtualCamera>();
    view.fieldOfView = kFieldOfView;
    view.SetLookAt(&target);
}

void AddGround(cw::Scene& scene) {
    cw::Node& ground = scene.CreateNode("IconGround");
    const float thickness = templates::PlatformTemplate::kThickness;
    parts::AddMesh(ground, "surface", "platform", parts::palette::kSlate,
                   {0.0f, -thickness * 0.5f, 0.0f},
                   {templates::PlatformTemplate::kWidth, thickness, 40.0f});
}

// The 2048 cube in the default series (the one every player starts with); without its
// file, in the cube's built-in palette.
void AddCube(cw::Scene& scene) {
    cw::Node& root = scene.CreateNode("IconCube");
    root.SetPosition(kCubeCentre);
    root.SetLocalScale(cw::Vec3{kCubeScale});
    auto& cube = templates::CubeTemplate::AddNumberedCube(root, cw::Vec3{0.0f});

    constexpr auto kCategory = MaterialTypes::Default;
    constexpr std::int32_t kSeries = 0;
    constexpr auto kRank = ObjHierarcy::OBJ_10;
    const std::string path = fmt::format(
        "Cubes/{}/{}/New Material {}", MaterialTypesName(kCategory), SeriesName(kCategory, kSeries),
        SeriesStartNumber(kCategory, kSeries) + qv::tarn::globalDefines::RankIndex(kRank));
    auto materials = std::make_shared<MaterialList>(*templates::CubeAssets::DefaultMaterials());
    if (const cw::Resources* resources = root.GetWorld().GetServices().resources) {
        if (auto material = cw::LoadMaterial(*resources, path)) {
            (*materials)[static_cast<std::size_t>(qv::tarn::globalDefines::RankIndex(kRank))] =
                std::move(*material.value);
        } else {
            cw::GetLogger("scene").Warning("icon: the cube keeps its palette colour: {}",
                                           material.error);
        }
    }
    cube.SetMaterialList(materials);
    cube.ObjectHierarcy(kRank);
}

void AddRunner(cw::Scene& scene) {
    cw::Node& runner = scene.CreateNode("IconRunner");
    runner.SetPosition(kRunnerFeet);
    using templates::AvatarTemplate;
    auto& animator = runner.AddComponent<cw::Animator>();
    const std::string push(AnimationStateName(E_PLAYER_ANIM_STATE::Push));
    animator.AddState(push, AvatarTemplate::kPushClip, true);
    animator.SetBool(push, true);
    cw::Node& body = runner.CreateChild("body");
    body.SetLocalPosition({0.0f, AvatarTemplate::kHeight * 0.5f, 0.0f});
    body.AddComponent<cw::MeshSlot>(parts::NamedMesh(std::string(art::kAvatarMesh)));
    body.AddComponent<cw::MeshRenderer>(AvatarTemplate::BodyMaterial());
}

// Quits the application once the scene has settled; the windowed loop then writes the
// frame to --out. The call belongs to the tween manager, like every timed call of a scene.
class IconTimer final : public cw::Component {
public:
    void OnStart() override {
        GetWorld().Tweens().DelayedCall(
            kIconSettleSeconds,
            [self = cw::WeakRef<IconTimer>(this)] {
                IconTimer* timer = self.Get();
                cw::Application* app =
                    timer != nullptr ? timer->GetWorld().GetServices().application : nullptr;
                if (app != nullptr) {
                    app->RequestQuit(0);
                }
            },
            true);
    }
};

} // namespace

void BuildIconScene(cw::Scene& scene) {
    AddCamera(scene);
    AddGround(scene);
    AddCube(scene);
    AddRunner(scene);
    scene.CreateNode("IconTimer").AddComponent<IconTimer>();
}

void RegisterIconScene(cw::Application& app, int buildIndex) {
    cw::World& world = app.GetWorld();
    // The game's own scenes are not registered: the icon's is the only one.
    world.RegisterScene({buildIndex, kIconSceneName, BuildIconScene});
}

} // namespace cubeway::scenes
