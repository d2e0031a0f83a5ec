/*
 * Turns clicks on the node's button into an event carrying the tab itself. Activation keeps the
 * listener id that deactivation needs, and a click flips the flag before the event is raised, so
 * subscribers read the new value.
 */
#include "ui/TabTopButton.h"

#include "platform/runtime/Node.h"
#include "platform/services/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

void TabTopButton::OnActivate() {
    button = GetNode().GetComponent<cw::Button>();
    buttonImage = GetNode().GetComponent<cw::Image>();
    if (button == nullptr) {
        cw::GetLogger("ui").Error("TabTopButton on \"{}\": the node has no button to listen to",
                                  GetNode().Name());
        return;
    }
    listenerId_ = button->AddListener([this] { OnClick(); });
}

void TabTopButton::OnDeactivate() {
    if (button != nullptr) {
        button->RemoveListener(listenerId_);
    }
}

void TabTopButton::OnClick() {
    toggleProperty = !toggleProperty;
    buttonAction.Raise(*this);
}
