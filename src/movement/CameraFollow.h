#pragma once

// A smooth-follow camera: every physics step it closes a fixed fraction of the gap to
// its target plus an offset, and turns to look at a point above the target.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

namespace cw {
class Node;
} // namespace cw

class CameraFollow final : public cw::Component {
public:
    // The node followed.
    cw::WeakRef<cw::Node> target;
    // Fraction of the remaining distance covered per physics step, clamped to 0..1 when
    // used; not scaled by time.
    float smoothSpeed = 0.125f;
    // The wanted position relative to the target, in world axes.
    cw::Vec3 offset{0.0f};
    // Height above the target's position of the point looked at.
    float target_y_offset = 0.0f;

    // Replaces offset.
    void ChangeOffset(const cw::Vec3& newOffset) { offset = newOffset; }
    // Replaces target.
    void ChangeCamTarget(cw::Node* newTarget) { target = newTarget; }

    // The follow step.
    void OnPhysicsStep() override;
};
