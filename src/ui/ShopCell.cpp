/*
 * Draws a shop cell's state with sprites and a label, and turns clicks on its button into shop
 * events. SetInventory stores the state and identity, copies them to the button, then picks the
 * matching look. A click takes its state from the button, not from shopItemType, so the two travel
 * together. ShopManager's event handlers call back into SetInventory while the click is still
 * being handled.
 */
#include "ui/ShopCell.h"

#include "core/EventManager.h"
#include "defines/ChildSlots.h"
#include "defines/Globals.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/store/SavePoint.h"
#include "platform/ui/Graphic.h"
#include "ui/ButtonSpec.h"

#include <optional>
#include <string>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("ui");
}

// State values double as positions in the sprite lists, so reordering the enum means reordering
// the lists set by the scene.
constexpr std::int32_t Index(qv::tarn::globalDefines::ShopItemType state) {
    return static_cast<std::int32_t>(state);
}

} // namespace

void ShopCell::OnStart() {
    // Without a button the cell can still show its background, name and thumbnail, because
    // SetInventory checks the pointer itself.
    if (buttonSpec == nullptr) {
        Log().Error("shop cell \"{}\": buttonSpec is not set; its button does nothing",
                    GetNode().Name());
        return;
    }
    buttonSpec->buttonAction.Subscribe(this, &ShopCell::OnCellButtonClicked);
}

void ShopCell::SetInventory(ShopItemType state, MaterialTypes category, std::int32_t series) {
    shopItemType = state;
    // OnCellButtonClicked decides from the button's state, so a button left out here would act on
    // the previous one.
    if (buttonSpec != nullptr) {
        buttonSpec->ButtonType(state);
        buttonSpec->matType = category;
    }
    materialType = category;
    subMaterialType = series;
    // The identity is stored before this point because ProcessPurchasable reads materialType for
    // the price. A value outside the four states matches no case, yet the button already holds it,
    // so a click on it ends in the default branch.
    switch (state) {
    case ShopItemType::Purchasable:
        ProcessPurchasable();
        break;
    case ShopItemType::Rewarded:
        ProcessRewarded();
        break;
    case ShopItemType::Selected:
        ProcessSelected();
        break;
    case ShopItemType::Hold:
        ProcessHold();
        break;
    }
}

void ShopCell::OnCellButtonClicked(ButtonSpec& clicked) {
    switch (clicked.ButtonType()) {
    case ShopItemType::Purchasable: {
        // The payment (GUIManager) and the stored inventory (ShopManager) are separate
        // handlers: one transaction makes them land in one commit, so a crash never keeps
        // the money paid without the series or the series without its price. The backups
        // they ask for are made once, after it has committed.
        cw::SavePoint purchase(GetWorld().GetServices().store);
        EventManager::ShopItemPurchased(*this);
        purchase.Commit();
        break;
    }
    // Nothing is paid for an owned series, so no outer transaction is opened; ShopManager makes
    // its own save point when it stores the selection.
    case ShopItemType::Hold:
        EventManager::ShopHoldItemSelected(*this);
        break;
    case ShopItemType::Rewarded:
        break;
    // A selected cell returns early, so clicking it again raises no event and redraws nothing.
    case ShopItemType::Selected:
    default:
        return;
    }
    ProcessSelected();
    // Makes the next click on this button take the Selected branch.
    clicked.ButtonType(ShopItemType::Selected);
}

// The displayed name is the sprite's own name, so renaming a thumbnail changes the text in the
// shop. Without a sprite the old text stays.
void ShopCell::SetNameOfCell(std::int32_t series) {
    const cw::SharedSprite sprite = SpriteAt(thumbImages, series, "thumbImages");
    if (text != nullptr && sprite) {
        text->SetText(sprite->Name());
    }
}

void ShopCell::SetImageOfCell(std::int32_t series) {
    const cw::SharedSprite sprite = SpriteAt(thumbImages, series, "thumbImages");
    if (thumbNail != nullptr && sprite) {
        thumbNail->SetSprite(sprite);
    }
}

void ShopCell::SetButtonText(const std::string& label) {
    cw::Node* labelNode = buttonSpec != nullptr
                              ? buttonSpec->GetNode().Child(cubeway::slots::kShopButtonLabel)
                              : nullptr;
    cw::Text* labelText = labelNode != nullptr ? labelNode->GetComponent<cw::Text>() : nullptr;
    if (labelText == nullptr) {
        Log().Error("shop cell \"{}\": the button has no label (a text on its second child)",
                    GetNode().Name());
        return;
    }
    labelText->SetText(label);
}

// The price depends on the category alone, so its series share one price label. The cast keeps
// decimals out of the text.
void ShopCell::ProcessPurchasable() {
    ShowSprites(Index(ShopItemType::Purchasable), Index(ShopItemType::Purchasable));
    SetButtonText(std::to_string(static_cast<std::int32_t>(
        qv::tarn::globalDefines::Globals::GetCategoryPrize(materialType))));
}

void ShopCell::ProcessRewarded() {
    ShowSprites(Index(ShopItemType::Rewarded), Index(ShopItemType::Rewarded));
    SetButtonText("FREE");
}

void ShopCell::ProcessSelected() {
    if (panel != nullptr) {
        if (const cw::SharedSprite sprite =
                SpriteAt(backGroundImages, Index(ShopItemType::Selected), "backGroundImages")) {
            panel->SetSprite(sprite);
        }
    }
    HideButtonDecoration();
    SetButtonText("");
}

// Uses the Purchasable background, so backGroundImages needs no entry for Hold.
void ShopCell::ProcessHold() {
    if (panel != nullptr) {
        if (const cw::SharedSprite sprite =
                SpriteAt(backGroundImages, Index(ShopItemType::Purchasable), "backGroundImages")) {
            panel->SetSprite(sprite);
        }
    }
    HideButtonDecoration();
    SetButtonText("");
}

// An index outside the list and an empty entry are treated alike: with six sprites, -1 and 6 both
// log an error and give nullptr. Callers then leave the current sprite in place.
cw::SharedSprite ShopCell::SpriteAt(const std::vector<cw::SharedSprite>& list, std::int32_t index,
                                    const char* field) const {
    const auto at = static_cast<std::size_t>(index);
    if (index < 0 || at >= list.size() || !list[at]) {
        Log().Error("shop cell \"{}\": {} has no sprite at entry {}", GetNode().Name(), field,
                    index);
        return nullptr;
    }
    return list[at];
}

// The button index serves both buttonImages and buttonIcons. Each image is handled separately, so
// one missing image or sprite does not stop the others from changing.
void ShopCell::ShowSprites(std::int32_t background, std::int32_t button) {
    // Sprites only: a colour made transparent by a Selected or Hold look stays so, which
    // no path of a shop's life can show (no cell goes back to Purchasable or Rewarded).
    if (panel != nullptr) {
        if (const cw::SharedSprite sprite =
                SpriteAt(backGroundImages, background, "backGroundImages")) {
            panel->SetSprite(sprite);
        }
    }
    if (buttonBack != nullptr) {
        if (const cw::SharedSprite sprite = SpriteAt(buttonImages, button, "buttonImages")) {
            buttonBack->SetSprite(sprite);
        }
    }
    if (buttonIcon != nullptr) {
        if (const cw::SharedSprite sprite = SpriteAt(buttonIcons, button, "buttonIcons")) {
            buttonIcon->SetSprite(sprite);
        }
    }
}

void ShopCell::HideButtonDecoration() {
    for (cw::Image* image : {buttonBack, buttonIcon}) {
        if (image != nullptr) {
            image->SetSprite(nullptr);
            image->color = cw::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
}
