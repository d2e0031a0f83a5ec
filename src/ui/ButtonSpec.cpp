/*
 * Connects a shop cell's button to buttonAction while the component is active, and decides per
 * click whether to raise it. Owned cells pass without a price check, other clicks need enough
 * money. Nothing is paid here; the listeners of buttonAction act on the accepted click.
 */
#include "ui/ButtonSpec.h"

#include "core/GameManager.h"
#include "core/Model.h"
#include "defines/Globals.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"
#include "platform/ui/Button.h"

void ButtonSpec::ButtonType(ShopItemType value) {
    previousType = buttonType;
    buttonType = value;
}

void ButtonSpec::OnActivate() {
    button_ = GetNode().GetComponent<cw::Button>();
    if (button_ == nullptr) {
        cw::GetLogger("ui").Error("ButtonSpec on \"{}\": the node has no button to listen to",
                                  GetNode().Name());
        return;
    }
    listenerId_ = button_->AddListener([this] { ButtonOnClik(); });
}

void ButtonSpec::OnDeactivate() {
    if (button_ != nullptr) {
        button_->RemoveListener(listenerId_);
        // Marks the listener as removed, since listenerId_ has meaning only together with this
        // pointer.
        button_ = nullptr;
    }
}

void ButtonSpec::ButtonOnClik() {
    // Both invocations are deliberate: an owned cell is taken at once, and the second
    // invocation then finds it Selected and does nothing.
    if (buttonType == ShopItemType::Hold) {
        buttonAction.Raise(*this);
    }
    GameManager* manager = GameManager::instance.Get();
    if (manager == nullptr || !manager->model) {
        return;
    }
    const auto price =
        static_cast<std::int32_t>(qv::tarn::globalDefines::Globals::GetCategoryPrize(matType));
    // Exact money is enough: a price of 100 accepts 100 and rejects 99.
    if (manager->model->gameStruct.money_amount < price) {
        return;
    }
    buttonAction.Raise(*this);
}
