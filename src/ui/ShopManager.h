#pragma once

// The shop's pages: it shows every cell in the state the player's inventory holds, keeps
// exactly one series selected, and stores the inventory whenever the selection changes
// (by a purchase or by choosing an owned series). The inventory's arrays are the player
// model's own, so what the shop writes into them is the model's state at once.
#include "core/Model.h"
#include "defines/MaterialTypes.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <vector>

class ShopCell;

class ShopManager final : public cw::Component {
public:
    // Short names of the shared definitions.
    using ShopItemType = qv::tarn::globalDefines::ShopItemType;
    using MaterialTypes = qv::tarn::globalDefines::MaterialTypes;

    // ---- set by the scene ------------------------------------------------------------------
    // The cells of the Default, Epic and Gorgeous pages in series order (six each).
    std::vector<ShopCell*> defShopCells;
    std::vector<ShopCell*> epicShopCells;
    std::vector<ShopCell*> goerShopCells;

    // ---- state ------------------------------------------------------------------------------
    // The three lists in category order, filled before the first frame; read by no rule.
    std::vector<std::vector<ShopCell*>*> wholeShopCells;
    // The record read from the model; its arrays are shared with the model, and its
    // selectedMatSeries is the selection (category x 100 + series x 11).
    Model::InventoryStruct inventoryStruct;

    // Subscribes the two shop handlers to the event hub.
    void OnActivate() override;
    // Unsubscribes them.
    void OnDeactivate() override;
    // Reads the inventory and shows every cell and the selection.
    void OnStart() override;

    // Shows every cell in its stored state, with its series' name and thumbnail.
    void AdjustShopCells();
    // onShopItemPurchased: the bought series becomes the selection; the inventory is stored.
    void OnShopItemPurchased(ShopCell& cell);
    // onShopHoldItemSelected: the chosen owned series becomes the selection; stored.
    void OnShopHoldItemSelected(ShopCell& cell);
    // Shows a cell as owned (the inventory is not changed).
    void UnselectSelectedCell(MaterialTypes category, std::int32_t series);
    // Marks the series of a selection code owned in the inventory and shows it selected.
    void SetSelectedCell(std::int32_t code);
    // Click handler of the unlock-random button: does nothing.
    void UnlockRandomOnClick() {}

    // The selection code of a series.
    static constexpr std::int32_t SelectionCode(MaterialTypes category, std::int32_t series) {
        return static_cast<std::int32_t>(category) * 100 + series * 11;
    }
    // The category of a selection code.
    static constexpr MaterialTypes CategoryOf(std::int32_t code) {
        return static_cast<MaterialTypes>(code / 100);
    }
    // The series index of a selection code.
    static constexpr std::int32_t SeriesOf(std::int32_t code) { return (code % 100) / 11; }

private:
    // The cell list and inventory array of a category (nullptr outside the three).
    std::vector<ShopCell*>* CellsOf(MaterialTypes category);
    Model::InventoryStruct::Entries* EntriesOf(MaterialTypes category) const;
    // Cell series of a category, or nullptr (with an error naming the list).
    ShopCell* CellAt(MaterialTypes category, std::int32_t series);
    // Stores the whole record through the model.
    void SaveInventory();

    cw::Subscriptions subscriptions_;
};
