/*
 * Fills the shop's cells from the player's inventory and moves the selection when a cell reports a
 * purchase or a choice. OnStart takes the record from the model, draws each cell, then marks the
 * selected one. Each later change releases the old cell, updates the selection code, marks the new
 * cell and saves. Ownership lives in the arrays shared with the model, while the selection code is
 * changed in this record and handed over by SaveInventory.
 */
#include "ui/ShopManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/StoreKeys.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/store/SavePoint.h"
#include "ui/ShopCell.h"

#include <string>
#include <string_view>

namespace {

using qv::tarn::globalDefines::MaterialTypes;
using Entries = Model::InventoryStruct::Entries;

// Signed, to match the series indexes it is compared with.
constexpr auto kSeriesCount = static_cast<std::int32_t>(Model::InventoryStruct::kSeriesCount);
// The pages AdjustShopCells walks through. A further category would also need a case in CellsOf,
// EntriesOf and the two naming switches, and a place inside IsCategory's range.
constexpr MaterialTypes kCategories[] = {MaterialTypes::Default, MaterialTypes::Epic,
                                         MaterialTypes::Gorgeous};

const cw::Logger& Log() {
    return cw::GetLogger("ui");
}

// The save's key of a category's entries (followed by the series index), for messages.
std::string_view InventoryKeyPrefix(MaterialTypes category) {
    switch (category) {
    case MaterialTypes::Epic:
        return cubeway::storekeys::kEpicPrefix;
    case MaterialTypes::Gorgeous:
        return cubeway::storekeys::kGorgeousPrefix;
    default:
        return cubeway::storekeys::kDefaultPrefix;
    }
}

// Used only in CellAt's message, after CellsOf has accepted the category, so the default branch
// stands for the Default page there.
const char* CellListName(MaterialTypes category) {
    switch (category) {
    case MaterialTypes::Epic:
        return "epicShopCells";
    case MaterialTypes::Gorgeous:
        return "goerShopCells";
    default:
        return "defShopCells";
    }
}

// Compares with the first and last state only, which relies on the states having consecutive
// values: 0 to 3 pass, -1 and 4 do not.
bool IsState(std::int32_t value) {
    return value >= static_cast<std::int32_t>(qv::tarn::globalDefines::ShopItemType::Purchasable) &&
           value <= static_cast<std::int32_t>(qv::tarn::globalDefines::ShopItemType::Hold);
}

// CategoryOf merely casts a quotient, so a damaged stored code can yield a value that is no
// category.
bool IsCategory(MaterialTypes category) {
    return category >= MaterialTypes::Default && category <= MaterialTypes::Gorgeous;
}

// SeriesOf can return more than the last index: code 77 gives 77 / 11 = 7, while a page has six
// series.
bool IsSeries(std::int32_t series) {
    return series >= 0 && series < kSeriesCount;
}

} // namespace

void ShopManager::OnActivate() {
    // A second activation without a deactivation between would otherwise run each handler twice
    // per event.
    if (subscriptions_.Count() > 0) {
        return;
    }
    subscriptions_.Add(EventManager::onShopItemPurchased, this, &ShopManager::OnShopItemPurchased);
    subscriptions_.Add(EventManager::onShopHoldItemSelected, this,
                       &ShopManager::OnShopHoldItemSelected);
}

void ShopManager::OnDeactivate() {
    subscriptions_.Clear();
}

void ShopManager::OnStart() {
    wholeShopCells = {&defShopCells, &epicShopCells, &goerShopCells};
    GameManager* manager = GameManager::instance.Get();
    if (manager == nullptr || !manager->model) {
        Log().Error("ShopManager: no player model (the game manager has none); the shop shows "
                    "no inventory");
        return;
    }
    inventoryStruct = manager->model->GetInventoryData();
    // Must come before SetSelectedCell. The arrays hold the selected series as Hold, so drawing
    // the cells afterwards would replace its Selected look with the owned one.
    AdjustShopCells();
    SetSelectedCell(inventoryStruct.selectedMatSeries);
}

void ShopManager::AdjustShopCells() {
    const cw::Store* store = GetWorld().GetServices().store;
    for (const MaterialTypes category : kCategories) {
        Entries* entries = EntriesOf(category);
        // A category without an array is skipped, and its cells keep the look they have.
        if (entries == nullptr) {
            continue;
        }
        for (std::int32_t i = 0; i < kSeriesCount; ++i) {
            ShopCell* cell = CellAt(category, i);
            if (cell == nullptr) {
                continue;
            }
            const std::int32_t value = (*entries)[static_cast<std::size_t>(i)];
            if (!IsState(value)) {
                // The cell still takes its identity; a value that is no state shows no look
                // and its clicks do nothing.
                Log().Warning("save file {}: stored \"{}{}\" = {} is no shop state (0 to 3); "
                              "the cell keeps its look",
                              store != nullptr ? store->File().string() : std::string("?"),
                              InventoryKeyPrefix(category), i, value);
            }
            cell->SetInventory(static_cast<ShopItemType>(value), category, i);
            cell->SetNameOfCell(i);
            cell->SetImageOfCell(i);
        }
    }
}

// Runs inside the transaction ShopCell opens for a purchase. The code combines category and
// series: category value 1 with series 3 gives 100 + 33 = 133, which decodes as 133 / 100 = 1 and
// 33 / 11 = 3.
void ShopManager::OnShopItemPurchased(ShopCell& cell) {
    const std::int32_t code = SelectionCode(cell.materialType, cell.subMaterialType);
    if (code == inventoryStruct.selectedMatSeries) {
        return;
    }
    const std::int32_t previous = inventoryStruct.selectedMatSeries;
    // Only the look changes here; the old series' entry became Hold when it was selected. The old
    // code has to be read before it is overwritten below.
    UnselectSelectedCell(CategoryOf(previous), SeriesOf(previous));
    inventoryStruct.selectedMatSeries = code;
    // Also writes Hold into the bought series' entry, which is what records it as owned, so it has
    // to precede the save.
    SetSelectedCell(code);
    SaveInventory();
}

// Has no check for an unchanged selection. Choosing the current series again draws its cell as
// Hold and then as Selected, so releasing must come before selecting.
void ShopManager::OnShopHoldItemSelected(ShopCell& cell) {
    const std::int32_t previous = inventoryStruct.selectedMatSeries;
    UnselectSelectedCell(CategoryOf(previous), SeriesOf(previous));
    const std::int32_t code = SelectionCode(cell.materialType, cell.subMaterialType);
    inventoryStruct.selectedMatSeries = code;
    SetSelectedCell(code);
    SaveInventory();
}

void ShopManager::UnselectSelectedCell(MaterialTypes category, std::int32_t series) {
    // A stored selection naming no cell was reported at start-up; it has no cell to reset.
    if (!IsCategory(category) || !IsSeries(series)) {
        return;
    }
    if (ShopCell* cell = CellAt(category, series)) {
        // This resets the button to Hold as well, so the released series can be chosen again with
        // a click.
        cell->SetInventory(ShopItemType::Hold, category, series);
    }
}

void ShopManager::SetSelectedCell(std::int32_t code) {
    const MaterialTypes category = CategoryOf(code);
    const std::int32_t series = SeriesOf(code);
    if (!IsCategory(category) || !IsSeries(series)) {
        // Only the stored selection can name no series (the shop's own codes come from its
        // cells); showing nothing selected beats reading past the inventory's arrays.
        const cw::Store* store = GetWorld().GetServices().store;
        Log().Warning("save file {}: stored \"{}\" = {} names no shop series; "
                      "no cell is shown selected",
                      store != nullptr ? store->File().string() : std::string("?"),
                      cubeway::storekeys::kSelectedMat, code);
        return;
    }
    // The entry says Hold, not Selected, because the arrays record ownership and selectedMatSeries
    // alone says which series is in use. It is written even if the cell is missing from the page.
    if (Entries* entries = EntriesOf(category)) {
        (*entries)[static_cast<std::size_t>(series)] =
            static_cast<std::int32_t>(ShopItemType::Hold);
    }
    if (ShopCell* cell = CellAt(category, series)) {
        cell->SetInventory(ShopItemType::Selected, category, series);
    }
}

std::vector<ShopCell*>* ShopManager::CellsOf(MaterialTypes category) {
    switch (category) {
    case MaterialTypes::Default:
        return &defShopCells;
    case MaterialTypes::Epic:
        return &epicShopCells;
    case MaterialTypes::Gorgeous:
        return &goerShopCells;
    default:
        return nullptr;
    }
}

// Const, yet it returns writable entries: the record only points to the arrays, and a write
// through the result reaches the model's data.
Entries* ShopManager::EntriesOf(MaterialTypes category) const {
    switch (category) {
    case MaterialTypes::Default:
        return inventoryStruct.defaultInventory.get();
    case MaterialTypes::Epic:
        return inventoryStruct.epicInventory.get();
    case MaterialTypes::Gorgeous:
        return inventoryStruct.gorgeousInventory.get();
    default:
        return nullptr;
    }
}

// A short list or an empty slot is logged on each lookup, and callers simply skip that cell.
ShopCell* ShopManager::CellAt(MaterialTypes category, std::int32_t series) {
    std::vector<ShopCell*>* cells = CellsOf(category);
    if (cells == nullptr) {
        return nullptr;
    }
    const auto at = static_cast<std::size_t>(series);
    if (series < 0 || at >= cells->size() || (*cells)[at] == nullptr) {
        Log().Error("ShopManager: {} has no cell {} ({} needed)", CellListName(category), series,
                    kSeriesCount);
        return nullptr;
    }
    return (*cells)[at];
}

void ShopManager::SaveInventory() {
    GameManager* manager = GameManager::instance.Get();
    if (manager == nullptr || !manager->model) {
        Log().Error("ShopManager: no player model; the selection is not stored");
        return;
    }
    // During a purchase this save point lies within the one ShopCell holds, so the selection and
    // the payment land together. For an owned series it stands alone.
    cw::SavePoint selection(GetWorld().GetServices().store);
    // Hands over the whole record, so selectedMatSeries and the entries must be up to date before
    // this call.
    manager->model->SaveInventoryData(inventoryStruct);
    selection.Commit();
}
