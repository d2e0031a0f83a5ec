#pragma once

// Keeps its node's world position inside the volume of a box collider placed in the
// scene (for the avatar: the collider that spans the platform's width). Every frame
// (OnFrame) the position is taken into the collider node's local space, clamped on each
// axis to the box (centre ± size / 2), and taken back; a position already inside is left
// untouched. The collider's own Enabled flag does not matter: only its volume is read.
// With no collider set (or once it is destroyed) nothing is clamped. Switched off
// (SetEnabled(false)) it clamps nothing.
//
// Order within a frame: the World calls OnFrame in creation order, and a node's
// components are created in the order they are added. Add this component after the
// DragTranslate on the same node, so the drag moves first and the clamp applies to the
// moved position in the same frame.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

namespace cw {

class BoxCollider;

class ConstrainToCollider final : public Component {
public:
    // The collider whose volume holds the node.
    WeakRef<BoxCollider> collider;

    ConstrainToCollider() = default;
    explicit ConstrainToCollider(BoxCollider* target);

    // Clamps the node's position into the collider's volume.
    void OnFrame() override;

    // The point of the collider's volume nearest to a world position (the position
    // itself when it is inside).
    static Vec3 ClampInside(const BoxCollider& box, const Vec3& worldPosition);
};

} // namespace cw
