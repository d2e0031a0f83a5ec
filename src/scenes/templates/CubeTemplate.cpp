/*
 * Assembles a numbered cube: a body and four face labels under one node, tied together by a
 * StackObject that refers to them. Make's template adds the tag, layer and collider for a loose
 * cube, while AddNumberedCube can also be called alone on another node, as the icon does. Meshes
 * and default materials come from lists indexed by rank, built on first use and shared by all
 * cubes.
 */
#include "scenes/templates/CubeTemplate.h"

#include "defines/ObjHierarcy.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "scenes/art/ArtNames.h"
#include "stack/StackObject.h"

#include <array>
#include <memory>
#include <string>

using qv::tarn::globalDefines::kRankCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::SharedMaterialList;
using qv::tarn::globalDefines::StackObject;

namespace cubeway::scenes::templates {
namespace {

// Warm to cool and back to gold as the value grows (2 ... 2048).
constexpr std::array<cw::Vec4, kRankCount> kPalette{{
    {0.98f, 0.80f, 0.30f, 1.0f},
    {0.98f, 0.62f, 0.25f, 1.0f},
    {0.95f, 0.42f, 0.35f, 1.0f},
    {0.91f, 0.30f, 0.52f, 1.0f},
    {0.72f, 0.33f, 0.80f, 1.0f},
    {0.47f, 0.40f, 0.92f, 1.0f},
    {0.29f, 0.56f, 0.96f, 1.0f},
    {0.22f, 0.74f, 0.86f, 1.0f},
    {0.25f, 0.78f, 0.55f, 1.0f},
    {0.55f, 0.82f, 0.30f, 1.0f},
    {1.00f, 0.84f, 0.00f, 1.0f},
}};

// Where a face label sits (just outside the face) and which way it faces.
struct LabelPlacement {
    const char* name;
    cw::Vec3 position;
    cw::Vec3 eulerDegrees;
};

// Half a side in the root's units, because the labels are not children of the scaled body. The
// extra 0.01 keeps the text from sharing a depth with the face and flickering.
constexpr float kFace = CubeTemplate::kSide * 0.5f + 0.01f;

// A label is drawn facing along its node's forward axis (+z): each is turned to look out
// of its face.
constexpr std::array<LabelPlacement, 4> kLabels{{
    {"label_top", {0.0f, kFace, 0.0f}, {-90.0f, 0.0f, 180.0f}},
    {"label_front", {0.0f, 0.0f, -kFace}, {0.0f, 180.0f, 0.0f}},
    {"label_left", {-kFace, 0.0f, 0.0f}, {0.0f, -90.0f, 0.0f}},
    {"label_right", {kFace, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
}};

// Each label's turn as a rotation, worked out once: every level builds hundreds of cubes.
const std::array<cw::Quat, kLabels.size()>& LabelTurns() {
    static const std::array<cw::Quat, kLabels.size()> turns = [] {
        std::array<cw::Quat, kLabels.size()> built{};
        for (std::size_t i = 0; i < kLabels.size(); ++i) {
            // Entry i belongs to kLabels[i]; AddNumberedCube reads both arrays with the same
            // index.
            built[i] = cw::EulerDegrees(kLabels[i].eulerDegrees);
        }
        return built;
    }();
    return turns;
}

void BuildCube(cw::Node& root) {
    root.SetTag(CubeTemplate::kTag);
    root.SetLayer(CubeTemplate::kLooseCubeLayer);
    // The box is centred on the root, like the cube added next with a zero centre, so the two
    // coincide.
    root.AddComponent<cw::BoxCollider>(cw::Vec3{CubeTemplate::kSide});
    CubeTemplate::AddNumberedCube(root, cw::Vec3{0.0f});
}

} // namespace

const std::vector<cw::SharedMesh>& CubeAssets::Meshes() {
    static const std::vector<cw::SharedMesh> meshes = [] {
        std::vector<cw::SharedMesh> built;
        // Meshes are pushed in rank order, so a rank is also its index: rank 0 is the cube of 2
        // and rank 10 that of 2048. The names come from the same function that the art
        // registration uses.
        for (int rank = 0; rank < kRankCount; ++rank) {
            built.push_back(std::make_shared<const cw::Mesh>(scenes::art::CubeMeshName(rank)));
        }
        return built;
    }();
    return meshes;
}

const SharedMaterialList& CubeAssets::DefaultMaterials() {
    // Callers receive the same list, so a cube that needs another material for one rank must work
    // on a copy of the list, as the icon's cube does.
    static const SharedMaterialList materials = [] {
        auto built = std::make_shared<MaterialList>();
        for (int rank = 0; rank < kRankCount; ++rank) {
            auto material = std::make_shared<cw::Material>("cube_default_" + std::to_string(rank));
            material->SetColor(kPalette[static_cast<std::size_t>(rank)], cw::Material::kBaseColor);
            material->SetGloss(rank == kRankCount - 1 ? 0.8f : 0.35f);
            built->push_back(std::move(material));
        }
        return built;
    }();
    return materials;
}

StackObject& CubeTemplate::AddNumberedCube(cw::Node& root, const cw::Vec3& centre) {
    auto& cube = root.AddComponent<StackObject>();

    // Counts the children already present plus the body and four labels, 5 on a bare root, so the
    // child storage need not grow step by step.
    root.ReserveChildren(root.ChildCount() + 1 + kLabels.size());
    cw::Node& body = root.CreateChild("body");
    body.SetLocalPosition(centre);
    // Only the body is scaled, taking the unit mesh to the cube's side. The labels are its
    // siblings, so their text size and offsets are not multiplied by it.
    body.SetLocalScale(cw::Vec3{CubeTemplate::kSide});
    cube.cubeMesh = &body.AddComponent<cw::MeshSlot>();
    // Starts with rank 0's material; front() is valid because the list holds one entry per rank.
    body.AddComponent<cw::MeshRenderer>(CubeAssets::DefaultMaterials()->front());

    cube.cubeText.reserve(kLabels.size());
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const LabelPlacement& placement = kLabels[i];
        cw::Node& label = root.CreateChild(placement.name);
        // Label offsets are relative to the cube's centre, so a cube placed off the root's origin
        // keeps its labels on its faces.
        label.SetLocalPosition(centre + placement.position);
        label.SetLocalRotation(LabelTurns()[i]);
        auto& text =
            label.AddComponent<cw::TextLabel>("", CubeTemplate::kLabelSize, cw::Vec4{1.0f});
        text.SetFitWidth(CubeTemplate::kLabelFitWidth);
        cube.cubeText.emplace_back(&text);
    }

    cube.meshList = CubeAssets::Meshes();
    cube.SetMaterialList(CubeAssets::DefaultMaterials());
    return cube;
}

cw::Template CubeTemplate::Make() {
    return cw::Template(kName, BuildCube);
}

} // namespace cubeway::scenes::templates
