/*
 * Clamps an image's fill when set: 1.5 is stored as 1.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

namespace cw {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

} // namespace cw
