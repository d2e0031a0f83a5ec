#include "platform/ui/LabelAnimation.h"

#include "platform/runtime/World.h"

#include <cmath>
#include <numbers>

namespace cw {

void LabelAnimation::OnCreate() {
    restScale_ = GetNode().LocalScale();
}

void LabelAnimation::Play() {
    elapsed_ = 0.0f;
    playing_ = true;
    ++playCount_;
}

void LabelAnimation::OnFrame() {
    if (!playing_) {
        return;
    }
    elapsed_ += GetWorld().GetTime().UnscaledDeltaTime();
    const float t = duration > 0.0f ? elapsed_ / duration : 1.0f;
    if (t >= 1.0f) {
        Finish();
        return;
    }
    // A damped half-wave: up to the peak in the first third, a small dip below rest,
    // then rest.
    const float wave = std::sin(t * std::numbers::pi_v<float> * 1.5f) * (1.0f - t);
    GetNode().SetLocalScale(restScale_ * (1.0f + (peakScale - 1.0f) * wave * 1.35f));
}

void LabelAnimation::OnDeactivate() {
    if (playing_) {
        Finish();
    }
}

void LabelAnimation::Finish() {
    playing_ = false;
    GetNode().SetLocalScale(restScale_);
}

} // namespace cw
