/*
 * Draws each shape by describing it as a signed distance in pixels, negative inside, and handing
 * that function to Cover with a bounding box. Cover evaluates it at the pixel centres, turns the
 * distance into coverage and blends the colour into the sprite. A new shape needs only a distance
 * function and a box that encloses it.
 */
#include "platform/ui/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cw {
namespace {

// Projects p onto the line and clamps to the ends, which is what makes stroked lines round-ended.
// A segment of no length is treated as a point.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

} // namespace

float RoundedRectDistance(Vec2 p, Vec2 min, Vec2 max, float radius) {
    const Vec2 center = (min + max) * 0.5f;
    const Vec2 half = (max - min) * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // q is the offset from the inner rectangle left after shrinking by r. Its positive part gives
    // the distance around corners, and the min term covers points inside. For a 20 x 10 rectangle
    // with r 4, the centre has q (-6, -1) and a result of -1 - 4 = -5, its distance to the nearest
    // long side.
    const Vec2 q = glm::abs(p - center) - half + Vec2{r};
    return glm::length(glm::max(q, Vec2{0.0f})) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

void SpritePainter::Cover(Vec2 min, Vec2 max, const Vec4& color,
                          const std::function<float(Vec2)>& distance,
                          const std::function<Vec4(Vec2)>& shade) {
    // The box grows by a pixel so that partly covered edge pixels are not cut off, and is clipped
    // to the sprite so shapes may hang over its border.
    const int x0 = std::max(0, static_cast<int>(std::floor(min.x - 1.0f)));
    const int y0 = std::max(0, static_cast<int>(std::floor(min.y - 1.0f)));
    const int x1 = std::min(sprite_.Width() - 1, static_cast<int>(std::ceil(max.x + 1.0f)));
    const int y1 = std::min(sprite_.Height() - 1, static_cast<int>(std::ceil(max.y + 1.0f)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // The edge fades over one pixel: a centre on the edge gets 0.5, one half a pixel
            // inside gets 1 and one half a pixel outside gets 0.
            const float coverage = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
            if (coverage <= 0.0f) {
                continue;
            }
            Vec4 c = shade ? shade(p) : color;
            c.w *= coverage;
            sprite_.BlendPixel(x, y, c);
        }
    }
}

void SpritePainter::FillRoundedRect(Vec2 min, Vec2 max, float radius, const Vec4& color) {
    Cover(min, max, color, [&](Vec2 p) { return RoundedRectDistance(p, min, max, radius); });
}

void SpritePainter::FillRoundedRectGradient(Vec2 min, Vec2 max, float radius, const Vec4& top,
                                            const Vec4& bottom) {
    // At least 1, so that a flat rectangle does not divide by zero.
    const float height = std::max(1.0f, max.y - min.y);
    Cover(
        min, max, top, [&](Vec2 p) { return RoundedRectDistance(p, min, max, radius); },
        [&](Vec2 p) {
            const float t = std::clamp((p.y - min.y) / height, 0.0f, 1.0f);
            return top + (bottom - top) * t;
        });
}

void SpritePainter::StrokeRoundedRect(Vec2 min, Vec2 max, float radius, float width,
                                      const Vec4& color) {
    Cover(min, max, color, [&](Vec2 p) {
        const float d = RoundedRectDistance(p, min, max, radius);
        // Negative only between the edge and width pixels inside it. With width 4, d = -1 gives
        // -1, in the stroke, while d = -6 gives 2, in the hollow middle.
        return std::max(d, -(d + width));
    });
}

void SpritePainter::FillCircle(Vec2 center, float radius, const Vec4& color) {
    Cover(center - Vec2{radius}, center + Vec2{radius}, color,
          [&](Vec2 p) { return glm::length(p - center) - radius; });
}

void SpritePainter::FillRing(Vec2 center, float inner, float outer, const Vec4& color) {
    Cover(center - Vec2{outer}, center + Vec2{outer}, color, [&](Vec2 p) {
        const float d = glm::length(p - center);
        return std::max(d - outer, inner - d);
    });
}

void SpritePainter::FillArc(Vec2 center, float inner, float outer, float from, float to,
                            const Vec4& color) {
    const float mid = (from + to) * 0.5f;
    const float halfSpan = std::abs(to - from) * 0.5f;
    Cover(center - Vec2{outer}, center + Vec2{outer}, color, [&](Vec2 p) {
        const Vec2 v = p - center;
        const float d = glm::length(v);
        const float ring = std::max(d - outer, inner - d);
        // Angular distance from the arc's middle, turned into pixels at this radius.
        float a = std::atan2(v.y, v.x) - mid;
        // Wraps the difference into -pi to pi so that arcs may cross the seam of atan2: a middle
        // of 3.0 and an angle of -3.0 differ by -6.0, which becomes about 0.28.
        a = std::remainder(a, 2.0f * std::numbers::pi_v<float>);
        const float angular = (std::abs(a) - halfSpan) * std::max(d, 1.0f);
        return std::max(ring, angular);
    });
}

void SpritePainter::StrokeLine(Vec2 a, Vec2 b, float width, const Vec4& color) {
    const float r = width * 0.5f;
    Cover(glm::min(a, b) - Vec2{r}, glm::max(a, b) + Vec2{r}, color,
          [&](Vec2 p) { return SegmentDistance(p, a, b) - r; });
}

void SpritePainter::FillPolygon(const std::vector<Vec2>& points, const Vec4& color) {
    if (points.size() < 3) {
        return;
    }
    Vec2 min = points.front();
    Vec2 max = points.front();
    for (const Vec2& p : points) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    Cover(min, max, color, [&](Vec2 p) {
        float nearest = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec2 a = points[i];
            const Vec2 b = points[j];
            nearest = std::min(nearest, SegmentDistance(p, a, b));
            // Counts edges crossed by a ray towards +x; an odd number means inside. Comparing with
            // > on both ends counts a shared vertex once and skips horizontal edges, so the
            // division never has a zero divisor.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside ? -nearest : nearest;
    });
}

} // namespace cw
