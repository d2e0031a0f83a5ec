#pragma once

// The base of the HUD's progress displays (a filling bar, a sliding indicator): both ease
// towards the fraction they are given a little on every update, so that updating them
// once per frame moves them smoothly.
#include "platform/runtime/Component.h"
#include "ui/IProgressComponent.h"

#include <optional>

class ProgessComponent : public cw::Component, public IProgressComponent {
public:
    // Easing rate per second: each update closes frame time x AnimationSpeed of the gap.
    float AnimationSpeed = 3.0f;

    // Does nothing in the base.
    void UpdateProgressUI(float numerator, float denominator) override;

protected:
    // current_way / total_way.
    float CalculateProgress(float current_way, float total_way) const;
    // The share of the remaining gap this frame's update closes: frame time x
    // AnimationSpeed, clamped to 0..1.
    float EasingStep() const;
    // The fraction to ease towards, or nothing (a warning, logged once per display) when
    // it is not a finite number, as with a zero denominator: the display then stays.
    std::optional<float> TargetProgress(float numerator, float denominator);

    // Not used by either display.
    float Progress = 0.0f;

private:
    bool reportedBadFraction_ = false;
};
