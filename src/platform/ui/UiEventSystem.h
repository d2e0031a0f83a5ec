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
//
// A press that lands inside a button always belongs to that button. One that would go
// to no button goes to the nearest interactable button within a finger's width
// (Canvas::TouchSlop) whose nearest part is not covered by another element; a release
// counts as over the button by the same rule.
//
// A press belongs to the screen it was made on. The canvas takes presses only once it
// has been on screen (drawn once, from its second frame) for kSettleSeconds, the
// double-tap time: a press made before it was drawn, or so soon after that it was aimed
// at what was there before (the second tap of a double tap on a button that changed the
// screen), stops at the canvas and acts on nothing. A canvas that is switched off and on
// again is a new screen.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <map>
#include <optional>

namespace cw {

class Button;
class Canvas;
class Input;

class UiEventSystem final : public Component {
public:
    // How long a canvas must have been on screen before it takes presses.
    static constexpr double kSettleSeconds = 0.3;

    // The element hit at a point in canvas units, or nullptr.
    Node* Raycast(Vec2 canvasPosition) const;
    // Whether a screen position (pixels) is over an element of this canvas.
    bool IsOverUI(Vec2 screenPosition) const;
    // The last button pressed (nullptr after a press that hit no button).
    Node* SelectedNode() const { return selected_.Get(); }
    // Whether a press made now acts: the canvas has been on screen long enough.
    bool TakesPresses() const;

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    // Where a press at a point goes: the element hit and the handler that takes it.
    struct Target {
        Node* hit = nullptr;
        Component* handler = nullptr;
    };

    void PointerDown(int pointerId, Vec2 screenPosition);
    void PointerUp(int pointerId, Vec2 screenPosition, bool cancelled);
    Target Resolve(Vec2 point) const;
    // The first active PointerDownHandler from the node up to the canvas, or nullptr.
    Component* HandlerOf(Node* node) const;
    void RaycastInto(const Node& node, Vec2 point, Node*& hit) const;
    void NearestButtonInto(const Node& node, Vec2 point, float& distance, Button*& nearest) const;

    Canvas* canvas_ = nullptr;
    Input* input_ = nullptr;
    WeakRef<Node> selected_;
    std::map<int, WeakRef<Button>> pressed_;
    // Frames run since the canvas was switched on (counted up to 2), and when it had been
    // drawn once.
    int framesShown_ = 0;
    std::optional<double> drawnAt_;
};

} // namespace cw
