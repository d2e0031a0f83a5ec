/*
 * Flies a fixed ring of reusable cube copies from one point to another. Build creates the nodes,
 * Launch fills the next slot in turn and sets its age to zero, and Step moves each slot on until
 * its age reaches kSeconds, which is also what marks a slot idle. Slots hold weak references, so
 * each node or component is looked up again before use.
 */
#include "feedback/effects/DepositFlights.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Node.h"

#include <algorithm>
#include <string>

namespace cubeway::feedback {

void DepositFlights::Build(cw::Node& parent, std::size_t count) {
    slots_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        cw::Node& node = parent.CreateChild("deposit_flight_" + std::to_string(i));
        Slot slot;
        slot.node = &node;
        slot.mesh = &node.AddComponent<cw::MeshSlot>();
        slot.renderer = &node.AddComponent<cw::MeshRenderer>();
        cw::Node& trail = node.CreateChild("trail");
        slot.trail = &trail.AddComponent<cw::ParticleSystem>("sparks");
        slots_.push_back(slot);
    }
}

void DepositFlights::Launch(const cw::Vec3& from, const cw::Vec3& to, const cw::SharedMesh& mesh,
                            const std::shared_ptr<cw::Material>& material, float side) {
    // Also guards the modulo below, which would divide by zero before Build has made a slot.
    if (slots_.empty()) {
        return;
    }
    // Slots are taken strictly in turn, so a launch while all are flying restarts the one launched
    // longest ago.
    Slot& slot = slots_[next_];
    next_ = (next_ + 1) % slots_.size();
    cw::Node* node = slot.node.Get();
    if (node == nullptr) {
        return;
    }
    if (cw::MeshSlot* shape = slot.mesh.Get()) {
        shape->SetMesh(mesh);
    }
    if (cw::MeshRenderer* renderer = slot.renderer.Get()) {
        renderer->SetMaterial(material);
    }
    slot.from = from;
    slot.to = to;
    slot.side = side;
    slot.age = 0.0f;
    node->SetPosition(from);
    node->SetLocalScale(cw::Vec3{side});
    if (cw::ParticleSystem* trail = slot.trail.Get()) {
        trail->SetTint(material ? material->GetColor() : cw::Vec4{1.0f});
        trail->Play();
    }
}

void DepositFlights::Step(float dt) {
    for (Slot& slot : slots_) {
        if (slot.age >= kSeconds) {
            continue;
        }
        cw::Node* node = slot.node.Get();
        if (node == nullptr) {
            slot.age = kSeconds;
            continue;
        }
        // Clamping makes the last step land on t = 1 exactly, whatever dt is, so the landing
        // branch below runs once.
        slot.age = std::min(slot.age + dt, kSeconds);
        const float t = slot.age / kSeconds;
        // An arc: along the line, lifted most at the middle.
        const cw::Vec3 along = slot.from + (slot.to - slot.from) * (t * (2.0f - t));
        // The lift is 4t(1 - t): zero at both ends and 1 unit at t = 0.5, when 0.75 of the line is
        // already covered.
        node->SetPosition(along + cw::Vec3{0.0f, 2.0f * t * (1.0f - t) * 2.0f, 0.0f});
        // Shrinks to a quarter: a side of 1.8 lands at 0.45.
        node->SetLocalScale(cw::Vec3{slot.side * (1.0f - 0.75f * t)});
        if (slot.age >= kSeconds) {
            if (cw::ParticleSystem* trail = slot.trail.Get()) {
                trail->Stop();
            }
            if (cw::MeshSlot* shape = slot.mesh.Get()) {
                shape->SetMesh(nullptr);
            }
        }
    }
}

std::size_t DepositFlights::Flying() const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.age < kSeconds; }));
}

} // namespace cubeway::feedback
