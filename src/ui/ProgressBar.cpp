/*
 * Moves the image's fill amount part of the way to the target on each call, and leaves it alone
 * without an image or a finite fraction.
 */
#include "ui/ProgressBar.h"

#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"

#include <cmath>

void ProgressBar::UpdateProgressUI(float numerator, float denominator) {
    if (filledImage == nullptr) {
        if (!reportedNoImage_) {
            reportedNoImage_ = true;
            cw::GetLogger("ui").Error("ProgressBar on '{}': no filledImage", GetNode().Name());
        }
        return;
    }
    const std::optional<float> p = TargetProgress(numerator, denominator);
    if (!p) {
        return;
    }
    // With a step of 0.05, a fill of 0.2 heading for 1.0 becomes 0.24.
    filledImage->SetFillAmount(std::lerp(filledImage->FillAmount(), *p, EasingStep()));
}
