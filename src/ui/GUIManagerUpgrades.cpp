// The two upgrade tracks of the main screen, bought along one shared price list, and the
// payment of shop purchases. Every purchase is stored and backed up at once.
#include "ui/GUIManager.h"

#include "core/Model.h"
#include "core/StoreKeys.h"
#include "defines/Globals.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/store/SavePoint.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/ButtonSpec.h"
#include "ui/ShopCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

cw::Button* ButtonOf(cw::RectTransform* panel) {
    return panel != nullptr ? panel->GetNode().GetComponent<cw::Button>() : nullptr;
}

void MakeNonInteractable(cw::RectTransform* panel) {
    if (cw::Button* button = ButtonOf(panel)) {
        button->SetInteractable(false);
    }
}

void SetText(cw::Text* text, std::string value) {
    if (text != nullptr) {
        text->SetText(std::move(value));
    }
}

// "x" and the next multiplier, in its shortest form with at most seven significant
// digits (x1.1 ... x1.9, x2).
std::string NextMultiplierLabel(float incomeMultiplier) {
    return fmt::format("x{:.7g}", incomeMultiplier + 0.1f);
}

// The price list entry of a level; levels beyond the list read its last entry.
std::int32_t PriceAt(const std::array<std::int32_t, 11>& prices, std::int32_t level) {
    const auto index = static_cast<std::size_t>(std::clamp<std::int32_t>(level, 0, 10));
    return prices[index];
}

} // namespace

void GUIManager::CheckFreeCubeAffordable() {
    if (model != nullptr &&
        model->gameStruct.money_amount < PriceAt(_money, model->playerInvestments.freeCubeIndex)) {
        MakeNonInteractable(FreeCubePanel);
    }
}

void GUIManager::StartUpgrades() {
    if (model == nullptr) {
        return;
    }
    incomeIndex = model->playerInvestments.incomeMultIndex;
    freeCubeIndex = model->playerInvestments.freeCubeIndex;
    SetText(IncomeMultiplierPriceTxt, std::to_string(PriceAt(_money, incomeIndex)));
    SetText(FreeCubePriceTxt, std::to_string(PriceAt(_money, freeCubeIndex)));
    SetText(IncomeMultiplierTxt, NextMultiplierLabel(model->multipliers.incomeMultiplier));
    model->firstCubeChoice = (1 << std::clamp<std::int32_t>(freeCubeIndex, 0, 10)) * 2;
    SetText(FreeCubeTxt, std::to_string(model->firstCubeChoice));
    if (model->gameStruct.money_amount < PriceAt(_money, incomeIndex)) {
        MakeNonInteractable(IncomeMultiplierPanel);
        MakeNonInteractable(FreeCubePanel);
    }
}

void GUIManager::ShowMoneyAndStore(std::int32_t money) {
    model->gameStruct.money_amount = money;
    UpdateMoneyAmont(money);
    model->SetData(cubeway::storekeys::kMoney, money);
}

void GUIManager::InComMultiplierOnClick() {
    if (model == nullptr) {
        return;
    }
    const std::int32_t price = PriceAt(_money, incomeIndex);
    if (model->gameStruct.money_amount < price || model->multipliers.incomeMultiplier >= 1.9f) {
        MakeNonInteractable(IncomeMultiplierPanel);
        return;
    }
    model->multipliers.incomeMultiplier += 0.1f;
    SetText(IncomeMultiplierTxt, NextMultiplierLabel(model->multipliers.incomeMultiplier));
    // The money and what it buys land in one commit, so a crash never keeps the one
    // without the other.
    cw::SavePoint purchase(GetWorld().GetServices().store);
    ShowMoneyAndStore(model->gameStruct.money_amount - price);
    incomeIndex += 1;
    model->playerInvestments.incomeMultIndex = incomeIndex;
    model->SetData(cubeway::storekeys::kIncomeMult, incomeIndex);
    purchase.Commit();
    SetText(IncomeMultiplierPriceTxt, std::to_string(PriceAt(_money, incomeIndex)));
}

void GUIManager::FreeCubeOnClick() {
    if (model == nullptr) {
        return;
    }
    const std::int32_t price = PriceAt(_money, freeCubeIndex);
    if (model->gameStruct.money_amount < price) {
        return;
    }
    if (model->firstCubeChoice >= 2048) {
        MakeNonInteractable(FreeCubePanel);
        return;
    }
    model->firstCubeChoice *= 2;
    SetText(FreeCubeTxt, std::to_string(model->firstCubeChoice));
    // The money and what it buys land in one commit (as above).
    cw::SavePoint purchase(GetWorld().GetServices().store);
    ShowMoneyAndStore(model->gameStruct.money_amount - price);
    freeCubeIndex += 1;
    model->playerInvestments.freeCubeIndex = freeCubeIndex;
    model->SetData(cubeway::storekeys::kFreeCube, freeCubeIndex);
    purchase.Commit();
    SetText(FreeCubePriceTxt, std::to_string(PriceAt(_money, freeCubeIndex)));
}

void GUIManager::ShopItemPurchased(ShopCell& shopCell) {
    if (model == nullptr || shopCell.buttonSpec == nullptr) {
        return;
    }
    const auto price = static_cast<std::int32_t>(
        qv::tarn::globalDefines::Globals::GetCategoryPrize(shopCell.buttonSpec->matType));
    cw::SavePoint payment(GetWorld().GetServices().store);
    ShowMoneyAndStore(model->gameStruct.money_amount - price);
    payment.Commit();
}
