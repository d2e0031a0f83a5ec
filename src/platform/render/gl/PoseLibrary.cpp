/*
 * Evaluates the pose function registered for a state, or the idle one, and blends two poses field
 * by field.
 */
#include "platform/render/gl/PoseLibrary.h"

#include <algorithm>

namespace cw::gl {

AvatarPose PoseLibrary::PoseOf(std::string_view state, double seconds) const {
    if (!state.empty()) {
        if (const PoseFunction* pose = poses_.Find(state)) {
            return (*pose)(seconds);
        }
    }
    // An idle function that was never set is empty, and calling it would throw, so that case
    // yields the all-zero pose.
    return idle_ ? idle_(seconds) : AvatarPose{};
}

AvatarPose MixPoses(const AvatarPose& a, const AvatarPose& b, float t) {
    const float k = std::clamp(t, 0.0f, 1.0f);
    const auto mix = [k](float x, float y) { return x + (y - x) * k; };
    // Values are matched to AvatarPose by position, so this list must keep the order in which its
    // fields are declared.
    return {mix(a.lean, b.lean),
            mix(a.sway, b.sway),
            mix(a.bounce, b.bounce),
            mix(a.legLeft, b.legLeft),
            mix(a.legRight, b.legRight),
            mix(a.legSpread, b.legSpread),
            mix(a.armLeft, b.armLeft),
            mix(a.armRight, b.armRight),
            mix(a.armSpreadLeft, b.armSpreadLeft),
            mix(a.armSpreadRight, b.armSpreadRight)};
}

} // namespace cw::gl
