#include "ui/MoneyCounter.h"

#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <string>

namespace {

constexpr float kCoinSide = 72.0f;
constexpr cw::Vec4 kCoinColor{1.0f, 0.80f, 0.22f, 1.0f};

// Shows or hides a coin by its alpha: switching nodes on and off allocates.
void ShowCoin(cw::RectTransform& coin, bool shown) {
    if (auto* image = coin.GetNode().GetComponent<cw::Image>()) {
        image->color = cw::Vec4{cw::Vec3{kCoinColor}, shown ? 1.0f : 0.0f};
    }
}
// The completed screen's "+N", relative to the canvas centre.
constexpr cw::Vec2 kPayPlace{0.0f, 10.0f};

} // namespace

void MoneyCounter::OnStart() {
    // After a claim the model still holds the level's cube count and degree (they are
    // replaced by the next level's first cube and end); after a start of the program the
    // count is 0 and so is the pay.
    if (const GameManager* manager = GameManager::instance.Get(); manager && manager->model) {
        gain_ = manager->model->CalculateObtainedMoney();
    }
    counter_.SetFirstGain(gain_);
    coinAge_.fill(-1.0f);
}

void MoneyCounter::OnFrame() {
    const float dt = GetWorld().GetTime().DeltaTime();
    if (cw::Text* text = GetNode().GetComponent<cw::Text>()) {
        const bool before = counter_.Counting();
        if (auto shown = counter_.Follow(text->GetText(), dt)) {
            text->SetText(*shown);
        }
        if (!before && counter_.Counting() && gain_ > 0 && !coinsLaunched_) {
            LaunchCoins();
        }
    }
    StepCoins(dt);
}

void MoneyCounter::LaunchCoins() {
    coinsLaunched_ = true;
    cw::RectTransform* layer = coinLayer.Get();
    const cw::RectTransform* target = coinTarget.Get();
    if (layer == nullptr || target == nullptr || !coinSprite) {
        return;
    }
    const cw::Vec2 centre = layer->WorldRect().Center();
    coinFrom_ = kPayPlace;
    coinTo_ = target->WorldRect().Center() - centre;
    for (int i = 0; i < kCoins; ++i) {
        auto& slot = coins_[static_cast<std::size_t>(i)];
        if (slot.Get() == nullptr) {
            cw::Node& node = layer->GetNode().CreateChild("Coin" + std::to_string(i));
            auto& rect = node.AddComponent<cw::RectTransform>();
            rect.anchorMin = rect.anchorMax = cw::Vec2{0.5f};
            rect.sizeDelta = cw::Vec2{kCoinSide};
            node.AddComponent<cw::Image>(coinSprite, kCoinColor).raycastTarget = false;
            slot = &rect;
        }
        ShowCoin(*slot.Get(), false);
        coinAge_[static_cast<std::size_t>(i)] = -kCoinInterval * static_cast<float>(i);
    }
}

void MoneyCounter::StepCoins(float dt) {
    for (std::size_t i = 0; i < coins_.size(); ++i) {
        cw::RectTransform* coin = coins_[i].Get();
        float& age = coinAge_[i];
        if (coin == nullptr || age >= kCoinSeconds) {
            continue;
        }
        age += dt;
        if (age < 0.0f) {
            continue;
        }
        if (age >= kCoinSeconds) {
            ShowCoin(*coin, false);
            continue;
        }
        ShowCoin(*coin, true);
        const float t = age / kCoinSeconds;
        const float eased = t * t * (3.0f - 2.0f * t);
        // Each coin leaves a little to the side of the last, so that they read as a spray.
        const float side = (static_cast<float>(i % 3) - 1.0f) * 90.0f * (1.0f - t);
        coin->anchoredPosition = coinFrom_ + (coinTo_ - coinFrom_) * eased + cw::Vec2{side, 0.0f};
    }
}

int MoneyCounter::CoinsFlying() const {
    int flying = 0;
    for (std::size_t i = 0; i < coins_.size(); ++i) {
        if (coins_[i].Get() != nullptr && coinAge_[i] < kCoinSeconds) {
            ++flying;
        }
    }
    return flying;
}
