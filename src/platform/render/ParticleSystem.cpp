/*
 * Passes a new particle system's node and kind to the registry's check.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/render/ArtRegistry.h"

namespace cw {

void ParticleSystem::OnCreate() {
    CheckParticleRequest(GetNode(), kind_);
}

} // namespace cw
