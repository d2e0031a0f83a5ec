/*
 * Simulates the particles of each system in a ParticleEffect and turns the live ones into a single
 * instance buffer. Update walks systems_, creates a Tracked effect when it first meets a system
 * and drops it once the system has left the list. Draw only reads those effects, working out fade
 * and squash into instances_ before Submit sends them. Initialize has to succeed before Draw or
 * WarmUp, because Submit uses its program and buffers. Refresh, called before Update, spares it
 * the search through the world's nodes.
 */
#include "platform/render/gl/ParticleRenderer.h"

#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/render/gl/SceneLook.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace cw::gl {
namespace {

constexpr float kTwoPi = 6.2831853f;
// Longest step a frame may advance the particles: after a stall they resume instead of
// jumping to where a long step would throw them.
constexpr float kMaxStep = 0.25f;
// Share of its life over which a particle fades out at the end.
constexpr float kFadeShare = 0.25f;

} // namespace

std::uint32_t ParticleSeed(std::string_view nodeName, std::string_view kind, const Vec3& place) {
    // FNV-1a: the same names give the same seed on every platform.
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](std::string_view text) {
        for (const char c : text) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
    };
    mix(nodeName);
    // The separator keeps pairs apart that would otherwise join into the same text, such as "ab"
    // with "c" and "a" with "bc".
    mix("/");
    mix(kind);
    for (int axis = 0; axis < 3; ++axis) {
        // Rounding makes places that differ by less than a centimetre usually hash alike: 1.234
        // becomes 123. The bytes are then taken lowest first by shifting, so the result does not
        // depend on the machine's byte order.
        const auto centimetres = static_cast<std::int32_t>(std::lround(place[axis] * 100.0f));
        for (int byte = 0; byte < 4; ++byte) {
            hash ^=
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(centimetres) >> (8 * byte));
            hash *= 16777619u;
        }
    }
    return hash;
}

ParticleEffect::ParticleEffect(const ParticleKind& kind, std::uint32_t seed)
    : kind_(&kind), random_(seed) {}

// Dropping 8 of the 32 bits leaves 0 to 16777215, which a float holds exactly, so unit stays below
// 1. A value of 8388608 gives 0.5, and Uniform(1, 3) then returns 2.
float ParticleEffect::Uniform(float lo, float hi) {
    // 24 random bits: the engine's output is fixed by the standard, the library's
    // distributions are not.
    const float unit = static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * unit;
}

// Each Uniform call takes one number from random_, so adding, removing or moving a call changes
// the pattern that a given seed produces.
void ParticleEffect::Spawn(const Vec3& origin) {
    const ParticleKind& k = *kind_;
    Particle p;
    const float placeAngle = Uniform(0.0f, kTwoPi);
    // The square root spreads births evenly over the disc: a draw of 0.25 lands at half the
    // radius, and the inner half holds a quarter of the area.
    const float placeRadius = k.spawnRadius * std::sqrt(Uniform(0.0f, 1.0f));
    p.position =
        origin + Vec3{std::cos(placeAngle) * placeRadius, 0.0f, std::sin(placeAngle) * placeRadius};
    const float heading = Uniform(0.0f, kTwoPi);
    const float side = Uniform(0.0f, k.sideSpeed);
    p.velocity = {std::cos(heading) * side, Uniform(k.upSpeed.x, k.upSpeed.y),
                  std::sin(heading) * side};
    p.life = Uniform(k.life.x, k.life.y);
    p.size = Uniform(k.size.x, k.size.y);
    p.angle = Uniform(0.0f, kTwoPi);
    p.spin = Uniform(-k.maxSpin, k.maxSpin);
    // Without a palette the particle stays white, so its colour is the tint alone. With three
    // colours a draw of 0.7 gives 2.1 and picks index 2; the min keeps the index inside the
    // palette.
    if (!k.palette.empty()) {
        const auto pick =
            static_cast<std::size_t>(Uniform(0.0f, 1.0f) * static_cast<float>(k.palette.size()));
        p.color = k.palette[std::min(pick, k.palette.size() - 1)];
    }
    p.color *= tint_;
    p.velocity += carry_;
    particles_.push_back(p);
}

void ParticleEffect::Burst(const Vec3& origin) {
    for (int i = 0; i < kind_->burst; ++i) {
        Spawn(origin);
    }
}

void ParticleEffect::Step(float dt, bool emitting, const Vec3& origin) {
    if (dt <= 0.0f) {
        return;
    }
    const ParticleKind& k = *kind_;
    // Exponential decay makes the loss independent of how time is cut up: two steps of 0.05 s keep
    // the same share as one of 0.1 s, about 0.905 at a drag of 1.
    const float keep = std::exp(-k.drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y += k.gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    // The dead go before new particles are born, so newborns enter with age 0 and are first moved
    // by the next step.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    if (emitting && k.rate > 0.0f) {
        // Fractions of a particle carry over between steps: a rate of 30 at 0.05 s gives 1.5, so
        // one is born and 0.5 stays; the next step reaches 2.0 and two are born.
        emitCarry_ += k.rate * dt;
        while (emitCarry_ >= 1.0f) {
            emitCarry_ -= 1.0f;
            Spawn(origin);
        }
    } else {
        // Forgets the fraction while emission is off, so a restart does not begin with a leftover
        // share.
        emitCarry_ = 0.0f;
    }
}

// The GL context must still be current here. Names that are still 0 are ignored by the delete
// calls.
ParticleRenderer::~ParticleRenderer() {
    const std::array<GLuint, 2> buffers{quad_, instanceBuffer_};
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    glDeleteVertexArrays(1, &vao_);
}

std::optional<std::string> ParticleRenderer::Initialize() {
    if (auto error =
            program_.Build("particles", shaders::kParticleVertex, shaders::kParticleFragment)) {
        return error;
    }
    // Two triangles, six corners of two floats each; the vertex count in Submit must match.
    static constexpr std::array<float, 12> kQuad{-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &quad_);
    glGenBuffers(1, &instanceBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // An attribute pointer remembers the buffer bound when it is set, so this bind has to come
    // before the loop. Submit may replace the buffer's storage later, as the name stays the same.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::array<std::size_t, 3> offsets{offsetof(Instance, place), offsetof(Instance, color),
                                             offsetof(Instance, spin)};
    for (GLuint i = 0; i < offsets.size(); ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(offsets[i]));
        // Advances these attributes once per particle, while the corner in attribute 0 advances
        // per vertex.
        glVertexAttribDivisor(1 + i, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return fmt::format("particle renderer setup failed: GL error 0x{:04X}", error);
    }
    return std::nullopt;
}

void ParticleRenderer::Rebuild(World& world) {
    systems_.clear();
    const auto add = [this](Node& node) {
        for (ParticleSystem* system : node.GetComponents<ParticleSystem>()) {
            systems_.push_back(system);
        }
    };
    world.ForEachNode(add);
    stamp_.Take(world);
}

void ParticleRenderer::Refresh(const SceneCollector& collector, const World& world) {
    if (stamp_.Matches(world)) {
        return;
    }
    systems_ = collector.ParticleSystems();
    // Marks the list as current, so the Update that follows finds a matching stamp and skips
    // Rebuild.
    stamp_.Take(world);
}

void ParticleRenderer::Update(World& world) {
    const std::int64_t frame = world.GetTime().FrameCount();
    if (frame == lastFrame_) {
        return;
    }
    if (!stamp_.Matches(world)) {
        Rebuild(world);
    }
    // Game time since the last update: frames drawn without an update in between (or
    // a paused game, whose game time stands still) are accounted for.
    const double now = world.GetTime().GameTime();
    // The first update, or a game clock that has gone backwards, has no usable earlier time and
    // takes the frame's own delta instead.
    const double since =
        lastFrame_ < 0 || now < lastTime_ ? world.GetTime().DeltaTime() : now - lastTime_;
    lastTime_ = now;
    lastFrame_ = frame;
    const float dt = std::min(static_cast<float>(since), kMaxStep);
    for (ParticleSystem* system : systems_) {
        const Node& node = system->GetNode();
        auto found = tracked_.find(system);
        if (found == tracked_.end()) {
            bool known = true;
            // The look is resolved only when a system is first met, so an unknown kind is warned
            // about once per tracked effect and not each frame. The effect keeps a pointer to this
            // look.
            const ParticleKind& kind = looks_.Named(system->Kind(), &known);
            if (!known) {
                GetLogger("render").Warning("particle system \"{}\": unknown kind \"{}\", drawn as "
                                            "\"{}\"",
                                            node.Name(), system->Kind(), looks_.Fallback());
            }
            const Vec3 place{node.LocalToWorld()[3]};
            // The play count starts at 0, so a system played before it was first met still gets
            // its burst below.
            found = tracked_
                        .emplace(system,
                                 Tracked{ParticleEffect(kind, ParticleSeed(node.Name(),
                                                                           system->Kind(), place)),
                                         0, true})
                        .first;
        }
        Tracked& tracked = found->second;
        tracked.seen = true;
        const Vec3 origin{node.LocalToWorld()[3]};
        // Tint and carry are read at birth, so both must be set before Step and Burst create
        // particles.
        tracked.effect.SetTint(system->Tint());
        tracked.effect.SetCarry(system->Carry());
        // Move the old particles first so that a fresh burst starts at its origin.
        tracked.effect.Step(dt, system->IsPlaying(), origin);
        // Several plays between two updates give one burst: a count going from 1 to 3 passes this
        // test once.
        if (system->PlayCount() > tracked.playCount && node.ActiveInHierarchy()) {
            tracked.effect.Burst(origin);
        }
        // Updated even when the node is inactive, so a play made then is used up and does not
        // burst on activation.
        tracked.playCount = system->PlayCount();
    }
    // Drops effects whose system was not in the list this time and clears the mark on the others
    // for the next update.
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (!it->second.seen) {
            it = tracked_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

std::size_t ParticleRenderer::LiveParticles() const {
    std::size_t count = 0;
    for (const auto& [system, tracked] : tracked_) {
        count += tracked.effect.Particles().size();
    }
    return count;
}

int ParticleRenderer::Draw(const Mat4& viewProjection, const Vec3& eye, const Vec3& right,
                           const Vec3& up, const SceneLook& look) {
    instances_.clear();
    for (const auto& [system, tracked] : tracked_) {
        const bool tumbling = tracked.effect.Kind().tumbling;
        for (const Particle& p : tracked.effect.Particles()) {
            // The share of the fade still left: with a life of 2 s the fade takes the last 0.5 s,
            // so at age 1.75 this is 0.5 and alpha is halved. Before the fade it is above 1 and
            // gets clamped.
            const float left = (p.life - p.age) / (p.life * kFadeShare);
            Vec4 color = p.color;
            color.w *= std::clamp(left, 0.0f, 1.0f);
            float squash = 1.0f;
            if (tumbling) {
                // A scrap turning over shows its edge, then its darker back.
                const float facing = std::cos(0.7f * p.angle);
                // Ranges from 0.2 edge-on to 1 face-on, so a scrap never vanishes while turning. A
                // facing of -0.5 gives 0.6 and the darker back.
                squash = 0.2f + 0.8f * std::abs(facing);
                color = Vec4{Vec3{color} * (facing >= 0.0f ? 1.0f : 0.78f), color.w};
            }
            // The order of the three vectors must follow Instance, whose offsets Initialize gave
            // to attributes 1 to 3. The third value of the last one tells round dots (1) from
            // scraps (0).
            instances_.push_back({Vec4{p.position, p.size}, color,
                                  Vec4{p.angle, squash, tumbling ? 0.0f : 1.0f, 0.0f}});
        }
    }
    if (instances_.empty()) {
        return 0;
    }
    Submit(viewProjection, eye, right, up, look);
    return 1;
}

void ParticleRenderer::WarmUp(const Mat4& viewProjection, const Vec3& eye, const Vec3& right,
                              const Vec3& up, const SceneLook& look, const Vec3& at) {
    instances_ = {{Vec4{at, 1e-4f}, Vec4{1.0f}, Vec4{0.0f, 1.0f, 1.0f, 0.0f}}};
    Submit(viewProjection, eye, right, up, look);
    instances_.clear();
}

void ParticleRenderer::Submit(const Mat4& viewProjection, const Vec3& eye, const Vec3& right,
                              const Vec3& up, const SceneLook& look) {
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // The storage size only grows, so after a large burst a smaller frame asks for the same size
    // again and fills just the front part.
    capacity_ = std::max(bytes, capacity_);
    // Orphaning: the driver hands out fresh storage instead of waiting for the GPU.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());

    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3f(program_.Uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(program_.Uniform("uUp"), up.x, up.y, up.z);
    glUniform3f(program_.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform3f(program_.Uniform("uFogColor"), look.skyHorizon.x, look.skyHorizon.y,
                look.skyHorizon.z);
    glUniform2f(program_.Uniform("uFogRange"), look.fogStart, look.fogEnd);
    glEnable(GL_DEPTH_TEST);
    // Particles are tested against the scene's depth but leave it unchanged, so they do not cut
    // holes into each other. Depth writes stay off, and blending on, after this returns; a later
    // pass needing otherwise must set them itself.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(instances_.size()));
    glBindVertexArray(0);
}

} // namespace cw::gl
