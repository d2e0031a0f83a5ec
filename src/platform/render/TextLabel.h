#pragma once

// A text label in the 3D scene (the value on a cube's faces, the calculator's total,
// gate labels). Drawn facing along the node's forward axis.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

#include <string>
#include <utility>

namespace cw {

class TextLabel final : public Component {
public:
    explicit TextLabel(std::string text = "", float size = 1.0f, Vec4 color = Vec4{1.0f})
        : text_(std::move(text)), size_(size), color_(color) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // Height of a capital letter in world units.
    float Size() const { return size_; }
    void SetSize(float size) { size_ = size; }
    Vec4 Color() const { return color_; }
    void SetColor(const Vec4& color) { color_ = color; }
    // The widest the text may be drawn, in the node's units (0: no limit): a longer text is
    // drawn smaller so that it fits, e.g. four digits on a cube face.
    float FitWidth() const { return fitWidth_; }
    void SetFitWidth(float width) { fitWidth_ = width; }
    // Whether the label is drawn smaller when a camera close to it would show it running
    // past the sides of the screen, so that it is read whole.
    bool KeepOnScreen() const { return keepOnScreen_; }
    void SetKeepOnScreen(bool keep) { keepOnScreen_ = keep; }

private:
    std::string text_;
    float size_;
    Vec4 color_;
    float fitWidth_ = 0.0f;
    bool keepOnScreen_ = false;
};

} // namespace cw
