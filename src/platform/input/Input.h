#pragma once

// The engine's per-frame input state: touches with phases and finger ids, the mouse
// buttons and pointer, the keyboard and its named axes, the screen size, and whether a
// pointer is over the UI.
//
// The application calls BeginFrame() once before each World::Frame. It takes every
// event the source received since the previous call and computes this frame's state,
// which then stays fixed for the whole frame:
//   - a finger that touched down is Began; one that moved is Moved; one that is still
//     down and did not move is Stationary;
//   - a finger that lifted is Ended, one taken away is Cancelled; either is reported for
//     this one frame and is gone from the next. A finger that touches down and lifts
//     between two frames is reported Began, then Ended in the following frame, so a quick
//     tap is never lost. A finger that touches down again before its last touch has gone
//     starts its new touch a frame later (that event and the ones after it wait);
//   - a mouse button's went-down and went-up flags, and a key's, last one frame; both can
//     be set in the same frame (a click between two frames).
// Touches are listed in the order their fingers touched down.
#include "platform/input/InputSource.h"
#include "platform/input/InputTypes.h"
#include "platform/runtime/Math.h"

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw {

class Input {
public:
    // Screen size until a resize event arrives: a portrait phone screen.
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;
    // The pointer id that names the mouse in IsPointerOverUI.
    static constexpr int kMousePointerId = -1;

    // Answers whether a pointer (a finger id, or kMousePointerId) at a screen position is
    // over a UI element.
    using PointerOverUIQuery = std::function<bool(int pointerId, Vec2 position)>;
    // Called at the start of BeginFrame so that a scripted player can inject the events
    // of the coming frame.
    using Feeder = std::function<void(InputSource&)>;

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- feeding ----------------------------------------------------------------------
    // The queue that backends and scripted players inject events into.
    InputSource& Source() { return source_; }
    // Sets (or clears, with an empty function) the feeder.
    void SetFeeder(Feeder feeder) { feeder_ = std::move(feeder); }
    // Runs the feeder, then turns the queued events into this frame's state.
    void BeginFrame();

    // ---- touches ------------------------------------------------------------------------
    // This frame's touches, in touch-down order.
    const std::vector<Touch>& Touches() const { return touches_; }
    std::size_t TouchCount() const { return touches_.size(); }
    // The touch at a position of the list (index below TouchCount()).
    const Touch& GetTouch(std::size_t index) const { return touches_.at(index); }
    // This frame's touch of a finger, or nullptr when the finger is not reported.
    const Touch* FindTouch(int fingerId) const;

    // ---- mouse ------------------------------------------------------------------------
    // Pointer position in pixels, and its movement since the previous frame.
    Vec2 MousePosition() const { return mousePosition_; }
    Vec2 MouseDelta() const { return mouseDelta_; }
    // The button is held at the end of the frame's events.
    bool GetMouseButton(MouseButton button) const;
    // The button went down / up this frame.
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;

    // ---- keyboard ---------------------------------------------------------------------
    // The key is held / went down this frame / went up this frame.
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // The raw value of a named axis: -1, 0 or 1. "Horizontal": right arrow or D
    // positive, left arrow or A negative; "Vertical": up arrow or W positive, down arrow
    // or S negative; opposite keys together give 0. An unknown name logs an error (once
    // per name) and reads 0.
    float GetAxisRaw(std::string_view axis) const;

    // ---- screen -----------------------------------------------------------------------
    // Screen size in pixels (always at least 1).
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

    // ---- UI -----------------------------------------------------------------------------
    // Sets the query the UI answers; until one is set, no pointer is over the UI.
    void SetPointerOverUIQuery(PointerOverUIQuery query) { overUI_ = std::move(query); }
    // True when the pointer is over a UI element: for a finger id, the finger's touch
    // (false when the finger is not reported this frame); for kMousePointerId, the mouse.
    bool IsPointerOverUI(int pointerId) const;

private:
    struct FingerState {
        Touch touch;
        // Lifted (or taken away) in the frame it touched down: reported next frame.
        bool endPending = false;
        TouchPhase pendingPhase = TouchPhase::Ended;
    };
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    // Returns false when the event must wait for the next frame.
    bool Apply(const InputEvent& event);
    bool ApplyFingerDown(int fingerId, Vec2 position);
    void ApplyFingerMove(int fingerId, Vec2 position);
    void ApplyFingerEnd(int fingerId, Vec2 position, bool moved, TouchPhase phase);
    void ApplyResize(Vec2 size);
    FingerState* FindFinger(int fingerId);

    InputSource source_;
    // Events held over from the previous frame (a finger touching down again before its
    // last touch has gone).
    std::vector<InputEvent> carried_;
    Feeder feeder_;
    PointerOverUIQuery overUI_;

    std::vector<FingerState> fingers_;
    std::vector<Touch> touches_;
    Vec2 mousePosition_{0.0f};
    Vec2 mouseDelta_{0.0f};
    std::array<ButtonState, kMouseButtonCount> buttons_{};
    std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys_{};
    int screenWidth_ = kDefaultScreenWidth;
    int screenHeight_ = kDefaultScreenHeight;
    mutable std::set<std::string, std::less<>> unknownAxes_;
};

} // namespace cw
