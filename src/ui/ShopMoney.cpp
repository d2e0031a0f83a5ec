/*
 * Polls the model's money on activation and on each frame, and writes the label only when the
 * number differs from the last one written; activation forgets that number, forcing a fresh write.
 */
#include "ui/ShopMoney.h"

#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/ui/Graphic.h"

#include <string>

void ShopMoney::OnActivate() {
    shown_.reset();
    Show();
}

void ShopMoney::OnFrame() {
    Show();
}

void ShopMoney::Show() {
    const GameManager* manager = GameManager::instance.Get();
    if (label == nullptr || manager == nullptr || !manager->model) {
        return;
    }
    const std::int32_t money = manager->model->gameStruct.money_amount;
    if (shown_ != money) {
        label->SetText(std::to_string(money));
        shown_ = money;
    }
}
