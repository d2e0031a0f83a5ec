/*
 * Walks a canvas's node tree and appends its images and texts to a batch in painting order. Paint
 * first collects the tints of active buttons over the whole tree, then descends again with a
 * transform that each scaled node extends for its subtree. Images become quads multiplied by their
 * button tints, while texts become a blurred shadow followed by sharp glyphs. The tint list and
 * glyph buffer are members reused between calls.
 */
#include "platform/render/gl/ui/UiCanvasPainter.h"

#include "platform/runtime/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextFit.h"

namespace cw {

void UiCanvasPainter::Paint(Canvas& canvas, int width, int height, UiBatch& batch) {
    // The size is handed over first, because the scale factor and the node rectangles are read
    // only after it.
    canvas.SetScreenSize(Vec2{static_cast<float>(width), static_cast<float>(height)});
    const Node& root = canvas.GetNode();
    if (!root.ActiveInHierarchy() || root.IsDestroying()) {
        return;
    }
    buttonTints_.clear();
    // A separate pass is needed because a button may target an image that is painted before the
    // button's own node is reached.
    CollectButtonTints(root);
    const UiTransform toPixels{Vec2{canvas.ScaleFactor()}, Vec2{0.0f}};
    // Painting starts at the children, so graphics on the canvas node itself are not drawn.
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        PaintNode(*root.Child(i), toPixels, batch);
    }
}

// Picks a shadow that contrasts with the text: pure green has luminance 0.587 and gets black, pure
// red has 0.299 and gets white. Scaling by the text's alpha makes the shadow fade along with it.
Vec4 UiCanvasPainter::ShadowColor(const Vec4& textColor) {
    const float luminance = 0.299f * textColor.x + 0.587f * textColor.y + 0.114f * textColor.z;
    return luminance >= 0.5f ? Vec4{0.0f, 0.0f, 0.0f, 0.5f * textColor.w}
                             : Vec4{1.0f, 1.0f, 1.0f, 0.4f * textColor.w};
}

void UiCanvasPainter::CollectButtonTints(const Node& node) {
    if (!node.ActiveInHierarchy() || node.IsDestroying()) {
        return;
    }
    for (const Button* button : node.GetComponents<Button>()) {
        if (!button->IsActiveAndEnabled()) {
            continue;
        }
        const Image* target =
            button->targetGraphic != nullptr ? button->targetGraphic : node.GetComponent<Image>();
        if (target != nullptr) {
            buttonTints_.emplace_back(target, button->CurrentTint());
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        CollectButtonTints(*node.Child(i));
    }
}

// Tints of several buttons sharing an image multiply, so 0.5 and 0.8 give 0.4; an image no button
// targets keeps its colour.
Vec4 UiCanvasPainter::ButtonTint(const Image& image) const {
    Vec4 tint{1.0f};
    for (const auto& [target, look] : buttonTints_) {
        if (target == &image) {
            tint *= look;
        }
    }
    return tint;
}

void UiCanvasPainter::PaintNode(const Node& node, const UiTransform& parent, UiBatch& batch) {
    if (!node.ActiveInHierarchy() || node.IsDestroying()) {
        return;
    }
    // A node without a RectTransform draws nothing itself but passes its parent's transform on to
    // its children.
    UiTransform transform = parent;
    if (const auto* rectTransform = node.GetComponent<RectTransform>()) {
        const UiRect rect = rectTransform->WorldRect();
        const Vec3 scale = node.LocalScale();
        // Scaling about the centre leaves that point in place: with centre 100 and scale 2 the
        // offset is -100, so 110 maps to 120. The parent's transform is applied afterwards, and
        // children inherit the result.
        transform = parent.After(UiTransform::ScaleAbout(rect.Center(), Vec2{scale.x, scale.y}));
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            const Component* component = node.ComponentAt(i);
            if (!component->Enabled()) {
                continue;
            }
            if (const auto* image = dynamic_cast<const Image*>(component)) {
                PaintImage(*image, rect, transform, batch);
            } else if (const auto* text = dynamic_cast<const Text*>(component)) {
                PaintText(*text, rect, transform, batch);
            }
        }
    }
    // Children come after the node's own graphics, so they are drawn on top of them.
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        PaintNode(*node.Child(i), transform, batch);
    }
}

void UiCanvasPainter::PaintImage(const Image& image, const UiRect& rect,
                                 const UiTransform& transform, UiBatch& batch) {
    const Vec4 color = image.color * ButtonTint(image);
    if (color.w <= 0.0f) {
        return;
    }
    Vec2 max = rect.max;
    float uRight = 1.0f;
    if (image.fillMethod == Image::FillMethod::Horizontal) {
        const float fill = image.FillAmount();
        if (fill <= 0.0f) {
            return;
        }
        // Geometry and texture coordinate are cut by the same fraction, so the sprite is cropped,
        // not squeezed: a fill of 0.25 on a 200 wide rect draws 50 units with u from 0 to 0.25.
        max.x = rect.min.x + (rect.max.x - rect.min.x) * fill;
        uRight = fill;
    }
    if (const SharedSprite& sprite = image.GetSprite()) {
        batch.AddQuad(textures_(sprite), transform, rect.min, max, Vec2{0.0f}, Vec2{uRight, 1.0f},
                      Premultiply(color));
    } else {
        // Giving both corners the same coordinate makes the whole quad sample one spot, leaving a
        // plain colour. Using the atlas texture lets it share a run with neighbouring text.
        const Vec2 white = atlas_.WhiteUv();
        batch.AddQuad(atlas_.Texture(), transform, rect.min, max, white, white, Premultiply(color));
    }
}

void UiCanvasPainter::PaintText(const Text& text, const UiRect& rect, const UiTransform& transform,
                                UiBatch& batch) {
    if (text.GetText().empty() || text.fontSize <= 0.0f || text.color.w <= 0.0f) {
        return;
    }
    TextLayout layout;
    layout.lineHeight = DrawnFontSize(text, rect.Size(), measure_);
    layout.vertical = TextVertical::Middle;
    layout.bold = text.bold;
    Vec2 anchor = rect.Center();
    switch (text.alignment) {
    case Text::Alignment::Left:
        layout.align = TextAlign::Left;
        anchor.x = rect.min.x;
        break;
    case Text::Alignment::Center:
        layout.align = TextAlign::Center;
        break;
    case Text::Alignment::Right:
        layout.align = TextAlign::Right;
        anchor.x = rect.max.x;
        break;
    }
    glyphs_.clear();
    // The shadow goes in first so that the text covers it, and its offset grows with the line
    // height to keep the same proportion at any size.
    atlas_.AppendText(glyphs_, text.GetText(), anchor + kShadowOffset * layout.lineHeight, layout);
    batch.AddGlyphs(atlas_.Texture(), transform, glyphs_, Premultiply(ShadowColor(text.color)),
                    kShadowBlur);
    glyphs_.clear();
    atlas_.AppendText(glyphs_, text.GetText(), anchor, layout);
    batch.AddGlyphs(atlas_.Texture(), transform, glyphs_, Premultiply(text.color));
}

} // namespace cw
