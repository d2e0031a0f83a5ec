#pragma once

// The particle effects of cw::ParticleSystem: simulated on the CPU once per world frame
// by the game time gone since the last one and drawn as camera-facing quads, every
// particle of every system in one instanced draw, each with the look its kind has in
// ParticleLooks. Each system's randomness comes from a seed of its own (its node's name
// and kind), so a run looks the same every time.
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/ParticleLooks.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/StructureStamp.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cw {
class ParticleSystem;
class World;
} // namespace cw

namespace cw::gl {

class SceneCollector;
struct SceneLook;

// One live particle.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Vec4 color{1.0f};
    float size = 0.2f;
    // Turn in the view plane and its rate (radians, radians per second).
    float angle = 0.0f;
    float spin = 0.0f;
    float age = 0.0f;
    float life = 1.0f;
};

// The particles of one system, without GL.
class ParticleEffect {
public:
    ParticleEffect(const ParticleKind& kind, std::uint32_t seed);

    // Throws the kind's burst from origin.
    void Burst(const Vec3& origin);
    // Ages and moves the particles by dt seconds, removing dead ones; while emitting,
    // adds the kind's continuous particles at origin.
    void Step(float dt, bool emitting, const Vec3& origin);
    const std::vector<Particle>& Particles() const { return particles_; }
    const ParticleKind& Kind() const { return *kind_; }
    // Multiplies the colours of the particles born from now on.
    void SetTint(const Vec4& tint) { tint_ = tint; }
    // A velocity added to the particles born from now on.
    void SetCarry(const Vec3& velocity) { carry_ = velocity; }

private:
    float Uniform(float lo, float hi);
    void Spawn(const Vec3& origin);

    const ParticleKind* kind_;
    std::mt19937 random_;
    std::vector<Particle> particles_;
    float emitCarry_ = 0.0f;
    Vec4 tint_{1.0f};
    Vec3 carry_{0.0f};
};

// A stable seed for a system from its node's name, its kind and where it was first seen
// (to the centimetre): many placed copies of one template share a name, and each must
// emit in a pattern of its own.
std::uint32_t ParticleSeed(std::string_view nodeName, std::string_view kind, const Vec3& place);

// Follows every particle system of a world and draws their particles.
class ParticleRenderer {
public:
    // Draws each system with the look of its kind; the looks outlive the renderer.
    explicit ParticleRenderer(const ParticleLooks& looks) : looks_(looks) {}
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;
    ~ParticleRenderer();

    // Builds the program and buffers; an error text on failure.
    std::optional<std::string> Initialize();
    // Advances every system by the game time since the last update, once per world frame
    // (a second call in the same frame changes nothing), starting bursts for new Plays.
    void Update(World& world);
    // Takes the list of systems from the collector (collected from world this frame) when
    // the world's structure changed, so Update needs no search of its own.
    void Refresh(const SceneCollector& collector, const World& world);
    // Draws all particles in one call (none when there are no particles), blended over
    // the scene without writing depth. Returns the number of draw calls made.
    int Draw(const Mat4& viewProjection, const Vec3& eye, const Vec3& right, const Vec3& up,
             const SceneLook& look);
    // Draws one particle far smaller than a pixel at at, in the state Draw uses, so that
    // the software renderer compiles the pass's shader variant before a frame needs it.
    void WarmUp(const Mat4& viewProjection, const Vec3& eye, const Vec3& right, const Vec3& up,
                const SceneLook& look, const Vec3& at);
    // Particles alive after the last update.
    std::size_t LiveParticles() const;

private:
    struct Tracked {
        ParticleEffect effect;
        int playCount = 0;
        bool seen = true;
    };
    struct Instance {
        Vec4 place;
        Vec4 color;
        Vec4 spin;
    };
    void Rebuild(World& world);
    // Draws instances_ in one call.
    void Submit(const Mat4& viewProjection, const Vec3& eye, const Vec3& right, const Vec3& up,
                const SceneLook& look);

    const ParticleLooks& looks_;
    GlProgram program_;
    GLuint vao_ = 0;
    GLuint quad_ = 0;
    GLuint instanceBuffer_ = 0;
    std::size_t capacity_ = 0;

    std::vector<ParticleSystem*> systems_;
    std::unordered_map<const ParticleSystem*, Tracked> tracked_;
    std::vector<Instance> instances_;
    // What the list was made from; it is made again when the world's structure changes.
    StructureStamp stamp_;
    std::int64_t lastFrame_ = -1;
    double lastTime_ = 0.0;
};

} // namespace cw::gl
