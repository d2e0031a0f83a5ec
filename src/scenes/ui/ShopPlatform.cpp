/*
 * Builds the shop's cube display as one node tree that starts inactive. Each rank gets a cube and
 * a separate number label, both placed from the same computed centre on a two-step plinth. The
 * bounds given to ShopDisplay come from the same constants as the geometry, so changing a size or
 * step here moves both together.
 */
#include "scenes/ui/ShopPlatform.h"

#include "defines/ObjHierarcy.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/TemplateParts.h"
#include "ui/ShopDisplay.h"

#include <algorithm>
#include <string>

namespace cubeway::scenes::ui {
namespace {

using cw::Vec3;

constexpr float kSide = 1.5f;
constexpr float kGap = 1.9f;
// The upper step holds the first six ranks, the lower one the other five, set forward
// and lower so that no cube hides another from a camera at the height of the display.
constexpr int kUpperCount = 6;
// More than kSide, so the upper cubes start 0.3 above the tops of the lower ones.
constexpr float kStepRise = 1.8f;
constexpr float kStepDepth = 1.7f;
constexpr float kPlinthWidth = 12.5f;
constexpr float kPlinthFront = -1.0f;
constexpr float kPlinthBack = kStepDepth + 1.0f;

// Where a rank's cube stands, its centre relative to the display's origin.
Vec3 CubeCentre(int rank) {
    const bool upper = rank < kUpperCount;
    const int column = upper ? rank : rank - kUpperCount;
    const int columns = upper ? kUpperCount : qv::tarn::globalDefines::kRankCount - kUpperCount;
    // Centres each row on x = 0: six columns run from -4.75 to 4.75, five from -3.8 to 3.8.
    const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * kGap;
    return {x, kSide * 0.5f + (upper ? kStepRise : 0.0f), upper ? kStepDepth : 0.0f};
}

// A value's label keeps within its cube's face: four digits are drawn smaller.
float LabelSize(std::size_t digits) {
    constexpr float kLargest = 0.5f;
    constexpr float kFaceWidthPerDigit = kSide * 0.77f;
    // The width limit is 1.155 divided by the digits: one or two digits hit the 0.5 cap, three
    // give 0.385 and four about 0.289.
    return std::min(kLargest, kFaceWidthPerDigit / static_cast<float>(digits));
}

} // namespace

ShopPlatform BuildShopPlatform(cw::Scene& scene) {
    ShopPlatform platform;
    cw::Node& root = scene.CreateNode("shopPlatform");
    root.SetPosition({0.0f, 1.2f, 9.0f});
    platform.node = &root;
    const float depth = kPlinthBack - kPlinthFront;
    parts::AddMesh(root, "Plinth", "shop_plinth", parts::palette::kNavy,
                   {0.0f, -0.25f, (kPlinthFront + kPlinthBack) * 0.5f},
                   {kPlinthWidth, 0.5f, depth});
    parts::AddMesh(root, "PlinthStep", "shop_plinth", parts::palette::kNavy,
                   {0.0f, kStepRise * 0.5f, kStepDepth}, {kPlinthWidth, kStepRise, 2.0f});
    // Both lists are indexed by rank and need at least kRankCount entries.
    const auto& meshes = templates::CubeAssets::Meshes();
    const auto& materials = *templates::CubeAssets::DefaultMaterials();
    for (int rank = 0; rank < qv::tarn::globalDefines::kRankCount; ++rank) {
        const Vec3 centre = CubeCentre(rank);
        cw::Node& cube = root.CreateChild("ShopCube" + std::to_string(rank));
        cube.SetLocalPosition(centre);
        cube.SetLocalScale(Vec3{kSide});
        const auto index = static_cast<std::size_t>(rank);
        cube.AddComponent<cw::MeshSlot>(meshes[index]);
        platform.cubes.push_back(&cube.AddComponent<cw::MeshRenderer>(materials[index]));
        // Rank 0 gives 2 and rank 10 gives 2048.
        const std::string value = std::to_string(2 << rank);
        // The label hangs on the root, so the cube's scale does not apply to it; it sits 0.02 in
        // front of the face to stay visible.
        parts::AddLabel(root, "ShopCubeLabel" + std::to_string(rank), value,
                        LabelSize(value.size()), parts::palette::kWhite,
                        centre - Vec3{0.0f, 0.0f, kSide * 0.5f + 0.02f});
    }
    auto& display = root.AddComponent<ShopDisplay>();
    const float top = kStepRise + kSide;
    // Centre and size: y spans -0.5, the plinth's underside, to 3.3, the top of the upper cubes.
    display.bounds = {{0.0f, (top - 0.5f) * 0.5f, (kPlinthFront + kPlinthBack) * 0.5f},
                      {kPlinthWidth, top + 0.5f, depth}};
    platform.display = &display;
    root.SetActive(false);
    return platform;
}

} // namespace cubeway::scenes::ui
