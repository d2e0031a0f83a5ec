/*
 * Appends transformed triangles to one vertex list while Use tracks which stretch of it belongs to
 * which texture.
 */
#include "platform/render/gl/ui/UiBatch.h"

namespace cw {

void UiBatch::Clear() {
    vertices_.clear();
    runs_.clear();
}

// Must run before the vertices are appended, since a new run starts at the current list size.
// Quads with textures 5, 5, 7 give runs of 12 vertices from 0 and 6 from 12.
void UiBatch::Use(unsigned int texture, int vertexCount) {
    if (runs_.empty() || runs_.back().texture != texture) {
        runs_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    }
    runs_.back().count += vertexCount;
}

void UiBatch::AddQuad(unsigned int texture, const UiTransform& transform, Vec2 min, Vec2 max,
                      Vec2 uvTopLeft, Vec2 uvBottomRight, const Vec4& premultipliedColor,
                      float blur) {
    Use(texture, 6);
    const Vec2 a = transform.Apply(min);
    const Vec2 b = transform.Apply(max);
    // Positions have y up but sprite rows run downward, so the bottom vertices take the
    // bottom-right corner's v.
    const UiVertex bl{{a.x, a.y}, {uvTopLeft.x, uvBottomRight.y}, premultipliedColor, blur};
    const UiVertex br{{b.x, a.y}, {uvBottomRight.x, uvBottomRight.y}, premultipliedColor, blur};
    const UiVertex tr{{b.x, b.y}, {uvBottomRight.x, uvTopLeft.y}, premultipliedColor, blur};
    const UiVertex tl{{a.x, b.y}, {uvTopLeft.x, uvTopLeft.y}, premultipliedColor, blur};
    vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

void UiBatch::AddGlyphs(unsigned int texture, const UiTransform& transform,
                        const std::vector<GlyphVertex>& glyphs, const Vec4& premultipliedColor,
                        float blur) {
    // Returning before Use avoids an empty run, which would also split the runs around it.
    if (glyphs.empty()) {
        return;
    }
    Use(texture, static_cast<int>(glyphs.size()));
    for (const GlyphVertex& g : glyphs) {
        vertices_.push_back({transform.Apply(g.position), g.uv, premultipliedColor, blur});
    }
}

} // namespace cw
