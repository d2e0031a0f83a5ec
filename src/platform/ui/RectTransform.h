#pragma once

// The rectangle of a UI node, laid out inside its parent's rectangle (the canvas for a
// top-level element). Positions are in canvas units (reference pixels), origin at the
// bottom-left corner, x to the right and y up, like screen positions.
//
// Layout: the anchors are fractions of the parent's rectangle (0,0 its bottom-left, 1,1
// its top-right). The rectangle's size is the anchors' span of the parent plus
// sizeDelta; its pivot (a fraction of its own size) sits at anchoredPosition from the
// point the anchors give for the pivot. Anchors together (min == max) give a fixed-size
// element placed relative to one point of the parent; anchors apart stretch it.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/StructureStamp.h"

namespace cw {

class Canvas;

// An axis-aligned rectangle in canvas units.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Inclusive of the lower edges, exclusive of the upper ones.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
};

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 sizeDelta{100.0f};
    Vec2 anchoredPosition{0.0f};

    // Sets both anchors to one point of the parent.
    void SetAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }
    // Stretches over the whole parent, inset by the given margin on every side.
    void Stretch(float margin = 0.0f);

    // The rectangle in canvas units (the parent chain up to the canvas laid out first).
    UiRect WorldRect() const;
    // The rectangle given the parent's rectangle.
    UiRect RectIn(const UiRect& parent) const;
    // Width and height of the rectangle.
    Vec2 Size() const { return WorldRect().Size(); }

private:
    // What the parent lays this rectangle out in: its canvas, else its rectangle, else
    // (neither, or no parent) the reference area. Looked up again only when the world's
    // structure has changed, since the HUD asks for its rectangles every frame.
    void FindLayoutParent() const;

    mutable StructureStamp parentStamp_;
    mutable const Canvas* parentCanvas_ = nullptr;
    mutable const RectTransform* parentRect_ = nullptr;
};

} // namespace cw
