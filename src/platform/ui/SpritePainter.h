#pragma once

// Draws anti-aliased shapes into a sprite: the game's UI sprites (panels, buttons,
// icons) are made with it at start-up instead of being loaded from image files.
// Coordinates are in sprite pixels, origin at the top-left corner, y down; a pixel's
// centre is at (x + 0.5, y + 0.5). Every shape is blended over what is already drawn.
#include "platform/runtime/Math.h"
#include "platform/ui/Sprite.h"

#include <functional>
#include <vector>

namespace cw {

class SpritePainter {
public:
    explicit SpritePainter(Sprite& sprite) : sprite_(sprite) {}

    // A rectangle with rounded corners (radius clamped to half the shorter side).
    void FillRoundedRect(Vec2 min, Vec2 max, float radius, const Vec4& color);
    // The same, with a vertical gradient from top to bottom.
    void FillRoundedRectGradient(Vec2 min, Vec2 max, float radius, const Vec4& top,
                                 const Vec4& bottom);
    // The outline of a rounded rectangle, width pixels wide, inside its edge.
    void StrokeRoundedRect(Vec2 min, Vec2 max, float radius, float width, const Vec4& color);
    void FillCircle(Vec2 center, float radius, const Vec4& color);
    // A ring between two radii.
    void FillRing(Vec2 center, float inner, float outer, const Vec4& color);
    // An arc of a ring from one angle to another (radians, 0 along +x, turning towards +y
    // on screen, that is clockwise as seen).
    void FillArc(Vec2 center, float inner, float outer, float from, float to, const Vec4& color);
    // A line with round ends.
    void StrokeLine(Vec2 a, Vec2 b, float width, const Vec4& color);
    // A filled polygon (any simple polygon, points in order).
    void FillPolygon(const std::vector<Vec2>& points, const Vec4& color);

private:
    // Blends color over every pixel by the coverage that distance() gives: the signed
    // distance of the pixel centre to the shape's edge (negative inside), over a box.
    void Cover(Vec2 min, Vec2 max, const Vec4& color, const std::function<float(Vec2)>& distance,
               const std::function<Vec4(Vec2)>& shade = {});

    Sprite& sprite_;
};

// Signed distance from p to a rounded rectangle (negative inside).
float RoundedRectDistance(Vec2 p, Vec2 min, Vec2 max, float radius);

} // namespace cw
