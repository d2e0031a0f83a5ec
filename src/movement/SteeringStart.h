#pragma once

// Keeps the avatar's drag steering (the touch package's DragTranslate on the same node)
// switched off until the run starts: on the main screen, in the shop and in the settings,
// neither the arrow keys nor a drag move the runner. The first onLevelStarted switches it
// on; the collision rules switch it off again at the level end, and a later start of the
// same level does not bring it back.
#include "platform/runtime/Component.h"

#include <cstdint>

class SteeringStart final : public cw::Component {
public:
    // Handler of onLevelStarted: the drag steers from now on (the first time only).
    void OnTapToPlay(std::int32_t level);

    // Switches the drag off (it was added to the node before this component).
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    bool started_ = false;
    cw::Subscriptions subscriptions_;
};
