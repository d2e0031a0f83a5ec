#include "scenes/ui/ShopPlatform.h"

#include "defines/ObjHierarcy.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/TemplateParts.h"

#include <string>

namespace scenes::ui {
namespace {

// Two rows in front of the run camera: six cubes behind, five in front.
constexpr float kSide = 1.5f;
constexpr float kGap = 1.9f;

} // namespace

ShopPlatform BuildShopPlatform(cw::Scene& scene) {
    ShopPlatform platform;
    cw::Node& root = scene.CreateNode("shopPlatform");
    root.SetPosition({0.0f, 1.2f, 9.0f});
    platform.node = &root;
    cw::parts::AddMesh(root, "Plinth", "shop_plinth", cw::parts::palette::kNavy,
                       {0.0f, -0.25f, 1.0f}, {12.5f, 0.5f, 5.0f});
    const auto& meshes = CubeAssets::Meshes();
    const auto& materials = *CubeAssets::DefaultMaterials();
    for (int rank = 0; rank < qv::tarn::globalDefines::kRankCount; ++rank) {
        const bool back = rank < 6;
        const int column = back ? rank : rank - 6;
        const int columns = back ? 6 : 5;
        const float x =
            (static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * kGap;
        cw::Node& cube = root.CreateChild("ShopCube" + std::to_string(rank));
        cube.SetLocalPosition({x, kSide * 0.5f, back ? 2.2f : 0.0f});
        cube.SetLocalScale(cw::Vec3{kSide});
        const auto index = static_cast<std::size_t>(rank);
        cube.AddComponent<cw::MeshSlot>(meshes[index]);
        platform.cubes.push_back(&cube.AddComponent<cw::MeshRenderer>(materials[index]));
        cw::parts::AddLabel(root, "ShopCubeLabel" + std::to_string(rank), std::to_string(2 << rank),
                            0.5f, cw::parts::palette::kWhite,
                            {x, kSide * 0.5f, (back ? 2.2f : 0.0f) - kSide * 0.5f - 0.02f});
    }
    root.SetActive(false);
    return platform;
}

} // namespace scenes::ui
