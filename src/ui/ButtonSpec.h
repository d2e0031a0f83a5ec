#pragma once

// The button of a shop cell: it knows the cell's state and category, and accepts a click
// only when the cell is owned or the player's money covers the category's price.
#include "core/Event.h"
#include "defines/MaterialTypes.h"
#include "platform/runtime/Component.h"

namespace cw {
class Button;
} // namespace cw

class ButtonSpec final : public cw::Component {
public:
    // Short names of the shared definitions.
    using ShopItemType = qv::tarn::globalDefines::ShopItemType;
    using MaterialTypes = qv::tarn::globalDefines::MaterialTypes;

    // Invoked with this button when a click is accepted (the cell attaches to it).
    Event<ButtonSpec&> buttonAction;
    // The state before the last change of ButtonType; read by no rule.
    ShopItemType previousType = ShopItemType::Purchasable;
    // The cell's category, whose price the click is checked against.
    MaterialTypes matType = MaterialTypes::Default;

    // The cell's current state (property read).
    ShopItemType ButtonType() const { return buttonType; }
    // Copies the current state into previousType, then stores value (property write).
    void ButtonType(ShopItemType value);

    // Adds ButtonOnClik as a click listener of the node's button.
    void OnActivate() override;
    // Removes that listener.
    void OnDeactivate() override;

    // The click: an owned cell reacts whatever the money; then buttonAction is invoked
    // again if the money reaches the category price.
    void ButtonOnClik();

private:
    ShopItemType buttonType = ShopItemType::Purchasable;
    cw::Button* button_ = nullptr;
    int listenerId_ = 0;
};
