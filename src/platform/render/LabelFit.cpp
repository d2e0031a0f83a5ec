/*
 * Shrinks a label's cap height in two stages: first to the label's fit width, then, for a label
 * kept on screen, until both text ends project inside the side margins. The second stage measures
 * the text at trial sizes and tests each width with InsideScreenSides.
 */
#include "platform/render/LabelFit.h"

#include "platform/render/TextLabel.h"

#include <algorithm>
#include <cmath>

namespace cw {
namespace {

// Labels are drawn in the bold face.
constexpr bool kBold = true;

} // namespace

bool LabelFit::InsideScreenSides(float halfWidth, const Mat4& model, const Mat4& viewProjection) {
    // Clip x over w runs from -1 to 1, a width of 2, so a 0.04 margin leaves a limit of 0.92.
    const float limit = 1.0f - 2.0f * kScreenMargin;
    for (const float side : {-halfWidth, halfWidth}) {
        const Vec4 clip = viewProjection * (model * Vec4{side, 0.0f, 0.0f, 1.0f});
        // Tested before the division, which a w near zero or below would blow up or mirror.
        if (clip.w <= 1e-4f) {
            return true;
        }
        if (std::abs(clip.x / clip.w) > limit) {
            return false;
        }
    }
    return true;
}

float LabelFit::DrawnSize(const TextLabel& label, float capRatio, const MeasureText& measure,
                          const Mat4& model, const Mat4& viewProjection) {
    float size = label.Size();
    if (label.Text().empty() || size <= 0.0f || capRatio <= 0.0f) {
        return size;
    }
    if (label.FitWidth() > 0.0f) {
        // BestFitSize works in line heights, so the cap height is divided by capRatio going in and
        // multiplied by it coming out.
        const float lineHeight = BestFitSize(label.Text(), kBold, size / capRatio, 0.0f,
                                             Vec2{label.FitWidth(), 0.0f}, measure);
        size = lineHeight * capRatio;
    }
    if (!label.KeepOnScreen()) {
        return size;
    }
    const auto halfWidthAt = [&](float capHeight) {
        return 0.5f * measure(label.Text(), capHeight / capRatio, kBold).x;
    };
    if (InsideScreenSides(halfWidthAt(size), model, viewProjection)) {
        return size;
    }
    // Perspective makes the projected width grow faster than the size, so halve the range
    // between the smallest share and the full size.
    float fits = size * kSmallestShare;
    // The smallest share is a floor, returned even when it still runs past the sides.
    if (!InsideScreenSides(halfWidthAt(fits), model, viewProjection)) {
        return fits;
    }
    // From here fits passes the test and wide fails it; twelve halvings narrow the gap from 0.8 to
    // about 0.0002 of the size.
    float wide = size;
    for (int step = 0; step < 12; ++step) {
        const float middle = 0.5f * (fits + wide);
        (InsideScreenSides(halfWidthAt(middle), model, viewProjection) ? fits : wide) = middle;
    }
    return fits;
}

} // namespace cw
