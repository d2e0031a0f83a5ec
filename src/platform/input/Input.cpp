/*
 * Turns queued input events into a state that holds for one frame. BeginFrame ages last frame's
 * state, passes carried and new events in order through Apply, and copies the fingers into the
 * touches that callers read. fingers_ is the working state with pending ends, touches_ the
 * published copy. An event that Apply refuses stops the loop and is kept, with those behind it, in
 * carried_ for the next frame.
 */
#include "platform/input/Input.h"

#include "platform/services/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("input");
}

bool IsEnded(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

} // namespace

void Input::BeginFrame() {
    // Runs before TakeEvents, so events the feeder injects count in this same frame.
    if (feeder_) {
        feeder_(source_);
    }

    // Last frame's ended and cancelled touches are gone; a touch that began and ended
    // between the same two frames now reports its end. Every other finger starts the
    // frame still and moves only if an event says so; one-frame flags are cleared.
    std::erase_if(fingers_, [](const FingerState& f) { return IsEnded(f.touch.phase); });
    // Runs after the erase above: an end that was pending becomes visible now and is erased at the
    // start of the next frame, so it is reported exactly once.
    for (FingerState& f : fingers_) {
        f.touch.deltaPosition = Vec2{0.0f};
        if (f.endPending) {
            f.endPending = false;
            f.touch.phase = f.pendingPhase;
        } else {
            f.touch.phase = TouchPhase::Stationary;
        }
    }
    mouseDelta_ = Vec2{0.0f};
    for (ButtonState& b : buttons_) {
        b.down = b.up = false;
    }
    for (ButtonState& k : keys_) {
        k.down = k.up = false;
    }

    // Carried events are older than the queued ones and go first; otherwise a finger's up could
    // overtake its down.
    std::vector<InputEvent> events = std::exchange(carried_, {});
    for (InputEvent& event : source_.TakeEvents()) {
        events.push_back(event);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!Apply(events[i])) {
            // This event and every later one wait for the next frame, in order.
            carried_.assign(events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
            break;
        }
    }

    touches_.clear();
    touches_.reserve(fingers_.size());
    for (const FingerState& f : fingers_) {
        touches_.push_back(f.touch);
    }
}

// The pointer refers into touches_, which the next BeginFrame rebuilds, so it must not be kept
// across frames.
const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& t : touches_) {
        if (t.fingerId == fingerId) {
            return &t;
        }
    }
    return nullptr;
}

bool Input::GetMouseButton(MouseButton button) const {
    // at() throws std::out_of_range for a value outside the enum's buttons; the key queries do the
    // same.
    return buttons_.at(static_cast<std::size_t>(button)).held;
}

bool Input::GetMouseButtonDown(MouseButton button) const {
    return buttons_.at(static_cast<std::size_t>(button)).down;
}

bool Input::GetMouseButtonUp(MouseButton button) const {
    return buttons_.at(static_cast<std::size_t>(button)).up;
}

bool Input::GetKey(Key key) const {
    return keys_.at(static_cast<std::size_t>(key)).held;
}

bool Input::GetKeyDown(Key key) const {
    return keys_.at(static_cast<std::size_t>(key)).down;
}

bool Input::GetKeyUp(Key key) const {
    return keys_.at(static_cast<std::size_t>(key)).up;
}

float Input::GetAxisRaw(std::string_view axis) const {
    const auto pair = [this](Key plus, Key plusAlt, Key minus, Key minusAlt) {
        const bool p = GetKey(plus) || GetKey(plusAlt);
        const bool m = GetKey(minus) || GetKey(minusAlt);
        return static_cast<float>(static_cast<int>(p) - static_cast<int>(m));
    };
    if (axis == "Horizontal") {
        return pair(Key::Right, Key::D, Key::Left, Key::A);
    }
    if (axis == "Vertical") {
        return pair(Key::Up, Key::W, Key::Down, Key::S);
    }
    // insert reports true only for a name not seen before, which limits the log to one line per
    // name even when the axis is polled every frame.
    if (unknownAxes_.insert(std::string(axis)).second) {
        Log().Error("Input: no axis named \"{}\" (known: \"Horizontal\", \"Vertical\"); it reads 0",
                    axis);
    }
    return 0.0f;
}

bool Input::IsPointerOverUI(int pointerId) const {
    if (!overUI_) {
        return false;
    }
    if (pointerId == kMousePointerId) {
        return overUI_(pointerId, mousePosition_);
    }
    // A touch in its Ended or Cancelled frame is still listed, so a release can be tested against
    // the UI at its last position.
    const Touch* touch = FindTouch(pointerId);
    return touch && overUI_(pointerId, touch->position);
}

bool Input::Apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
    case Kind::FingerDown:
        // The one kind of event that can be refused; the others are consumed at once, even when
        // ignored.
        return ApplyFingerDown(event.code, event.position);
    case Kind::FingerMove:
        ApplyFingerMove(event.code, event.position);
        return true;
    case Kind::FingerUp:
        ApplyFingerEnd(event.code, event.position, true, TouchPhase::Ended);
        return true;
    case Kind::FingerCancel:
        // A cancel has no position to use: the false flag makes the zero vector ignored, and the
        // touch ends where it last was.
        ApplyFingerEnd(event.code, Vec2{0.0f}, false, TouchPhase::Cancelled);
        return true;
    case Kind::MouseMove:
    case Kind::MouseDown:
    case Kind::MouseUp: {
        // Button events move the pointer too, even those whose button is then rejected. Steps add
        // up over the frame: x going from 10 to 14 to 12 gives 4 - 2 = 2.
        mouseDelta_ += event.position - mousePosition_;
        mousePosition_ = event.position;
        if (event.kind == Kind::MouseMove) {
            return true;
        }
        if (event.code < 0 || event.code >= kMouseButtonCount) {
            Log().Error("Input: mouse event with unknown button {} ignored", event.code);
            return true;
        }
        ButtonState& b = buttons_[static_cast<std::size_t>(event.code)];
        const bool pressed = event.kind == Kind::MouseDown;
        // Only a change of held sets a flag, so a repeated down is not a new press. Down and up in
        // one frame set both flags and leave held false.
        if (b.held != pressed) {
            (pressed ? b.down : b.up) = true;
            b.held = pressed;
        }
        return true;
    }
    case Kind::KeyDown:
    case Kind::KeyUp: {
        if (event.code < 0 || event.code >= static_cast<int>(Key::Count)) {
            Log().Error("Input: key event with unknown key code {} ignored", event.code);
            return true;
        }
        ButtonState& k = keys_[static_cast<std::size_t>(event.code)];
        const bool pressed = event.kind == Kind::KeyDown;
        // Same rule as for mouse buttons: the repeated key-down events of a key kept pressed do
        // not set down again.
        if (k.held != pressed) {
            (pressed ? k.down : k.up) = true;
            k.held = pressed;
        }
        return true;
    }
    case Kind::ScreenResize:
        ApplyResize(event.position);
        return true;
    }
    return true;
}

// The pointer is valid only until fingers_ next grows or shrinks.
Input::FingerState* Input::FindFinger(int fingerId) {
    for (FingerState& f : fingers_) {
        if (f.touch.fingerId == fingerId) {
            return &f;
        }
    }
    return nullptr;
}

bool Input::ApplyFingerDown(int fingerId, Vec2 position) {
    if (fingerId < 0) {
        Log().Error("Input: finger down with negative finger id {} ignored", fingerId);
        return true;
    }
    FingerState* f = FindFinger(fingerId);
    if (!f) {
        FingerState added;
        added.touch = Touch{fingerId, position, Vec2{0.0f}, TouchPhase::Began};
        fingers_.push_back(added);
        return true;
    }
    // Down, up, down between two frames: frame 1 reports Began and carries the second down, frame
    // 2 reports Ended and refuses it again, and frame 3 erases the old touch and reports Began.
    if (IsEnded(f->touch.phase) || f->endPending) {
        // The finger's last touch still reports its end this frame (or the next): the new
        // touch waits until that one is gone.
        return false;
    }
    // A second down for a finger that is down is taken as a move.
    ApplyFingerMove(fingerId, position);
    return true;
}

void Input::ApplyFingerMove(int fingerId, Vec2 position) {
    FingerState* f = FindFinger(fingerId);
    // Moves for an unknown finger, or one whose end is already recorded, are dropped so that the
    // final position stays as reported.
    if (!f || IsEnded(f->touch.phase) || f->endPending) {
        return;
    }
    Touch& t = f->touch;
    if (t.phase != TouchPhase::Began) {
        // A touch keeps Began through its first frame; its movement counts from then on.
        t.deltaPosition += position - t.position;
        // A finger that moves away and back within a frame stays Moved with a delta of 0. The
        // comparison needs the old position, so t.position is updated last.
        if (position != t.position) {
            t.phase = TouchPhase::Moved;
        }
    }
    t.position = position;
}

void Input::ApplyFingerEnd(int fingerId, Vec2 position, bool moved, TouchPhase phase) {
    FingerState* f = FindFinger(fingerId);
    // The first end wins: a cancel that follows a lift changes nothing.
    if (!f || IsEnded(f->touch.phase) || f->endPending) {
        return;
    }
    Touch& t = f->touch;
    if (moved) {
        if (t.phase != TouchPhase::Began) {
            t.deltaPosition += position - t.position;
        }
        t.position = position;
    }
    // Overwriting Began here would hide the touch-down from the game, so the end is stored and
    // BeginFrame applies it next frame.
    if (t.phase == TouchPhase::Began) {
        f->endPending = true;
        f->pendingPhase = phase;
    } else {
        t.phase = phase;
    }
}

void Input::ApplyResize(Vec2 size) {
    // Sizes are rounded before the check: 0.4 becomes 0 and is rejected, 0.5 becomes 1 and is
    // accepted. Both sides are checked before either is stored, so a bad size never changes just
    // one.
    const int width = static_cast<int>(std::lround(size.x));
    const int height = static_cast<int>(std::lround(size.y));
    if (width < 1 || height < 1) {
        Log().Error("Input: screen resize to {}x{} pixels ignored; the screen stays {}x{}", width,
                    height, screenWidth_, screenHeight_);
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

} // namespace cw
