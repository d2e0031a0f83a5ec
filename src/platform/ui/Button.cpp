/*
 * Makes clicks out of presses by remembering the pressing pointer's id in pressedBy_. A press sets
 * it; the matching release, deactivation or disabling clears it. State and tint are worked out
 * from it and interactable_ on each call.
 */
#include "platform/ui/Button.h"

#include "platform/runtime/Node.h"
#include "platform/ui/Graphic.h"

#include <algorithm>

namespace cw {

void Button::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable_) {
        // Drops a press in progress, so enabling the button again before the release gives no
        // click.
        pressedBy_.reset();
    }
}

int Button::AddListener(std::function<void()> listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::Invoke() {
    // A listener may add or remove listeners: call a copy.
    const std::vector<Listener> calls = listeners_;
    // A listener removed by an earlier one in this loop is still called.
    for (const Listener& l : calls) {
        if (l.call) {
            l.call();
        }
    }
}

Button::State Button::GetState() const {
    if (!interactable_) {
        return State::Disabled;
    }
    return pressedBy_ ? State::Pressed : State::Normal;
}

Vec4 Button::CurrentTint() const {
    switch (GetState()) {
    case State::Pressed:
        return pressedColor;
    case State::Disabled:
        return disabledColor;
    case State::Normal:
        break;
    }
    return normalColor;
}

void Button::OnCreate() {
    if (targetGraphic == nullptr) {
        targetGraphic = GetNode().GetComponent<Image>();
    }
}

void Button::OnDeactivate() {
    pressedBy_.reset();
}

void Button::OnPointerDown(const PointerEvent& eventData) {
    if (interactable_) {
        // A second pointer takes the press over; the first one's release is then ignored.
        pressedBy_ = eventData.pointerId;
    }
}

void Button::OnPointerUp(int pointerId, bool overButton) {
    if (!pressedBy_ || *pressedBy_ != pointerId) {
        return;
    }
    // Cleared before Invoke, so listeners no longer see the button as pressed.
    pressedBy_.reset();
    if (overButton && interactable_ && IsActiveAndEnabled()) {
        Invoke();
    }
}

} // namespace cw
