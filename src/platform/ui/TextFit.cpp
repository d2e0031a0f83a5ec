#include "platform/ui/TextFit.h"

#include "platform/ui/Graphic.h"

#include <algorithm>
#include <limits>

namespace cw {
namespace {

// Canvas units (or world units) a measured block may exceed its box by: float rounding
// of the scaled advances, far below a pixel.
constexpr float kTolerance = 1e-3f;

float Limit(float side) {
    return side > 0.0f ? side : std::numeric_limits<float>::infinity();
}

} // namespace

bool BlockFits(Vec2 block, Vec2 box) {
    return block.x <= Limit(box.x) + kTolerance && block.y <= Limit(box.y) + kTolerance;
}

float BestFitSize(std::string_view text, bool bold, float maxSize, float minSize, Vec2 box,
                  const MeasureText& measure) {
    minSize = std::min(minSize, maxSize);
    if (text.empty() || maxSize <= 0.0f) {
        return maxSize;
    }
    const Vec2 atMax = measure(text, maxSize, bold);
    if (BlockFits(atMax, box)) {
        return maxSize;
    }
    // Glyph advances scale with the line height, so the block does too: one division per
    // axis finds the size, and a check steps down past any rounding.
    float size = maxSize;
    if (atMax.x > 0.0f) {
        size = std::min(size, maxSize * Limit(box.x) / atMax.x);
    }
    if (atMax.y > 0.0f) {
        size = std::min(size, maxSize * Limit(box.y) / atMax.y);
    }
    for (int step = 0; step < 4 && size > minSize && !BlockFits(measure(text, size, bold), box);
         ++step) {
        size *= 0.995f;
    }
    return std::max(size, minSize);
}

float DrawnFontSize(const Text& text, Vec2 box, const MeasureText& measure) {
    if (!text.bestFit) {
        return text.fontSize;
    }
    return BestFitSize(text.GetText(), text.bold, text.fontSize, text.minFontSize, box, measure);
}

} // namespace cw
