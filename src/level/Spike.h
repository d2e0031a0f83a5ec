#pragma once

// The spike obstacle's own behaviour: it shows a particle effect while a cube touches it.
// What the spike does to the stack is decided by the display cubes' contact rules (its
// body cuts the stack, its front face takes the front cube).
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

namespace cw {
class Node;
class ParticleSystem;
} // namespace cw

class Spike final : public cw::Component {
public:
    // The effect shown while a cube touches the spike (set on the template).
    cw::WeakRef<cw::ParticleSystem> particle;

    // Hides the effect's node.
    void OnStart() override;
    // A node carrying a cube: shows the effect's node and plays it.
    void OnContactBegin(cw::Node& other) override;
    // A node carrying a cube: hides the effect's node (even if another cube still touches).
    void OnContactEnd(cw::Node& other) override;
};
