#pragma once

// The shop's 3D display: eleven cubes, ranks 2 to 2048 in reading order on a stepped
// plinth (2 to 64 on the upper step, 128 to 2048 on the lower one), shown only while the
// shop is open. The material manager paints them with the series loaded last; a
// ShopDisplay keeps them in the part of the screen the shop leaves free (the shop's
// layout gives it that area).
#include <vector>

namespace cw {
class MeshRenderer;
class Node;
class Scene;
} // namespace cw
class ShopDisplay;

namespace cubeway::scenes::ui {

struct ShopPlatform {
    cw::Node* node = nullptr;
    ShopDisplay* display = nullptr;
    // Renderer i shows rank i.
    std::vector<cw::MeshRenderer*> cubes;
};

ShopPlatform BuildShopPlatform(cw::Scene& scene);

} // namespace cubeway::scenes::ui
