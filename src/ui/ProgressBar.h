#pragma once

// A bar that fills towards the progress fraction.
#include "ui/ProgessComponent.h"

namespace cw {
class Image;
} // namespace cw

class ProgressBar final : public ProgessComponent {
public:
    // The image drawn partly according to its fill amount (0 to 1).
    cw::Image* filledImage = nullptr;

    // Eases the fill amount towards numerator / denominator (held within 0..1).
    void UpdateProgressUI(float numerator, float denominator) override;

private:
    bool reportedNoImage_ = false;
};
