#pragma once

// A marker that slides along a track towards the progress fraction: at progress 0 it
// sits at initialXPos, at 1 a track's width further (a fraction above 1 takes it past
// the end). Only its x position changes.
#include "ui/ProgessComponent.h"

namespace cw {
class RectTransform;
} // namespace cw

class ProgressIndicator final : public ProgessComponent {
public:
    // The track's x position for progress 0.
    static constexpr float initialXPos = 0.0f;

    // The rectangle of the moving image.
    cw::RectTransform* indicator = nullptr;
    // The rectangle of the track it moves along.
    cw::RectTransform* progressBar = nullptr;

    // Eases the indicator's anchored x towards initialXPos + fraction x track width.
    void UpdateProgressUI(float numerator, float denominator) override;

private:
    bool reportedNoRects_ = false;
};
