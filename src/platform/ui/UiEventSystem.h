#pragma once

// Turns this frame's pointers into UI events for one canvas: it sits on the canvas's
// node, fits the canvas to the screen every frame, sends presses to the pointer-down
// handlers, turns a press and a release on the same button into a click, and answers
// the input's pointer-over-UI question while it is active.
//
// A press goes to the element the pointer hits: the last element in drawing order
// (pre-order over the canvas's active descendants) whose graphic is a raycast target
// and whose rectangle holds the point. From there the press goes up to the first
// component that is a PointerDownHandler (a button is one). The mouse's primary button
// and every finger are separate pointers.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <map>

namespace cw {

class Button;
class Canvas;
class Input;

class UiEventSystem final : public Component {
public:
    // The element hit at a point in canvas units, or nullptr.
    Node* Raycast(Vec2 canvasPosition) const;
    // Whether a screen position (pixels) is over an element of this canvas.
    bool IsOverUI(Vec2 screenPosition) const;
    // The last button pressed (nullptr after a press that hit no button).
    Node* SelectedNode() const { return selected_.Get(); }

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    void PointerDown(int pointerId, Vec2 screenPosition);
    void PointerUp(int pointerId, Vec2 screenPosition, bool cancelled);
    void RaycastInto(const Node& node, Vec2 point, Node*& hit) const;

    Canvas* canvas_ = nullptr;
    Input* input_ = nullptr;
    WeakRef<Node> selected_;
    std::map<int, WeakRef<Button>> pressed_;
};

} // namespace cw
