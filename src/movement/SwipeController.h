#pragma once

// The game's own reader of the pointer: the touch screen on a phone, the mouse (and the
// keyboard axes) everywhere else. While its node is active, every frame it
//   1. starts the run when a press begins outside the UI and the game manager reports
//      that the game has not started;
//   2. tracks one steering finger and turns its offset from the point where it first
//      touched into a steering sample: a virtual joystick vector dir, a direction with a
//      dead zone, and the SwipeInputData record the stack mover takes every frame;
//   3. switches its own node off when the level is completed, which ends all further
//      input handling for the level.
// The avatar's sideways position is not computed here (the touch components on the
// avatar node move it). Input comes from the world's services (cw::Input); without one
// it sees no input at all.
#include "defines/SwipeInputData.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

#include <cstdint>
#include <optional>

namespace cw {
class Input;
} // namespace cw

class SwipeController final : public cw::Component {
public:
    // The joystick vector of this frame, length at most dirMax.
    cw::Vec2 dir{0.0f, 0.0f};
    // Change of dir since the previous frame.
    cw::Vec2 deltaDir{0.0f, 0.0f};
    // True only in the frame in which tracking began.
    bool isTouchDown = false;
    // True only in the frame in which tracking ended.
    bool isTouchUp = false;
    // True while a finger or the mouse button is tracked.
    bool isTouching = false;
    // Largest length of dir.
    float dirMax = 6.0f;
    // A drag across the whole screen width gives a joystick length of this before the cap.
    float joystickScreenMult = 20.0f;

private:
    // dir of the previous frame.
    cw::Vec2 dirOld_{0.0f, 0.0f};

public:
    // touchId when nothing is tracked.
    static constexpr std::int32_t NO_TOUCH = -1;

private:
    // Finger id of the tracked touch, 0 for the mouse, NO_TOUCH for none.
    std::int32_t touchId_ = NO_TOUCH;
    // Screen position in pixels where tracking began (the joystick centre).
    cw::Vec2 joystickCenterPos_{0.0f, 0.0f};
    // True on a phone: touches are read; false: the mouse is read. Set on creation.
    bool touchControls_ = false;

public:
    // Factor from dir.x to swipeX.
    float speed_mult = 1.0f;
    // Half-width of the dead zone on dir.x.
    static constexpr float epsilon = 0.7f;

private:
    // This frame's direction.
    SwipeInputType swipeInputType_ = SwipeInputType::NO_MOVE;
    // This frame's sample; all zero until the first frame.
    SwipeInputData swipeInputData_{0.0f, static_cast<SwipeInputType>(0), 0.0f};
    // Touch phases reported stationary since the last began, moved or ended phase.
    std::int32_t StationaryFrameCount_ = 0;

public:
    // A copy of this frame's sample.
    SwipeInputData GetSwipeInputData() const { return swipeInputData_; }
    // This frame's direction.
    SwipeInputType GetSwipeInputDirection() const { return swipeInputType_; }
    // True when the pointer is over the UI: with touch controls the finger touchId, else
    // the mouse (the argument is then ignored).
    bool IsPointerOverUIObject(std::int32_t touchId) const;
    // Screen position in pixels: with touch controls the current touch of finger
    // touchId (the joystick centre when no current touch has that id), else the mouse.
    cw::Vec2 GetTouchPos(std::int32_t touchId) const;
    // Handler of onLevelCompleted: deactivates this component's node.
    void OnLevelCompleted(std::int32_t level);

    // Chooses the touch path (true) or the mouse path (false) instead of the running
    // platform, for headless touch playback and tests; kept over the choice on creation.
    void SetTouchControls(bool touchControls);
    // Whether touches (true) or the mouse (false) are read.
    bool TouchControls() const { return touchControls_; }

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    // Step 2 of the update: the visit of the current touches.
    void VisitTouches(const cw::Input& input);
    // Step 3: the mouse button.
    void ReadMouse(const cw::Input& input);
    // Starts the run through the game manager while it has not started.
    static void StartRunIfIdle();
    // Makes a touch (or the mouse) the tracked one.
    void Adopt(std::int32_t id, cw::Vec2 position);
    const cw::Input& CurrentInput() const;

    std::optional<bool> forcedTouchControls_;
    cw::Subscriptions subscriptions_;
};
