#pragma once

// The level's calculator: every cube deposited from the stack adds its value to the
// level's total, which its 3D label shows and which becomes the game manager's point
// (the success degree is measured from it). Cubes passing through its arch light its
// particle effect; the avatar leaving the arch turns the label to "DEPOSIT".
#include "defines/ObjHierarcy.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>

namespace cw {
class Node;
class ParticleSystem;
class TextLabel;
} // namespace cw
class Player;

class Calculator final : public cw::Component {
public:
    // Shows the running total, or the text "DEPOSIT".
    cw::WeakRef<cw::TextLabel> totalLabel;
    // Shown while cubes pass through the calculator.
    cw::WeakRef<cw::ParticleSystem> particle;
    // Confetti of ProcessConfetti.
    cw::WeakRef<cw::ParticleSystem> levelEndConfetti;
    // Effect hidden by ProcessConfetti.
    cw::WeakRef<cw::ParticleSystem> levelEndParticle;
    // No rule uses it.
    cw::WeakRef<cw::Node> ladderHead;

    // The deposited total of this level (property read).
    std::int32_t Total() const { return total_; }
    // Stores the total and writes it as the game manager's point (property write).
    void SetTotal(std::int32_t value);

    // Handler of onDepositCalculation: adds the deposited rank's value.
    void UpdateCalculator(qv::tarn::globalDefines::ObjHierarcy objHierarcy);
    // Handler of onLevelEnded; has no effect.
    void LevelEnd(std::int32_t i);
    // Shows and plays the confetti, hides the level-end effect. No rule calls it; it is
    // there for authored animation or scene events.
    void ProcessConfetti();

    // Subscribes the handlers and looks up the scene's avatar.
    void OnActivate() override;
    void OnDeactivate() override;
    // Hides the particle and starts the total at 0.
    void OnStart() override;
    void OnContactBegin(cw::Node& other) override;
    void OnContactEnd(cw::Node& other) override;

private:
    cw::WeakRef<Player> player_;
    std::int32_t total_ = 0;
    cw::Subscriptions subscriptions_;
};
