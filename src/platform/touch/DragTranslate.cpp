#include "platform/touch/DragTranslate.h"

#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"

namespace cw {
namespace {

// This frame's horizontal drag in pixels: the fingers' average movement, or the mouse's
// while its primary button is held.
float HorizontalDragPixels(const Input& input) {
    if (input.TouchCount() > 0) {
        float sum = 0.0f;
        int counted = 0;
        for (const Touch& touch : input.Touches()) {
            if (touch.phase != TouchPhase::Began) {
                sum += touch.deltaPosition.x;
                ++counted;
            }
        }
        return counted > 0 ? sum / static_cast<float>(counted) : 0.0f;
    }
    // The pointer's way to the point where the button went down is not a drag.
    if (input.GetMouseButton(MouseButton::Primary) &&
        !input.GetMouseButtonDown(MouseButton::Primary)) {
        return input.MouseDelta().x;
    }
    return 0.0f;
}

} // namespace

void DragTranslate::OnFrame() {
    const Input* input = GetWorld().GetServices().input;
    if (input == nullptr) {
        return;
    }
    const float drag = HorizontalDragPixels(*input) / static_cast<float>(input->ScreenWidth()) *
                       unitsPerScreenWidth;
    const float axis =
        input->GetAxisRaw("Horizontal") * axisSpeed * GetWorld().GetTime().DeltaTime();
    const float dx = drag + axis;
    if (dx != 0.0f) {
        GetNode().Translate(Vec3{dx, 0.0f, 0.0f});
    }
}

} // namespace cw
