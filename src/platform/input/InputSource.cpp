/*
 * Each injection call goes through Push, which stores a kind, an integer code and a position as
 * one record at the end of a shared vector. Nothing is merged or checked here, so two moves of one
 * finger stay two events until TakeEvents hands over the batch.
 */
#include "platform/input/InputSource.h"

#include <utility>

namespace cw {

void InputSource::FingerDown(int fingerId, Vec2 position) {
    Push(InputEvent::Kind::FingerDown, fingerId, position);
}

void InputSource::FingerMove(int fingerId, Vec2 position) {
    Push(InputEvent::Kind::FingerMove, fingerId, position);
}

void InputSource::FingerUp(int fingerId, Vec2 position) {
    Push(InputEvent::Kind::FingerUp, fingerId, position);
}

void InputSource::FingerCancel(int fingerId) {
    Push(InputEvent::Kind::FingerCancel, fingerId, Vec2{0.0f});
}

void InputSource::MouseMove(Vec2 position) {
    // The 0 is filler but equals MouseButton::Primary, so code means nothing until kind is known.
    Push(InputEvent::Kind::MouseMove, 0, position);
}

void InputSource::MouseDown(MouseButton button, Vec2 position) {
    Push(InputEvent::Kind::MouseDown, static_cast<int>(button), position);
}

void InputSource::MouseUp(MouseButton button, Vec2 position) {
    Push(InputEvent::Kind::MouseUp, static_cast<int>(button), position);
}

void InputSource::KeyDown(Key key) {
    Push(InputEvent::Kind::KeyDown, static_cast<int>(key), Vec2{0.0f});
}

void InputSource::KeyUp(Key key) {
    Push(InputEvent::Kind::KeyUp, static_cast<int>(key), Vec2{0.0f});
}

void InputSource::ScreenResize(int width, int height) {
    Push(InputEvent::Kind::ScreenResize, 0,
         Vec2{static_cast<float>(width), static_cast<float>(height)});
}

std::vector<InputEvent> InputSource::TakeEvents() {
    // A second call with no injection in between returns an empty vector.
    return std::exchange(events_, {});
}

void InputSource::Push(InputEvent::Kind kind, int code, Vec2 position) {
    events_.push_back(InputEvent{kind, code, position});
}

} // namespace cw
