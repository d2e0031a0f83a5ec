#pragma once

// A press of a finger or of the mouse's primary button on the UI, and the interface of
// the components that receive it.
#include "platform/runtime/Math.h"

namespace cw {

class Node;

struct PointerEvent {
    // A finger id, or Input::kMousePointerId for the mouse.
    int pointerId = 0;
    // Where the pointer is, in canvas units.
    Vec2 position{0.0f};
    // The element the pointer hit.
    Node* hitNode = nullptr;
    // The element currently selected: the last button pressed (nullptr when none).
    Node* selectedNode = nullptr;
};

// A component that reacts to a press on its element (or on a descendant that does not
// react itself). The press goes to the first such component from the hit element up.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& eventData) = 0;
};

} // namespace cw
