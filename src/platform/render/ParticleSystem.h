#pragma once

// A particle effect as the game's rules see it: it is played and stopped, and tells
// whether it is playing. The renderer draws the particles of playing systems with the
// look the game registered for the system's kind (see ArtRegistry.h).
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

#include <string>
#include <utility>

namespace cw {

class ParticleSystem final : public Component {
public:
    explicit ParticleSystem(std::string kind, bool playOnActivate = false)
        : kind_(std::move(kind)), playOnActivate_(playOnActivate) {}

    // Starts emitting (again from the start when already playing).
    void Play() {
        playing_ = true;
        ++playCount_;
    }
    // Stops emitting.
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_ && IsActiveAndEnabled(); }
    // How often Play was called (tests, debug overlay).
    int PlayCount() const { return playCount_; }
    // The effect's look, chosen by the renderer.
    const std::string& Kind() const { return kind_; }
    // Multiplies the look's colours of the particles born from now on (white: as authored).
    Vec4 Tint() const { return tint_; }
    void SetTint(const Vec4& tint) { tint_ = tint; }
    // A velocity added to every particle born from now on (world units per second): a
    // burst thrown from something moving travels on with it.
    Vec3 Carry() const { return carry_; }
    void SetCarry(const Vec3& velocity) { carry_ = velocity; }

    // Checks the kind against the game's registered looks.
    void OnCreate() override;
    void OnActivate() override {
        if (playOnActivate_) {
            Play();
        }
    }
    void OnDeactivate() override { playing_ = false; }

private:
    std::string kind_;
    bool playOnActivate_;
    bool playing_ = false;
    int playCount_ = 0;
    Vec4 tint_{1.0f};
    Vec3 carry_{0.0f};
};

} // namespace cw
