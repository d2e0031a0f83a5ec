/*
 * Switches a spike's particle effect on and off with cube contacts, ignoring nodes without a
 * StackObject and doing nothing when the effect is unset or gone.
 */
#include "level/Spike.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Node.h"
#include "stack/StackObject.h"

namespace {

bool IsCube(const cw::Node& node) {
    return node.GetComponent<qv::tarn::globalDefines::StackObject>() != nullptr;
}

} // namespace

void Spike::OnStart() {
    if (cw::ParticleSystem* effect = particle.Get()) {
        effect->GetNode().SetActive(false);
    }
}

void Spike::OnContactBegin(cw::Node& other) {
    cw::ParticleSystem* effect = particle.Get();
    if (!effect || !IsCube(other)) {
        return;
    }
    // Shown before playing, because OnStart or an earlier contact's end left the node inactive.
    effect->GetNode().SetActive(true);
    effect->Play();
}

void Spike::OnContactEnd(cw::Node& other) {
    cw::ParticleSystem* effect = particle.Get();
    if (!effect || !IsCube(other)) {
        return;
    }
    effect->GetNode().SetActive(false);
}
