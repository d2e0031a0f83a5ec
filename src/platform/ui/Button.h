#pragma once

// A button: a press and a release on it make a click, which invokes its listeners in the
// order they were added. A non-interactable button takes presses (they stop there) but
// never clicks. Its look follows its state: the target image is tinted with the normal,
// pressed or disabled colour.
#include "platform/runtime/Component.h"
#include "platform/ui/PointerEvents.h"

#include <functional>
#include <optional>
#include <vector>

namespace cw {

class Image;

class Button final : public Component, public PointerDownHandler {
public:
    // The look's state.
    enum class State { Normal, Pressed, Disabled };

    Vec4 normalColor{1.0f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.55f};
    // The image tinted by the look; by default the button's own image.
    Image* targetGraphic = nullptr;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);

    // Adds a click listener; returns its id.
    int AddListener(std::function<void()> listener);
    // Removes a listener by id; unknown ids are ignored.
    void RemoveListener(int id);
    // Invokes every listener now, as a click would (whatever the interactable flag).
    void Invoke();

    State GetState() const;
    // The tint of the current look.
    Vec4 CurrentTint() const;
    bool IsPressed() const { return pressedBy_.has_value(); }

    void OnCreate() override;
    void OnDeactivate() override;
    void OnPointerDown(const PointerEvent& eventData) override;
    // The event system: the pointer that pressed it lifted; overButton says whether it
    // lifted over the button (then it clicks when interactable).
    void OnPointerUp(int pointerId, bool overButton);

private:
    struct Listener {
        int id;
        std::function<void()> call;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    bool interactable_ = true;
    std::optional<int> pressedBy_;
};

} // namespace cw
