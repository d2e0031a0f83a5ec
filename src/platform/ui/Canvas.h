#pragma once

// The root of a UI tree. The canvas is laid out at a portrait reference resolution of
// 1080 x 1920 and scaled to the screen: the scale keeps the whole reference area on
// screen (the smaller of the width and height ratios) and the canvas grows along the
// other axis, so elements anchored to an edge stay on that edge on any screen shape.
//
// UI elements are the canvas node's descendants that carry a RectTransform; an element
// is drawn after its parent and after its earlier siblings (sibling order is drawing
// order, the last child on top).
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/ui/RectTransform.h"

namespace cw {

class Canvas final : public Component {
public:
    static constexpr Vec2 kReferenceSize{1080.0f, 1920.0f};
    // A fingertip's width, and the width of the phone the screen's short side is taken
    // to be: the touch slop below is the one in the other scaled to the canvas.
    static constexpr float kFingerMillimetres = 8.0f;
    static constexpr float kPhoneWidthMillimetres = 68.0f;

    // The screen size in pixels the canvas is fitted to (the input's screen size).
    void SetScreenSize(Vec2 pixels);
    Vec2 ScreenSize() const { return screen_; }
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas's size in canvas units (the reference size grown along one axis).
    Vec2 Size() const { return screen_ / ScaleFactor(); }
    UiRect Rect() const { return {Vec2{0.0f}, Size()}; }
    // A finger's width in canvas units: how far from a button a press still counts for
    // it. The screen's short side is taken as a phone's width, so the slop is the same
    // on the finger in portrait and in landscape (where the canvas is scaled down and
    // its buttons are smaller on the glass).
    float TouchSlop() const;

    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / ScaleFactor(); }
    Vec2 CanvasToScreen(Vec2 units) const { return units * ScaleFactor(); }

private:
    Vec2 screen_ = kReferenceSize;
};

} // namespace cw
