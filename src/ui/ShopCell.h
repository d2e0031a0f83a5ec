#pragma once

// One cell of the shop: a material series with its thumbnail, name and a button whose
// look follows the cell's state.
#include "defines/MaterialTypes.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cw {
class Image;
class Text;
} // namespace cw
class ButtonSpec;

class ShopCell final : public cw::Component {
public:
    // Short names of the shared definitions.
    using ShopItemType = qv::tarn::globalDefines::ShopItemType;
    using MaterialTypes = qv::tarn::globalDefines::MaterialTypes;

    // ---- set by the scene ------------------------------------------------------------------
    // The series name.
    cw::Text* text = nullptr;
    // The cell's background.
    cw::Image* panel = nullptr;
    // The series' thumbnail.
    cw::Image* thumbNail = nullptr;
    // The button's background and icon.
    cw::Image* buttonBack = nullptr;
    cw::Image* buttonIcon = nullptr;
    // The cell's button; its node's second child carries the button's label.
    ButtonSpec* buttonSpec = nullptr;
    // The thumbnails of the category by series index; a sprite's name is the series name.
    std::vector<cw::SharedSprite> thumbImages;
    // Looks by ShopItemType value: entries 0 and 1 of each, and entry 2 of the backgrounds.
    std::vector<cw::SharedSprite> buttonImages;
    std::vector<cw::SharedSprite> buttonIcons;
    std::vector<cw::SharedSprite> backGroundImages;

    // ---- state, set by SetInventory ----------------------------------------------------------
    // The state shown; read by no rule.
    ShopItemType shopItemType = ShopItemType::Purchasable;
    // The cell's category and series index.
    MaterialTypes materialType = MaterialTypes::Default;
    std::int32_t subMaterialType = 0;

    // Attaches OnCellButtonClicked to the button's buttonAction.
    void OnStart() override;

    // Sets the cell's state and identity (also on its button), then shows the state's look;
    // a value that is no state changes no look.
    void SetInventory(ShopItemType state, MaterialTypes category, std::int32_t series);
    // The button's accepted click: buys, takes an owned series or a free one, by state.
    void OnCellButtonClicked(ButtonSpec& clicked);

    // Shows the name of thumbnail series as the cell's name.
    void SetNameOfCell(std::int32_t series);
    // Shows thumbnail series.
    void SetImageOfCell(std::int32_t series);
    // Writes the button's label.
    void SetButtonText(const std::string& label);

    // The looks of the four states.
    void ProcessPurchasable();
    void ProcessRewarded();
    void ProcessSelected();
    void ProcessHold();

private:
    // Entry index of a sprite list, or nullptr (with an error naming the list).
    cw::SharedSprite SpriteAt(const std::vector<cw::SharedSprite>& list, std::int32_t index,
                              const char* field) const;
    // Shows a look's sprites (sprites only, the colours stay).
    void ShowSprites(std::int32_t background, std::int32_t button);
    // Removes the button's decoration: no sprite, fully transparent.
    void HideButtonDecoration();
};
