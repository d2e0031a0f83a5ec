#pragma once

// What a UI element shows: an image or a text. Both have a colour (with alpha) and can
// be the target of pointer hits.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/ui/Sprite.h"

#include <string>
#include <utility>

namespace cw {

class Graphic : public Component {
public:
    // The colour the element is drawn in (an image's sprite is multiplied by it).
    Vec4 color{1.0f};
    // Whether pointer hits stop at this element (and so count as over the UI).
    bool raycastTarget = true;
};

class Image final : public Graphic {
public:
    // How much of a filled image is drawn, from its left edge.
    enum class FillMethod { None, Horizontal };

    Image() = default;
    explicit Image(SharedSprite sprite, Vec4 tint = Vec4{1.0f}) : sprite_(std::move(sprite)) {
        color = tint;
    }

    // The picture shown; none draws a flat rectangle in the colour.
    const SharedSprite& GetSprite() const { return sprite_; }
    void SetSprite(SharedSprite sprite) { sprite_ = std::move(sprite); }

    FillMethod fillMethod = FillMethod::None;
    // 0 to 1, how much of the image a filled image draws; held within 0 to 1.
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

private:
    SharedSprite sprite_;
    float fillAmount_ = 1.0f;
};

class Text final : public Graphic {
public:
    enum class Alignment { Left, Center, Right };

    Text() { raycastTarget = false; }
    explicit Text(std::string text, float size = 48.0f, Vec4 tint = Vec4{1.0f})
        : fontSize(size), text_(std::move(text)) {
        color = tint;
        raycastTarget = false;
    }

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Height of the font (its line height) in canvas units; with bestFit, the largest.
    float fontSize = 48.0f;
    // Whether a text too wide or too tall for its rectangle is drawn smaller, down to
    // minFontSize, instead of running past it (the size is then the largest that fits).
    bool bestFit = true;
    // The smallest a best-fit text is drawn at, in canvas units.
    float minFontSize = 24.0f;
    Alignment alignment = Alignment::Center;
    bool bold = false;

private:
    std::string text_;
};

} // namespace cw
