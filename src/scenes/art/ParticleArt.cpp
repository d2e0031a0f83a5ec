// The particle looks: the level end's confetti and glow, the sparks of a struck spike, and
// the run feedback's bursts and flashes.
// A new effect is one more look registered here under the kind its template names.
#include "scenes/art/GameArt.h"

namespace cubeway::scenes::art {
namespace {

using cw::gl::ParticleKind;

ParticleKind Confetti() {
    ParticleKind k;
    k.burst = 90;
    k.upSpeed = {6.0f, 11.0f};
    k.sideSpeed = 3.5f;
    k.spawnRadius = 0.5f;
    k.gravity = -9.0f;
    // Paper scraps: the air brakes them hard, so they flutter down slowly.
    k.drag = 1.4f;
    k.life = {2.2f, 3.0f};
    k.size = {0.14f, 0.22f};
    k.maxSpin = 9.0f;
    k.tumbling = true;
    k.palette = {{0.96f, 0.26f, 0.33f, 1.0f}, {1.0f, 0.80f, 0.18f, 1.0f},
                 {0.24f, 0.80f, 0.42f, 1.0f}, {0.22f, 0.52f, 0.98f, 1.0f},
                 {0.95f, 0.42f, 0.80f, 1.0f}, {1.0f, 0.55f, 0.15f, 1.0f}};
    return k;
}

ParticleKind Sparks() {
    ParticleKind k;
    k.rate = 70.0f;
    k.upSpeed = {2.0f, 5.0f};
    k.sideSpeed = 2.5f;
    k.spawnRadius = 0.15f;
    k.gravity = -14.0f;
    k.drag = 0.5f;
    k.life = {0.3f, 0.6f};
    k.size = {0.06f, 0.12f};
    k.palette = {
        {1.0f, 0.85f, 0.30f, 1.0f}, {1.0f, 0.60f, 0.15f, 1.0f}, {1.0f, 0.96f, 0.70f, 1.0f}};
    return k;
}

ParticleKind Glow() {
    ParticleKind k;
    k.rate = 14.0f;
    k.upSpeed = {0.5f, 1.2f};
    k.sideSpeed = 0.5f;
    k.spawnRadius = 1.2f;
    // Motes drift upward.
    k.gravity = 0.4f;
    k.drag = 0.3f;
    k.life = {1.6f, 2.4f};
    k.size = {0.3f, 0.55f};
    k.palette = {{1.0f, 0.92f, 0.60f, 0.55f}, {0.75f, 1.0f, 0.88f, 0.5f}};
    return k;
}

// A white puff thrown at once, meant to be tinted (a merge's burst in the new cube's colour).
ParticleKind Burst() {
    ParticleKind k;
    k.burst = 28;
    k.upSpeed = {2.5f, 6.0f};
    k.sideSpeed = 4.0f;
    k.spawnRadius = 0.4f;
    k.gravity = -12.0f;
    // No air drag: a burst carried along by a moving stack keeps up with it.
    k.drag = 0.0f;
    k.life = {0.35f, 0.6f};
    k.size = {0.12f, 0.24f};
    k.palette = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.85f, 0.85f, 0.85f, 1.0f}};
    return k;
}

// One big soft dot that flares and fades (the red flash on a lost cube).
ParticleKind Flash() {
    ParticleKind k;
    k.burst = 1;
    k.upSpeed = {0.0f, 0.0f};
    k.sideSpeed = 0.0f;
    k.spawnRadius = 0.0f;
    k.gravity = 0.0f;
    k.life = {0.3f, 0.3f};
    k.size = {1.6f, 1.6f};
    k.palette = {{1.0f, 1.0f, 1.0f, 0.8f}};
    return k;
}

} // namespace

void RegisterParticleArt(cw::ArtRegistry& art) {
    art.particles.Register("confetti", Confetti());
    art.particles.Register("sparks", Sparks());
    art.particles.Register("glow", Glow());
    art.particles.Register("burst", Burst());
    art.particles.Register("flash", Flash());
    // A kind nobody registered is reported when its system is made; drawn, it sparks.
    art.particles.SetFallback("sparks");
}

} // namespace cubeway::scenes::art
