/*
 * Moves its node toward the target plus offset, then aims it from the position just reached, not
 * the old one.
 */
#include "movement/CameraFollow.h"

#include "platform/camera/LookRotation.h"
#include "platform/runtime/Node.h"

#include <algorithm>

void CameraFollow::OnPhysicsStep() {
    const cw::Node* followed = target.Get();
    if (!followed) {
        return;
    }
    cw::Node& self = GetNode();
    const cw::Vec3 c = self.Position();
    const cw::Vec3 t = followed->Position();
    // A fixed fraction per step, deliberately not scaled by the step's duration.
    const float k = std::clamp(smoothSpeed, 0.0f, 1.0f);
    // With a fraction of 0.125 and a gap of 8 units, this step covers 1 and leaves 7.
    const cw::Vec3 next = k >= 1.0f ? t + offset : c + (t + offset - c) * k;
    self.SetPosition(next);
    const cw::Vec3 lookPoint = t + cw::Vec3{0.0f, target_y_offset, 0.0f};
    if (auto rotation = cw::LookRotation(lookPoint - next, cw::kUp)) {
        self.SetRotation(*rotation);
    }
}
