/*
 * Passes patterns to a backend while haptics are on, adding a stamp when a clock is set.
 */
#include "platform/services/Haptics.h"

namespace cw {

std::string_view HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Selection:
        return "selection";
    case HapticPattern::Success:
        return "success";
    case HapticPattern::Warning:
        return "warning";
    case HapticPattern::Failure:
        return "failure";
    case HapticPattern::RigidImpact:
        return "rigid_impact";
    case HapticPattern::SoftImpact:
        return "soft_impact";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "unknown";
}

// A null backend is replaced here, so Play can dereference backend_ without a check.
Haptics::Haptics(std::unique_ptr<HapticBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<RecordingHaptics>()) {}

void Haptics::Play(HapticPattern pattern, const HapticOptions& options) {
    if (!enabled_) {
        return;
    }
    HapticEvent event{pattern, options, std::nullopt};
    if (clock_) {
        event.stamp = clock_();
    }
    backend_->Play(event);
}

} // namespace cw
