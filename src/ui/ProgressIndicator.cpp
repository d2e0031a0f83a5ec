/*
 * Moves the marker part of the way to its target on each call, once both rectangles are set and
 * the fraction is finite.
 */
#include "ui/ProgressIndicator.h"

#include "platform/services/Log.h"
#include "platform/ui/RectTransform.h"

void ProgressIndicator::UpdateProgressUI(float numerator, float denominator) {
    if (indicator == nullptr || progressBar == nullptr) {
        if (!reportedNoRects_) {
            reportedNoRects_ = true;
            cw::GetLogger("ui").Error("ProgressIndicator on '{}': indicator or progressBar is "
                                      "not set",
                                      GetNode().Name());
        }
        return;
    }
    const std::optional<float> p = TargetProgress(numerator, denominator);
    if (!p) {
        return;
    }
    const cw::Vec2 current = indicator->anchoredPosition;
    // The target reuses the current y, so the vertical gap is zero. On a track 300 wide, progress
    // 0.5 aims at 150; from 100 with a step of 0.05 the marker moves to 102.5.
    const cw::Vec2 target{initialXPos + *p * progressBar->Size().x, current.y};
    indicator->anchoredPosition = current + (target - current) * EasingStep();
}
