/*
 * Turns a touch, the mouse or the movement axes into a sideways steering value in swipeInputData_.
 * OnFrame first lets VisitTouches or ReadMouse decide which pointer, if any, is tracked in
 * touchId_. That pointer's offset from joystickCenterPos_ becomes dir; the axes are used while no
 * pointer is tracked. Comparing touchId_ before and after the reading gives the down and up flags.
 * A press that gets tracked also starts the run when it has not started yet.
 */
#include "movement/SwipeController.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"

#include <glm/geometric.hpp>

namespace {

// The sign as the steering rule counts it: +1 for 0 or more, -1 otherwise.
float SignOf(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

// Counts stationary reports, not frames: one resting finger reaches the limit in 10 frames, two
// resting fingers in 5.
constexpr std::int32_t kStationaryLimit = 10;

} // namespace

bool SwipeController::IsPointerOverUIObject(std::int32_t touchId) const {
    const cw::Input& input = CurrentInput();
    return input.IsPointerOverUI(touchControls_ ? touchId : cw::Input::kMousePointerId);
}

cw::Vec2 SwipeController::GetTouchPos(std::int32_t touchId) const {
    const cw::Input& input = CurrentInput();
    if (!touchControls_) {
        return input.MousePosition();
    }
    const cw::Touch* touch = input.FindTouch(touchId);
    return touch ? touch->position : joystickCenterPos_;
}

void SwipeController::OnLevelCompleted(std::int32_t /*level*/) {
    GetNode().SetActive(false);
}

void SwipeController::SetTouchControls(bool touchControls) {
    // Kept apart from touchControls_ so that a choice made before OnCreate is not overwritten by
    // the platform's default.
    forcedTouchControls_ = touchControls;
    touchControls_ = touchControls;
}

void SwipeController::OnCreate() {
    touchId_ = NO_TOUCH;
    const cw::RunningPlatform platform = cw::Application::Platform();
    touchControls_ = forcedTouchControls_.value_or(platform == cw::RunningPlatform::IOS ||
                                                   platform == cw::RunningPlatform::Android);
}

void SwipeController::OnActivate() {
    subscriptions_.Add(EventManager::onLevelCompleted, this, &SwipeController::OnLevelCompleted);
}

void SwipeController::OnDeactivate() {
    subscriptions_.Clear();
}

void SwipeController::OnStart() {
    swipeInputData_.swipeX = 0.0f;
    swipeInputData_.swipeInputType = swipeInputType_;
}

void SwipeController::OnFrame() {
    const cw::Input& input = CurrentInput();

    // Must be read before the touches or the mouse change touchId_, or no press or release would
    // be noticed below.
    const std::int32_t previousId = touchId_;
    swipeInputData_.fingerDeltaPos = 0.0f;
    swipeInputType_ = SwipeInputType::NO_MOVE;
    dirOld_ = dir;

    if (touchControls_) {
        // A tracked finger taken away without a lift stays tracked, its joystick at the
        // centre (GetTouchPos falls back to it), until some touch ends: the next lift of
        // any finger releases it, so steering is back after one more touch.
        VisitTouches(input);
    } else {
        ReadMouse(input);
    }

    if (touchId_ != NO_TOUCH) {
        const cw::Vec2 p = GetTouchPos(touchId_);
        const auto w = static_cast<float>(input.ScreenWidth());
        // Both axes are divided by the width, so a drag of 108 pixels on a 1080-pixel-wide screen
        // gives 0.1 times joystickScreenMult in either direction.
        dir = (joystickScreenMult / w) * (p - joystickCenterPos_);
        const float length = glm::length(dir);
        if (length > dirMax) {
            dir *= dirMax / length;
        }
        deltaDir = dir - dirOld_;
    } else {
        dir = cw::Vec2{0.0f, 0.0f};
        const float h = input.GetAxisRaw("Horizontal");
        const float v = input.GetAxisRaw("Vertical");
        // The test keeps a zero vector away from normalize, which would divide by zero. A diagonal
        // gets the same length, dirMax, as a single axis.
        if (h != 0.0f || v != 0.0f) {
            dir = glm::normalize(cw::Vec2{h, v}) * dirMax;
        }
        deltaDir = cw::Vec2{0.0f, 0.0f};
    }

    // If one finger lifts and another is adopted within the same frame, neither flag is set,
    // because tracking was on both before and after.
    if (previousId == NO_TOUCH) {
        isTouchDown = touchId_ != NO_TOUCH;
        isTouchUp = false;
    } else {
        isTouchDown = false;
        isTouchUp = touchId_ == NO_TOUCH;
    }
    isTouching = touchId_ != NO_TOUCH;

    if (dir.x > epsilon) {
        swipeInputType_ = SwipeInputType::RIGHT_MOVE;
    } else if (dir.x < -epsilon) {
        swipeInputType_ = SwipeInputType::LEFT_MOVE;
    } else {
        // Inside the dead zone the vertical part is dropped too, and the next frame's deltaDir is
        // measured from this zero.
        dir = cw::Vec2{0.0f, 0.0f};
    }

    // A finger resting too long stops steering although dir keeps its value; the next touch that
    // begins, moves or ends resets the count.
    swipeInputData_.swipeX = StationaryFrameCount_ < kStationaryLimit ? dir.x * speed_mult : 0.0f;
    swipeInputData_.swipeInputType = swipeInputType_;
}

void SwipeController::VisitTouches(const cw::Input& input) {
    for (const cw::Touch& touch : input.Touches()) {
        switch (touch.phase) {
        case cw::TouchPhase::Began:
            StationaryFrameCount_ = 0;
            if (touchId_ != NO_TOUCH || IsPointerOverUIObject(touch.fingerId)) {
                break;
            }
            StartRunIfIdle();
            Adopt(touch.fingerId, touch.position);
            break;
        case cw::TouchPhase::Moved:
            StationaryFrameCount_ = 0;
            // fingerDeltaPos is always 0 here, so only a finger that moved left passes.
            if (SignOf(swipeInputData_.fingerDeltaPos) == SignOf(touch.deltaPosition.x)) {
                break;
            }
            if (touchId_ != NO_TOUCH || IsPointerOverUIObject(touch.fingerId)) {
                break;
            }
            // A finger refused when it began, for example over the UI, can still be adopted here
            // once it is off the UI, but this path does not start the run.
            Adopt(touch.fingerId, touch.position);
            break;
        case cw::TouchPhase::Stationary:
            ++StationaryFrameCount_;
            break;
        case cw::TouchPhase::Ended:
            // Any finger that lifts stops the tracking, the tracked one or not.
            swipeInputData_.swipeX = 0.0f;
            StationaryFrameCount_ = 0;
            touchId_ = NO_TOUCH;
            break;
        case cw::TouchPhase::Cancelled:
            break;
        }
    }
}

void SwipeController::ReadMouse(const cw::Input& input) {
    if (input.GetMouseButtonDown(cw::MouseButton::Primary) && !IsPointerOverUIObject(touchId_)) {
        StartRunIfIdle();
        // The id 0 only marks the button as held, since GetTouchPos ignores the id in mouse mode.
        Adopt(0, input.MousePosition());
    }
    // Checked after the press, so a press and release in one frame leave nothing tracked.
    if (input.GetMouseButtonUp(cw::MouseButton::Primary)) {
        touchId_ = NO_TOUCH;
    }
}

void SwipeController::StartRunIfIdle() {
    GameManager* manager = GameManager::instance.Get();
    if (manager != nullptr && !manager->hasGameStarted) {
        manager->OnTapToPlay();
    }
}

void SwipeController::Adopt(std::int32_t id, cw::Vec2 position) {
    touchId_ = id;
    // The centre is where the pointer is adopted, so steering begins at zero and grows with the
    // distance from there.
    joystickCenterPos_ = position;
}

const cw::Input& SwipeController::CurrentInput() const {
    // A world without an input service reads as one where nothing is ever pressed.
    static const cw::Input kNoInput;
    const cw::Input* input = GetWorld().GetServices().input;
    return input != nullptr ? *input : kNoInput;
}
