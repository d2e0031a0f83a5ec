#pragma once

// The UI's vertices for one frame and the runs of them that share a texture: each run is
// one draw call, so the drawer switches texture (and draws) only where the next element
// needs another one.
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/runtime/Math.h"

#include <vector>

namespace cw {

// One vertex of the UI: position in pixels (origin bottom-left, y up), texture coordinate,
// premultiplied colour and the blur radius in texels (0 = a sharp sample).
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
    float blur = 0.0f;
};

// Vertices [first, first + count) drawn with one texture.
struct UiDrawRun {
    unsigned int texture = 0;
    int first = 0;
    int count = 0;
};

// An axis-aligned mapping of positions: p * scale + offset. UI elements only ever scale
// and move, so this is the whole of a node's drawing transform.
struct UiTransform {
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};

    Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    // This transform applied after other.
    UiTransform After(const UiTransform& other) const {
        return {scale * other.scale, scale * other.offset + offset};
    }
    // Scaling by s about a centre point.
    static UiTransform ScaleAbout(Vec2 centre, Vec2 s) { return {s, centre - centre * s}; }
};

class UiBatch {
public:
    // Empties the batch for the next frame.
    void Clear();

    // A rectangle (min and max corners after the transform) with the texture coordinates
    // of its top-left and bottom-right corners (sprite rows run from the top).
    void AddQuad(unsigned int texture, const UiTransform& transform, Vec2 min, Vec2 max,
                 Vec2 uvTopLeft, Vec2 uvBottomRight, const Vec4& premultipliedColor,
                 float blur = 0.0f);
    // Glyph quads from the atlas, moved by transform.
    void AddGlyphs(unsigned int texture, const UiTransform& transform,
                   const std::vector<GlyphVertex>& glyphs, const Vec4& premultipliedColor,
                   float blur = 0.0f);

    // The vertices and their runs, in drawing order.
    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<UiDrawRun>& Runs() const { return runs_; }

private:
    // Extends the last run or starts a new one for texture.
    void Use(unsigned int texture, int vertexCount);

    std::vector<UiVertex> vertices_;
    std::vector<UiDrawRun> runs_;
};

// Straight colour to premultiplied.
inline Vec4 Premultiply(const Vec4& c) {
    return Vec4{c.x * c.w, c.y * c.w, c.z * c.w, c.w};
}

} // namespace cw
