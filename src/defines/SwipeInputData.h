#pragma once

// The steering sample of the swipe input, handed to the stack mover every frame.
#include <cstdint>

// This frame's steering direction.
enum class SwipeInputType : std::int32_t { RIGHT_MOVE = 0, LEFT_MOVE = 1, NO_MOVE = 2 };

// A steering sample (a value record, copied on every hand-over).
struct SwipeInputData {
    // Horizontal steering value: dir.x times the speed multiplier, or 0.
    float swipeX = 0.0f;
    // This frame's direction.
    SwipeInputType swipeInputType = SwipeInputType::NO_MOVE;
    // Reset to 0 at the start of every frame.
    float fingerDeltaPos = 0.0f;
};
