/*
 * Relays clicks on the node's button as an event carrying this toggle; activation keeps the
 * listener id that deactivation hands back, and a node without a button gets no listener at all.
 */
#include "ui/ToggleButtonTarn.h"

#include "platform/services/Log.h"
#include "platform/ui/Button.h"

void ToggleButtonTarn::OnActivate() {
    button = GetNode().GetComponent<cw::Button>();
    if (button == nullptr) {
        cw::GetLogger("ui").Error("ToggleButtonTarn on '{}': the node has no button",
                                  GetNode().Name());
        return;
    }
    listenerId_ = button->AddListener([this] { OnClick(); });
}

void ToggleButtonTarn::OnDeactivate() {
    if (button != nullptr) {
        button->RemoveListener(listenerId_);
    }
    listenerId_ = 0;
}

void ToggleButtonTarn::OnClick() {
    toggleAction.Raise(*this);
}
