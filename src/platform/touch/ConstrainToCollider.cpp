#include "platform/touch/ConstrainToCollider.h"

#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Node.h"

#include <glm/common.hpp>

namespace cw {

ConstrainToCollider::ConstrainToCollider(BoxCollider* target) : collider(target) {}

Vec3 ConstrainToCollider::ClampInside(const BoxCollider& box, const Vec3& worldPosition) {
    // The box as the collider defines it: centre and size scaled by the node's lossy
    // scale, turned with its world rotation. The clamp works in the node's rotated frame
    // with the scale applied, so a zero scale never divides.
    const Node& node = box.GetNode();
    const Quat rotation = node.Rotation();
    const Vec3 scale = node.LossyScale();
    const Vec3 centre = box.Centre() * scale;
    const Vec3 half = glm::abs(box.Size() * scale) * 0.5f;
    const Vec3 local = glm::inverse(rotation) * (worldPosition - node.Position());
    const Vec3 clamped = glm::clamp(local, centre - half, centre + half);
    if (clamped == local) {
        return worldPosition;
    }
    return node.Position() + rotation * clamped;
}

void ConstrainToCollider::OnFrame() {
    const BoxCollider* box = collider.Get();
    if (box == nullptr) {
        return;
    }
    Node& node = GetNode();
    const Vec3 position = node.Position();
    const Vec3 clamped = ClampInside(*box, position);
    if (clamped != position) {
        node.SetPosition(clamped);
    }
}

} // namespace cw
