#pragma once

// The vocabulary of the engine's input: touch phases, touches, mouse buttons and keys.
// Screen positions are in pixels with the origin at the bottom-left corner and y up
// (a backend whose events count y downwards flips them before injecting).
#include "platform/runtime/Math.h"

#include <cstdint>

namespace cw {

// Where a touch stands in the current frame.
enum class TouchPhase : std::int32_t {
    // The finger touched down this frame.
    Began = 0,
    // The finger moved this frame.
    Moved = 1,
    // The finger is down and did not move this frame.
    Stationary = 2,
    // The finger lifted this frame (reported for this one frame, then gone).
    Ended = 3,
    // The system took the touch away this frame (reported for one frame, then gone).
    Cancelled = 4,
};

// One finger on the screen, as the current frame sees it.
struct Touch {
    // The finger's id (0 or more), unique among the fingers down at a time.
    int fingerId = 0;
    // Position in pixels.
    Vec2 position{0.0f};
    // Movement in pixels since the previous frame (zero in the frame it began).
    Vec2 deltaPosition{0.0f};
    // This frame's phase.
    TouchPhase phase = TouchPhase::Began;
};

// The mouse buttons; Primary is the one the game reads.
enum class MouseButton : std::int32_t { Primary = 0, Secondary = 1, Middle = 2 };
// Number of mouse buttons.
inline constexpr int kMouseButtonCount = 3;

// Keyboard keys, by the engine's own codes (the windowed backend maps its key codes to
// these).
enum class Key : std::int32_t {
    Left,
    Right,
    Up,
    Down,
    A,
    D,
    W,
    S,
    Space,
    Return,
    Escape,
    Count, // number of keys, not a key
};

} // namespace cw
