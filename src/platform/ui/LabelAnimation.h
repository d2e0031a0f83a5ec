#pragma once

// The "punch" of a label: when played, the element swells to peakScale and settles back
// to its resting scale over duration seconds (unscaled time), with a small overshoot.
// Playing again while it runs starts it over.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cw {

class LabelAnimation final : public Component {
public:
    float duration = 0.35f;
    float peakScale = 1.3f;

    void Play();
    bool IsPlaying() const { return playing_; }
    // How many times it was played (a diagnostic for tests and scripts).
    int PlayCount() const { return playCount_; }

    void OnCreate() override;
    void OnFrame() override;
    void OnDeactivate() override;

private:
    void Finish();

    Vec3 restScale_{1.0f};
    float elapsed_ = 0.0f;
    bool playing_ = false;
    int playCount_ = 0;
};

} // namespace cw
