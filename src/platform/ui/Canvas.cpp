/*
 * Fits the reference area to the screen and sizes the touch slop.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace cw {

void Canvas::SetScreenSize(Vec2 pixels) {
    // At least one pixel each way keeps ScaleFactor above zero for the divisions by it.
    screen_ = Vec2{std::max(1.0f, pixels.x), std::max(1.0f, pixels.y)};
}

float Canvas::ScaleFactor() const {
    return std::min(screen_.x / kReferenceSize.x, screen_.y / kReferenceSize.y);
}

float Canvas::TouchSlop() const {
    const Vec2 size = Size();
    // At the reference size: 1080 * 8 / 68, about 127 units.
    return std::min(size.x, size.y) * kFingerMillimetres / kPhoneWidthMillimetres;
}

} // namespace cw
