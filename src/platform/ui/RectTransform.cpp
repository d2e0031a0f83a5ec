/*
 * Turns anchors, pivot and offsets into a rectangle in canvas units. WorldRect climbs to the
 * parent's rectangle, recursively until a canvas or the reference area ends the chain, and RectIn
 * does the arithmetic for one level.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

namespace cw {

void RectTransform::Stretch(float margin) {
    anchorMin = Vec2{0.0f};
    anchorMax = Vec2{1.0f};
    pivot = Vec2{0.5f};
    anchoredPosition = Vec2{0.0f};
    // The anchors already span the parent, so the margin is taken off twice: 10 in a parent 200
    // wide leaves 180, from 10 to 190.
    sizeDelta = Vec2{-2.0f * margin};
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const Vec2 parentSize = parent.Size();
    const Vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
    const Vec2 anchorLow = parent.min + anchorMin * parentSize;
    const Vec2 anchorHigh = parent.min + anchorMax * parentSize;
    // The pivot also picks the point between the anchors that anchoredPosition is measured from.
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const Vec2 min = pivotPoint - size * pivot;
    return {min, min + size};
}

void RectTransform::FindLayoutParent() const {
    parentStamp_.Take(GetWorld());
    parentCanvas_ = nullptr;
    parentRect_ = nullptr;
    if (const Node* parent = GetNode().Parent()) {
        parentCanvas_ = parent->GetComponent<Canvas>();
        if (parentCanvas_ == nullptr) {
            parentRect_ = parent->GetComponent<RectTransform>();
        }
    }
}

UiRect RectTransform::WorldRect() const {
    if (!parentStamp_.Matches(GetWorld())) {
        FindLayoutParent();
    }
    if (parentCanvas_ != nullptr) {
        return RectIn(parentCanvas_->Rect());
    }
    if (parentRect_ != nullptr) {
        return RectIn(parentRect_->WorldRect());
    }
    // No parent, or a UI element under a plain node: laid out in the reference area.
    return RectIn({Vec2{0.0f}, Canvas::kReferenceSize});
}

} // namespace cw
