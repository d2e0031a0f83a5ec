/*
 * Routes mouse and touch presses to the elements under a canvas. Each frame it updates the canvas
 * size, then converts each press to canvas units, finds the element hit and passes the event to
 * the nearest component above it that handles presses. Buttons pressed are remembered by pointer
 * id until release, so several fingers can hold different buttons at once. The same resolving step
 * answers the input system's question of whether a pointer is over the UI, so both agree on what a
 * press would reach.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace cw {

void UiEventSystem::OnCreate() {
    canvas_ = GetNode().GetComponent<Canvas>();
    input_ = GetWorld().GetServices().input;
}

void UiEventSystem::OnActivate() {
    // Each activation starts the settling time afresh, so a canvas shown again also ignores
    // presses at first.
    framesShown_ = 0;
    drawnAt_.reset();
    if (input_ == nullptr) {
        return;
    }
    // The input system keeps this function, so it holds a weak reference and answers false once
    // the component is gone.
    input_->SetPointerOverUIQuery([self = WeakRef<UiEventSystem>(this)](int, Vec2 position) {
        const UiEventSystem* system = self.Get();
        return system != nullptr && system->IsOverUI(position);
    });
}

void UiEventSystem::OnDeactivate() {
    if (input_ != nullptr) {
        input_->SetPointerOverUIQuery({});
    }
    // A release that arrives after this finds no entry and is ignored.
    pressed_.clear();
}

void UiEventSystem::OnFrame() {
    if (input_ == nullptr || canvas_ == nullptr) {
        return;
    }
    canvas_->SetScreenSize(Vec2{static_cast<float>(input_->ScreenWidth()),
                                static_cast<float>(input_->ScreenHeight())});
    // The first frame's presses were made before the canvas was ever drawn; its second
    // frame is the first one after it was.
    if (framesShown_ < 2 && ++framesShown_ == 2) {
        drawnAt_ = GetWorld().GetTime().UnscaledTime();
    }
    const Vec2 mouse = input_->MousePosition();
    // Down is handled before up, so a click that starts and ends within one frame still reaches
    // its button as both.
    if (input_->GetMouseButtonDown(MouseButton::Primary)) {
        PointerDown(Input::kMousePointerId, mouse);
    }
    if (input_->GetMouseButtonUp(MouseButton::Primary)) {
        PointerUp(Input::kMousePointerId, mouse, false);
    }
    for (const Touch& touch : input_->Touches()) {
        switch (touch.phase) {
        case TouchPhase::Began:
            PointerDown(touch.fingerId, touch.position);
            break;
        case TouchPhase::Ended:
            PointerUp(touch.fingerId, touch.position, false);
            break;
        case TouchPhase::Cancelled:
            PointerUp(touch.fingerId, touch.position, true);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            break;
        }
    }
}

Node* UiEventSystem::Raycast(Vec2 canvasPosition) const {
    Node* hit = nullptr;
    for (std::size_t i = 0; i < GetNode().ChildCount(); ++i) {
        RaycastInto(*GetNode().Child(i), canvasPosition, hit);
    }
    return hit;
}

// Visits in drawing order and overwrites hit each time, so the topmost element wins. Children are
// tested even when the point is outside their parent, since they may extend beyond it.
void UiEventSystem::RaycastInto(const Node& node, Vec2 point, Node*& hit) const {
    if (!node.ActiveInHierarchy() || node.IsDestroying()) {
        return;
    }
    const auto* graphic = node.GetComponent<Graphic>();
    if (graphic != nullptr && graphic->raycastTarget && graphic->Enabled()) {
        if (const auto* rect = node.GetComponent<RectTransform>();
            rect != nullptr && rect->WorldRect().Contains(point)) {
            hit = const_cast<Node*>(&node);
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        RaycastInto(*node.Child(i), point, hit);
    }
}

void UiEventSystem::NearestButtonInto(const Node& node, Vec2 point, float& distance,
                                      Button*& nearest) const {
    if (!node.ActiveInHierarchy() || node.IsDestroying()) {
        return;
    }
    auto* button = node.GetComponent<Button>();
    const auto* rect = node.GetComponent<RectTransform>();
    if (button != nullptr && rect != nullptr && button->Interactable() &&
        button->IsActiveAndEnabled()) {
        const UiRect area = rect->WorldRect();
        // Zero inside the button, otherwise the distance to its edge: a point at x 212 level with
        // a button ending at 200 is 12 away. As distance starts at the touch slop, buttons farther
        // off are never taken.
        const float away = glm::distance(point, glm::clamp(point, area.min, area.max));
        // Later buttons are drawn on top: they win a tie. The button's part nearest the
        // press must be its own, not covered by an element drawn over it.
        if (away <= distance) {
            // Moved half a unit inwards because Contains leaves out the upper edges. Limiting it
            // to half the size keeps the clamp range valid for tiny buttons.
            const Vec2 margin = glm::min(area.Size() * 0.5f, Vec2{0.5f});
            const Vec2 nearestPart = glm::clamp(point, area.min + margin, area.max - margin);
            if (HandlerOf(Raycast(nearestPart)) == button) {
                distance = away;
                nearest = button;
            }
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        NearestButtonInto(*node.Child(i), point, distance, nearest);
    }
}

// The climb ends below the canvas's own node, so handlers placed on that node are not considered.
Component* UiEventSystem::HandlerOf(Node* node) const {
    for (; node != nullptr && node != &GetNode(); node = node->Parent()) {
        for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
            Component* component = node->ComponentAt(i);
            if (dynamic_cast<PointerDownHandler*>(component) != nullptr &&
                component->IsActiveAndEnabled()) {
                return component;
            }
        }
    }
    return nullptr;
}

UiEventSystem::Target UiEventSystem::Resolve(Vec2 point) const {
    Node* hit = Raycast(point);
    Component* handler = HandlerOf(hit);
    // A button hit directly wins. Anything else, even a panel that handles presses itself, gives
    // way to a button within the slop.
    if (dynamic_cast<Button*>(handler) != nullptr) {
        return {hit, handler};
    }
    float distance = canvas_->TouchSlop();
    Button* nearest = nullptr;
    for (std::size_t i = 0; i < GetNode().ChildCount(); ++i) {
        NearestButtonInto(*GetNode().Child(i), point, distance, nearest);
    }
    if (nearest != nullptr) {
        // Reports the button's node as hit although the point lies outside it, so a near miss also
        // counts as being over the UI.
        return {&nearest->GetNode(), nearest};
    }
    return {hit, handler};
}

bool UiEventSystem::IsOverUI(Vec2 screenPosition) const {
    if (canvas_ == nullptr || !IsActiveAndEnabled()) {
        return false;
    }
    // The settling time is not consulted: UI that does not yet take presses still counts as under
    // the pointer.
    return Resolve(canvas_->ScreenToCanvas(screenPosition)).hit != nullptr;
}

bool UiEventSystem::TakesPresses() const {
    return IsActiveAndEnabled() && drawnAt_.has_value() &&
           GetWorld().GetTime().UnscaledTime() - *drawnAt_ >= kSettleSeconds;
}

void UiEventSystem::PointerDown(int pointerId, Vec2 screenPosition) {
    if (!TakesPresses()) {
        return;
    }
    const Vec2 point = canvas_->ScreenToCanvas(screenPosition);
    const Target target = Resolve(point);
    // A press that misses the UI leaves the selection as it was, whereas one on an element without
    // a handler clears it.
    if (target.hit == nullptr) {
        return;
    }
    if (target.handler == nullptr) {
        selected_ = nullptr;
        return;
    }
    auto* button = dynamic_cast<Button*>(target.handler);
    selected_ = button != nullptr ? &target.handler->GetNode() : nullptr;
    if (button != nullptr) {
        // Noted, like the selection, before the handler runs, so both are up to date if the
        // handler calls back or deactivates this system.
        pressed_[pointerId] = button;
    }
    const PointerEvent event{pointerId, point, target.hit, selected_.Get()};
    dynamic_cast<PointerDownHandler*>(target.handler)->OnPointerDown(event);
}

void UiEventSystem::PointerUp(int pointerId, Vec2 screenPosition, bool cancelled) {
    const auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) {
        return;
    }
    Button* button = it->second.Get();
    // Erased before the button is told, because its reaction may deactivate this system and clear
    // the map.
    pressed_.erase(it);
    if (button == nullptr) {
        return;
    }
    // Resolved with the same slop as the press, so a finger that lands just beside a button and
    // lifts there still counts as over it. A cancelled touch never does, but the button is told of
    // the release all the same.
    const bool over =
        !cancelled && Resolve(canvas_->ScreenToCanvas(screenPosition)).handler == button;
    button->OnPointerUp(pointerId, over);
}

} // namespace cw
