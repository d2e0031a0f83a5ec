#pragma once

// Particle effects of the run's feedback, made once and reused in turn: a burst thrown at
// a point (a merge's burst in the new cube's colour, a red flash on a lost cube) or a short
// spray of sparks at a contact. Each slot is a particle system of one look; firing one
// moves it, tints it and plays it, and a spray is stopped again after its seconds.
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cw {
class Node;
class ParticleSystem;
} // namespace cw

namespace cubeway::feedback {

class Bursts {
public:
    // Makes count systems of the look `kind` under parent (all stopped).
    void Build(cw::Node& parent, const std::string& kind, std::size_t count);
    // Plays the next system at `at` in tint, its particles carried along at `carry`; a
    // look that emits while playing is stopped after `seconds`.
    void Fire(const cw::Vec3& at, const cw::Vec4& tint, float seconds = 0.0f,
              const cw::Vec3& carry = cw::Vec3{0.0f});
    // Stops the sprays whose time is up.
    void Step(float dt);
    std::size_t Capacity() const { return slots_.size(); }
    // Times Fire was called (tests).
    std::size_t Fired() const { return fired_; }

private:
    struct Slot {
        cw::WeakRef<cw::ParticleSystem> system;
        float left = 0.0f;
    };
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
    std::size_t fired_ = 0;
};

} // namespace cubeway::feedback
