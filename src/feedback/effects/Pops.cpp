/*
 * Scales a node's children up and back from rest poses recorded when its punch began. Pop finds or
 * claims a slot, Step derives a factor from the slot's age, and Apply writes the poses from the
 * recorded values, so errors never build up between frames.
 */
#include "feedback/effects/Pops.h"

#include "platform/runtime/Node.h"

#include <algorithm>
#include <cmath>

namespace cubeway::feedback {

void Pops::Pop(cw::Node& node, float strength) {
    Slot* slot = nullptr;
    for (Slot& running : slots_) {
        if (running.age < kSeconds && running.owner.Get() == &node) {
            slot = &running;
            break;
        }
    }
    // A node already punching keeps its recorded poses, as its children now stand mid-punch and
    // would be captured swollen.
    if (slot == nullptr) {
        Slot& reused = slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        // An unfinished punch is put back first, since overwriting its slot loses the only record
        // of its rest poses.
        if (reused.age < kSeconds) {
            Apply(reused, 1.0f);
        }
        reused.owner = &node;
        reused.count = std::min(node.ChildCount(), kMaxParts);
        for (std::size_t i = 0; i < reused.count; ++i) {
            cw::Node* child = node.Child(i);
            reused.parts[i] = {child, child->LocalScale(), child->LocalPosition()};
        }
        reused.centre = reused.count > 0 ? reused.parts[0].position : cw::Vec3{0.0f};
        slot = &reused;
    }
    slot->strength = strength;
    slot->age = 0.0f;
}

void Pops::Apply(Slot& slot, float factor) {
    for (std::size_t i = 0; i < slot.count; ++i) {
        const Part& part = slot.parts[i];
        if (cw::Node* node = part.node.Get()) {
            node->SetLocalScale(part.scale * factor);
            // With a factor of 1.2, a part 1 unit from the centre moves to 1.2 units.
            node->SetLocalPosition(slot.centre + (part.position - slot.centre) * factor);
        }
    }
}

void Pops::Step(float dt) {
    for (Slot& slot : slots_) {
        if (slot.age >= kSeconds) {
            continue;
        }
        slot.age = std::min(slot.age + dt, kSeconds);
        const float t = slot.age / kSeconds;
        // Up fast, back with a small overshoot below: a punch, not a pulse.
        const float wave = std::sin(t * 3.14159265f) * (1.0f - t * 0.35f);
        // The last step passes exactly 1, as the sine of a rounded pi is not quite zero.
        Apply(slot, slot.age >= kSeconds ? 1.0f : 1.0f + slot.strength * wave);
    }
}

std::size_t Pops::Running() const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.age < kSeconds; }));
}

} // namespace cubeway::feedback
