#pragma once

// The registry of particle looks by kind: a cw::ParticleSystem names its kind, the game
// registers how each kind emits and moves at start-up, and the particle renderer draws a
// system with the look of its kind.
#include "platform/render/gl/NamedRegistry.h"
#include "platform/runtime/Math.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw::gl {

// How a kind of effect emits and moves.
struct ParticleKind {
    // Particles thrown at once by each Play, and per second while playing.
    int burst = 0;
    float rate = 0.0f;
    // Speed up and sideways at birth (ranges), and the spread of birth places.
    Vec2 upSpeed{1.0f, 2.0f};
    float sideSpeed = 1.0f;
    float spawnRadius = 0.2f;
    // Acceleration along y and the fraction of speed lost per second to the air.
    float gravity = -9.8f;
    float drag = 0.0f;
    Vec2 life{0.5f, 1.0f};
    Vec2 size{0.1f, 0.2f};
    float maxSpin = 0.0f;
    // True: flat scraps that tumble (squashed as they turn); false: soft round dots.
    bool tumbling = false;
    std::vector<Vec4> palette;
};

class ParticleLooks {
public:
    // Registers the look of a kind. A kind registered before keeps its first look: false,
    // and the kind is listed in Duplicates().
    bool Register(std::string kind, ParticleKind look) {
        return looks_.Register(std::move(kind), std::move(look));
    }
    // The kind whose look is drawn for a kind nobody registered (warned about by the
    // renderer); until set, such systems get a default look.
    void SetFallback(std::string kind) { fallback_ = std::move(kind); }
    const std::string& Fallback() const { return fallback_; }

    // True when the kind has a look of its own.
    bool Has(std::string_view kind) const { return looks_.Has(kind); }
    // The look of a kind; an unregistered kind gets the fallback's look and known (when
    // given) is set to false. The reference stays valid for the registry's life.
    const ParticleKind& Named(std::string_view kind, bool* known = nullptr) const;
    // Every kind with a look, in name order.
    std::vector<std::string> Kinds() const { return looks_.Names(); }
    // Kinds registered more than once.
    const std::vector<std::string>& Duplicates() const { return looks_.Duplicates(); }

private:
    NamedRegistry<ParticleKind> looks_;
    std::string fallback_;
    ParticleKind default_;
};

} // namespace cw::gl
