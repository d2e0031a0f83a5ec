/*
 * Keeps a fixed ring of particle systems and hands them out in turn, with no search for an idle
 * one. Fire places and plays the next slot and sets its countdown; Step runs the countdowns down
 * by the frame time and stops the systems whose time ends.
 */
#include "feedback/effects/Bursts.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Node.h"

namespace cubeway::feedback {

void Bursts::Build(cw::Node& parent, const std::string& kind, std::size_t count) {
    slots_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        cw::Node& node = parent.CreateChild(kind + "_effect_" + std::to_string(i));
        slots_.push_back({&node.AddComponent<cw::ParticleSystem>(kind)});
    }
}

void Bursts::Fire(const cw::Vec3& at, const cw::Vec4& tint, float seconds, const cw::Vec3& carry) {
    if (slots_.empty()) {
        return;
    }
    Slot& slot = slots_[next_];
    // With three slots the cursor runs 0, 1, 2, 0, so a fourth burst takes over the first slot
    // even if it is still playing.
    next_ = (next_ + 1) % slots_.size();
    cw::ParticleSystem* system = slot.system.Get();
    if (system == nullptr) {
        return;
    }
    system->GetNode().SetPosition(at);
    system->SetTint(tint);
    system->SetCarry(carry);
    system->Play();
    slot.left = seconds;
    ++fired_;
}

void Bursts::Step(float dt) {
    for (Slot& slot : slots_) {
        // A burst fired with 0 seconds is skipped here, so Step never stops it.
        if (slot.left <= 0.0f) {
            continue;
        }
        slot.left -= dt;
        if (slot.left <= 0.0f) {
            if (cw::ParticleSystem* system = slot.system.Get()) {
                system->Stop();
            }
        }
    }
}

} // namespace cubeway::feedback
