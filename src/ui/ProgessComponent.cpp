/*
 * Supplies the arithmetic for the displays: a derived update takes its goal from TargetProgress
 * and the size of its move from EasingStep.
 */
#include "ui/ProgessComponent.h"

#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <algorithm>
#include <cmath>

void ProgessComponent::UpdateProgressUI(float /*numerator*/, float /*denominator*/) {}

float ProgessComponent::CalculateProgress(float current_way, float total_way) const {
    return current_way / total_way;
}

float ProgessComponent::EasingStep() const {
    // A frame of 0.02 s at speed 3 gives 0.06. The upper bound makes a frame longer than a third
    // of a second land on the target instead of overshooting it.
    return std::clamp(GetWorld().GetTime().DeltaTime() * AnimationSpeed, 0.0f, 1.0f);
}

std::optional<float> ProgessComponent::TargetProgress(float numerator, float denominator) {
    const float p = CalculateProgress(numerator, denominator);
    if (std::isfinite(p)) {
        return p;
    }
    if (!reportedBadFraction_) {
        reportedBadFraction_ = true;
        cw::GetLogger("ui").Warning("progress display on '{}': {} / {} is no fraction; the "
                                    "display stays where it is",
                                    GetNode().Name(), numerator, denominator);
    }
    return std::nullopt;
}
