#pragma once

// The queue through which raw input reaches the engine: the windowed backend feeds it
// from the window system's events, headless runs from a script or the autoplay player.
// Events are kept in the order they were injected; Input::BeginFrame takes them all and
// turns them into the next frame's state.
#include "platform/input/InputTypes.h"
#include "platform/runtime/Math.h"

#include <cstdint>
#include <vector>

namespace cw {

// One injected event.
struct InputEvent {
    enum class Kind : std::int32_t {
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        MouseMove,
        MouseDown,
        MouseUp,
        KeyDown,
        KeyUp,
        ScreenResize,
    };
    Kind kind = Kind::MouseMove;
    // Finger id, mouse button or key code (by kind); unused otherwise.
    int code = 0;
    // Position in pixels (fingers and mouse), or width and height (screen resize).
    Vec2 position{0.0f};
};

class InputSource {
public:
    // A finger touched down at a screen position (pixels).
    void FingerDown(int fingerId, Vec2 position);
    // A finger that is down moved to a screen position.
    void FingerMove(int fingerId, Vec2 position);
    // A finger lifted at a screen position.
    void FingerUp(int fingerId, Vec2 position);
    // The system took a finger's touch away (no lift).
    void FingerCancel(int fingerId);
    // The mouse pointer moved to a screen position.
    void MouseMove(Vec2 position);
    // A mouse button went down with the pointer at a screen position.
    void MouseDown(MouseButton button, Vec2 position);
    // A mouse button went up with the pointer at a screen position.
    void MouseUp(MouseButton button, Vec2 position);
    // A key went down / up.
    void KeyDown(Key key);
    void KeyUp(Key key);
    // The screen (window) now measures width by height pixels.
    void ScreenResize(int width, int height);

    // The events injected since the last take, in order; the queue is left empty.
    std::vector<InputEvent> TakeEvents();
    // Number of events waiting.
    std::size_t Pending() const { return events_.size(); }

private:
    void Push(InputEvent::Kind kind, int code, Vec2 position);

    std::vector<InputEvent> events_;
};

} // namespace cw
