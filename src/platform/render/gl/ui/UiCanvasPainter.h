#pragma once

// Turns one canvas's UI tree into batched quads: images (sprite or flat colour, tint,
// button look, horizontal fill) and texts (best fit in their rectangle, with a soft shadow
// for readability), in
// drawing order: an element after its parent and its earlier siblings. A node's local
// scale scales it and everything under it about its rectangle's centre. Needs no GL: the
// textures come from the glyph atlas and from the sprite-texture function.
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/render/gl/ui/UiBatch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

#include <functional>
#include <utility>
#include <vector>

namespace cw {

class Canvas;
class Image;
class Node;
class Text;

class UiCanvasPainter {
public:
    // Gives the texture of a sprite (uploading it if needed).
    using SpriteTextures = std::function<unsigned int(const SharedSprite&)>;

    // Offset of a text's shadow, in line heights (right and down).
    static constexpr Vec2 kShadowOffset{0.035f, -0.055f};
    // Blur radius of the shadow, in atlas texels.
    static constexpr float kShadowBlur = 5.0f;

    UiCanvasPainter(const GlyphAtlas& atlas, SpriteTextures textures)
        : atlas_(atlas), measure_(atlas.Measurer()), textures_(std::move(textures)) {}

    // Fits the canvas to width x height pixels and appends its active elements.
    void Paint(Canvas& canvas, int width, int height, UiBatch& batch);

    // The shadow colour (straight alpha) under a text of the given colour: dark under
    // light text, light under dark text.
    static Vec4 ShadowColor(const Vec4& textColor);

private:
    void CollectButtonTints(const Node& node);
    void PaintNode(const Node& node, const UiTransform& parent, UiBatch& batch);
    void PaintImage(const Image& image, const UiRect& rect, const UiTransform& transform,
                    UiBatch& batch);
    void PaintText(const Text& text, const UiRect& rect, const UiTransform& transform,
                   UiBatch& batch);
    Vec4 ButtonTint(const Image& image) const;

    const GlyphAtlas& atlas_;
    MeasureText measure_;
    SpriteTextures textures_;
    // The look of every active button, by the image it tints.
    std::vector<std::pair<const Image*, Vec4>> buttonTints_;
    std::vector<GlyphVertex> glyphs_;
};

} // namespace cw
