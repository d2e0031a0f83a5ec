#pragma once

// Moves its node sideways (world x) under the player's drag, every frame (OnFrame):
//   - by the horizontal drag since the previous frame: the average movement of the
//     fingers on the screen (those that touched down this frame have not moved yet and
//     are left out), or, with no finger down, the mouse pointer's movement while the
//     primary button is held (not in the frame it went down). A drag across the whole
//     screen width moves the node unitsPerScreenWidth world units;
//   - and by the "Horizontal" input axis at axisSpeed units per second. This is how the
//     desktop's arrow keys (and A/D) steer the avatar: the swipe input's own keyboard
//     sample moves nothing, it only feeds the stack mover's sample.
// Switched off (SetEnabled(false)) it moves nothing. Use with ConstrainToCollider added
// after it on the same node (see there for the order within a frame).
#include "platform/runtime/Component.h"

namespace cw {

class DragTranslate final : public Component {
public:
    // World units moved by a drag across the whole screen width.
    float unitsPerScreenWidth = 17.0f;
    // World units per second at full deflection of the "Horizontal" axis.
    float axisSpeed = 10.0f;

    DragTranslate() = default;
    DragTranslate(float unitsPerScreenWidthValue, float axisSpeedValue)
        : unitsPerScreenWidth(unitsPerScreenWidthValue), axisSpeed(axisSpeedValue) {}

    // Applies this frame's drag and axis movement.
    void OnFrame() override;
};

} // namespace cw
