#include "platform/ui/UiEventSystem.h"

#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace cw {
namespace {

bool IsSelfOrAncestor(const Node& candidate, const Node* node) {
    for (; node != nullptr; node = node->Parent()) {
        if (node == &candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

void UiEventSystem::OnCreate() {
    canvas_ = GetNode().GetComponent<Canvas>();
    input_ = GetWorld().GetServices().input;
}

void UiEventSystem::OnActivate() {
    if (input_ == nullptr) {
        return;
    }
    input_->SetPointerOverUIQuery([self = WeakRef<UiEventSystem>(this)](int, Vec2 position) {
        const UiEventSystem* system = self.Get();
        return system != nullptr && system->IsOverUI(position);
    });
}

void UiEventSystem::OnDeactivate() {
    if (input_ != nullptr) {
        input_->SetPointerOverUIQuery({});
    }
    pressed_.clear();
}

void UiEventSystem::OnFrame() {
    if (input_ == nullptr || canvas_ == nullptr) {
        return;
    }
    canvas_->SetScreenSize(Vec2{static_cast<float>(input_->ScreenWidth()),
                                static_cast<float>(input_->ScreenHeight())});
    const Vec2 mouse = input_->MousePosition();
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

bool UiEventSystem::IsOverUI(Vec2 screenPosition) const {
    if (canvas_ == nullptr || !IsActiveAndEnabled()) {
        return false;
    }
    return Raycast(canvas_->ScreenToCanvas(screenPosition)) != nullptr;
}

void UiEventSystem::PointerDown(int pointerId, Vec2 screenPosition) {
    const Vec2 point = canvas_->ScreenToCanvas(screenPosition);
    Node* hit = Raycast(point);
    if (hit == nullptr) {
        return;
    }
    // The first handler from the hit element up to the canvas takes the press.
    for (Node* node = hit; node != nullptr && node != &GetNode(); node = node->Parent()) {
        for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
            Component* component = node->ComponentAt(i);
            auto* handler = dynamic_cast<PointerDownHandler*>(component);
            if (handler == nullptr || !component->IsActiveAndEnabled()) {
                continue;
            }
            auto* button = dynamic_cast<Button*>(component);
            selected_ = button != nullptr ? node : nullptr;
            if (button != nullptr) {
                pressed_[pointerId] = button;
            }
            PointerEvent event{pointerId, point, hit, selected_.Get()};
            handler->OnPointerDown(event);
            return;
        }
    }
    selected_ = nullptr;
}

void UiEventSystem::PointerUp(int pointerId, Vec2 screenPosition, bool cancelled) {
    const auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) {
        return;
    }
    Button* button = it->second.Get();
    pressed_.erase(it);
    if (button == nullptr) {
        return;
    }
    const Node* hit = cancelled ? nullptr : Raycast(canvas_->ScreenToCanvas(screenPosition));
    button->OnPointerUp(pointerId, hit != nullptr && IsSelfOrAncestor(button->GetNode(), hit));
}

} // namespace cw
