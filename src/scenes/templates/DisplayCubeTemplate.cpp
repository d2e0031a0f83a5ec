#include "scenes/templates/DisplayCubeTemplate.h"

#include "movement/AdaptiveMover.h"
#include "movement/Shake.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/Tags.h"
#include "stack/StackObject.h"
#include "stack/StackPieceCollision.h"

#include <array>

using qv::tarn::globalDefines::StackObject;

namespace {

constexpr float kRestMismatch =
    AdaptiveMover::kFollowHeight - DisplayCubeTemplate::kBodyDrop - CubeTemplate::kRestHeight;
static_assert(kRestMismatch < 1e-5f && kRestMismatch > -1e-5f,
              "a display cube must rest on the surface while the avatar stands on it");

// Where a face label sits (just outside the face, relative to the cube's centre) and which
// way it faces: the same faces as a loose cube's.
struct LabelPlacement {
    const char* name;
    cw::Vec3 position;
    cw::Vec3 eulerDegrees;
};

constexpr float kFace = CubeTemplate::kSide * 0.5f + 0.01f;

constexpr std::array<LabelPlacement, 4> kLabels{{
    {"label_top", {0.0f, kFace, 0.0f}, {-90.0f, 0.0f, 0.0f}},
    {"label_front", {0.0f, 0.0f, -kFace}, {0.0f, 180.0f, 0.0f}},
    {"label_left", {-kFace, 0.0f, 0.0f}, {0.0f, -90.0f, 0.0f}},
    {"label_right", {kFace, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
}};

void BuildDisplayCube(cw::Node& root) {
    const cw::Vec3 centre{0.0f, -DisplayCubeTemplate::kBodyDrop, 0.0f};
    root.SetTag(cw::tags::kUntagged);
    root.SetLayer(cw::layers::kPicked);
    root.AddComponent<cw::BoxCollider>(cw::Vec3{CubeTemplate::kSide}, centre);

    auto& cube = root.AddComponent<StackObject>();

    cw::Node& body = root.CreateChild("body");
    body.SetLocalPosition(centre);
    body.SetLocalScale(cw::Vec3{CubeTemplate::kSide});
    cube.cubeMesh = &body.AddComponent<cw::MeshSlot>();
    body.AddComponent<cw::MeshRenderer>(CubeAssets::DefaultMaterials()->front());

    for (const LabelPlacement& placement : kLabels) {
        cw::Node& label = root.CreateChild(placement.name);
        label.SetLocalPosition(centre + placement.position);
        label.SetLocalEulerAngles(placement.eulerDegrees);
        cube.cubeText.emplace_back(
            &label.AddComponent<cw::TextLabel>("", CubeTemplate::kLabelSize, cw::Vec4{1.0f}));
    }

    cube.meshList = CubeAssets::Meshes();
    cube.SetMaterialList(CubeAssets::DefaultMaterials());

    root.AddComponent<Shake>();
    root.AddComponent<StackPieceCollision>();
}

} // namespace

cw::Template DisplayCubeTemplate::Make() {
    return cw::Template(kName, BuildDisplayCube);
}
