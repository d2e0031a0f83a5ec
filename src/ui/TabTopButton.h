#pragma once

// A tab of the shop's tab strip: its clicks are passed on to whoever attached to it (the
// tab manager, which highlights the tab).
#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace cw {
class Button;
class Image;
} // namespace cw

class TabTopButton final : public cw::Component {
public:
    // The node's own button and image, looked up on activation.
    cw::Button* button = nullptr;
    cw::Image* buttonImage = nullptr;
    // Invoked with this tab on every click.
    Event<TabTopButton&> buttonAction;

    // The flag flipped on every click (property read); read by no rule.
    bool ToggleProperty() const { return toggleProperty; }
    // Property write.
    void ToggleProperty(bool value) { toggleProperty = value; }

    // Looks up the button and image and adds OnClick as a click listener.
    void OnActivate() override;
    // Removes that listener.
    void OnDeactivate() override;

    // The click: flips the flag, then invokes buttonAction with this tab.
    void OnClick();

private:
    bool toggleProperty = false;
    int listenerId_ = 0;
};
