#pragma once

// The game's art: every mesh, the avatar's poses and figure and every particle look,
// registered into the engine's registry at start-up (GameDefinition::registerArt). One
// file per family registers its part.
#include "platform/render/ArtRegistry.h"

#include <memory>

namespace cubeway::scenes::art {

// Registers every family below.
void RegisterGameArt(cw::ArtRegistry& art);
// The game's art, registered once (for tests and tools that draw without the application).
std::shared_ptr<const cw::ArtRegistry> GameArt();

// ---- the families ---------------------------------------------------------------------
// The platform, its edges and the numbered cubes.
void RegisterRunArt(cw::ArtRegistry& art);
// Sort and deposit gates.
void RegisterGateArt(cw::ArtRegistry& art);
// Spike and hammer.
void RegisterObstacleArt(cw::ArtRegistry& art);
// Finish line, level-end floor, calculator and ladder.
void RegisterLevelEndArt(cw::ArtRegistry& art);
// The shop's plinth.
void RegisterShopArt(cw::ArtRegistry& art);
// The runner: its meshes, the figure the rig poses and a pose per animation state.
void RegisterAvatarArt(cw::ArtRegistry& art);
// Confetti, sparks and glow.
void RegisterParticleArt(cw::ArtRegistry& art);

} // namespace cubeway::scenes::art
