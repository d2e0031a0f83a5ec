/*
 * Fills an art registry by running each family's registration in a fixed order, either into the
 * caller's registry or into one shared read-only registry built on the first call.
 */
#include "scenes/art/GameArt.h"

namespace cubeway::scenes::art {

void RegisterGameArt(cw::ArtRegistry& art) {
    RegisterRunArt(art);
    RegisterGateArt(art);
    RegisterObstacleArt(art);
    RegisterLevelEndArt(art);
    RegisterShopArt(art);
    RegisterAvatarArt(art);
    RegisterParticleArt(art);
}

std::shared_ptr<const cw::ArtRegistry> GameArt() {
    static const std::shared_ptr<const cw::ArtRegistry> art = [] {
        auto made = std::make_shared<cw::ArtRegistry>();
        RegisterGameArt(*made);
        return made;
    }();
    return art;
}

} // namespace cubeway::scenes::art
