#pragma once

// The registry of the figure's procedural poses by animation state: the game registers a
// pose for every state its animator plays (and one for standing idle), the rig asks for
// the pose of the state playing.
#include "platform/render/gl/NamedRegistry.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw::gl {

// A pose as angles in degrees and offsets in metres. Limb swings turn a hanging limb
// forward (toward +z), spreads turn it outward; positive lean tips the torso forward
// and positive sway rolls it toward +x.
struct AvatarPose {
    float lean = 0.0f;
    float sway = 0.0f;
    float bounce = 0.0f;
    float legLeft = 0.0f;
    float legRight = 0.0f;
    float legSpread = 0.0f;
    float armLeft = 0.0f;
    float armRight = 0.0f;
    float armSpreadLeft = 0.0f;
    float armSpreadRight = 0.0f;
};

// The pose at a time in seconds into the state.
using PoseFunction = std::function<AvatarPose(double seconds)>;

class PoseLibrary {
public:
    // Registers the pose of an animation state. A state registered before keeps its first
    // pose: false, and the state is listed in Duplicates().
    bool Register(std::string state, PoseFunction pose) {
        return poses_.Register(std::move(state), std::move(pose));
    }
    // The pose shown with no state playing (default: every angle zero).
    void SetIdle(PoseFunction pose) { idle_ = std::move(pose); }

    // True when the state has a pose of its own.
    bool Has(std::string_view state) const { return poses_.Has(state); }
    // The pose of a state at a time in seconds; empty or unregistered: the idle pose.
    AvatarPose PoseOf(std::string_view state, double seconds) const;
    // Every state with a pose, in name order.
    std::vector<std::string> States() const { return poses_.Names(); }
    // States registered more than once.
    const std::vector<std::string>& Duplicates() const { return poses_.Duplicates(); }

private:
    NamedRegistry<PoseFunction> poses_;
    PoseFunction idle_;
};

// The pose t of the way (0 to 1) from a to b.
AvatarPose MixPoses(const AvatarPose& a, const AvatarPose& b, float t);

} // namespace cw::gl
