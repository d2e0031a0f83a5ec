#pragma once

// The shop's 3D display: eleven cubes, ranks 2 to 2048 in order, on a low plinth in front
// of the avatar's start, shown only while the shop is open. The material manager paints
// them with the series loaded last.
#include <vector>

namespace cw {
class MeshRenderer;
class Node;
class Scene;
} // namespace cw

namespace scenes::ui {

struct ShopPlatform {
    cw::Node* node = nullptr;
    // Renderer i shows rank i.
    std::vector<cw::MeshRenderer*> cubes;
};

ShopPlatform BuildShopPlatform(cw::Scene& scene);

} // namespace scenes::ui
