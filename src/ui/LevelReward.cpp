/*
 * Animates the reward from one clock: OnActivate takes a snapshot of degree and pay and resets the
 * time, then OnFrame advances it and Show redraws stars and text from it.
 */
#include "ui/LevelReward.h"

#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/runtime/World.h"
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <string>

void LevelReward::OnActivate() {
    // Without a game manager or model the screen shows one star and "+0".
    std::int32_t degree = 1;
    std::int64_t pay = 0;
    if (const GameManager* manager = GameManager::instance.Get(); manager && manager->model) {
        degree = manager->model->multipliers.successMultiplier;
        pay = manager->model->CalculateObtainedMoney();
    }
    stars_ = StarsForDegree(degree);
    elapsed_ = 0.0f;
    count_.Start(0, pay, kCountSeconds);
    Show();
}

void LevelReward::OnFrame() {
    // The stars' limit is 0.2 + 0.3 * 3 + 0.25 = 1.35 s, past the third star's end at 1.05 s, so
    // the last drawn frame has full stars.
    if (elapsed_ > kFirstStarDelay + kStarInterval * kStars + kStarFillSeconds &&
        !count_.Running()) {
        return;
    }
    const float dt = GetWorld().GetTime().DeltaTime();
    elapsed_ += dt;
    count_.Step(dt);
    Show();
}

void LevelReward::Show() {
    for (int i = 0; i < kStars; ++i) {
        cw::Image* fill = starFills[static_cast<std::size_t>(i)].Get();
        if (fill == nullptr) {
            continue;
        }
        const float start = kFirstStarDelay + kStarInterval * static_cast<float>(i);
        // Star 1 starts at 0.5 s, so at 0.625 s it is half full; the clamp below keeps it empty
        // before and full after.
        const float amount = i < stars_ ? (elapsed_ - start) / kStarFillSeconds : 0.0f;
        fill->SetFillAmount(std::clamp(amount, 0.0f, 1.0f));
    }
    if (cw::Text* text = moneyEarned.Get()) {
        text->SetText("+" + std::to_string(count_.Value()));
    }
}
