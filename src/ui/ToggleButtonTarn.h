#pragma once

// One switch of the settings overlay: a button that reports each click, with itself, to
// whatever its owner attached to toggleAction (the settings manager).
#include "core/Event.h"
#include "platform/runtime/Component.h"
#include "ui/SettingsType.h"

namespace cw {
class Button;
} // namespace cw

class ToggleButtonTarn final : public cw::Component {
public:
    // Which setting the toggle switches (set by the scene).
    SettingsType settingsType = SettingsType::Sound;
    // The node's own button, looked up on activation.
    cw::Button* button = nullptr;
    // Invoked with the toggle on every click.
    Event<ToggleButtonTarn&> toggleAction;

    // The setting this toggle switches.
    SettingsType GetSettingsType() const { return settingsType; }

    // Looks up the button and adds OnClick as its click listener.
    void OnActivate() override;
    // Removes the click listener.
    void OnDeactivate() override;

    // Click listener: invokes toggleAction with this toggle.
    void OnClick();

private:
    int listenerId_ = 0;
};
