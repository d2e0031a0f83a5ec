// The shop's plinth under the display cubes.
#include "scenes/art/GameArt.h"

namespace cubeway::scenes::art {
namespace {

void ShopPlinth(cw::gl::MeshGeometry& g) {
    g.AddRoundedBox({0.0f, 0.1f, 0.0f}, {1.0f, 0.8f, 1.0f}, 0.1f, 3);
    g.AddBox({0.0f, -0.4f, 0.0f}, {0.96f, 0.2f, 0.96f}, {0.0f, 0.7f});
}

} // namespace

void RegisterShopArt(cw::ArtRegistry& art) {
    art.meshes.Register("shop_plinth", ShopPlinth, cw::gl::MeshRole::Ground);
}

} // namespace cubeway::scenes::art
