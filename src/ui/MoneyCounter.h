#pragma once

// The money counter of the main screen, drawn: it counts to each new amount instead of
// jumping, and on the main screen that follows a claim it counts up from the amount before
// the level's pay while coins fly from where the completed screen showed the pay into the
// counter. Added only when the game is drawn (a headless run shows the amounts as
// written). Put on the money label's node; the coins are made on first use.
#include "feedback/effects/NumberCounter.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"
#include "platform/ui/Sprite.h"

#include <array>
#include <cstdint>

namespace cw {
class RectTransform;
} // namespace cw

class MoneyCounter final : public cw::Component {
public:
    static constexpr float kCountSeconds = 1.0f;
    static constexpr int kCoins = 8;
    // Seconds of one coin's flight and between two coins' starts.
    static constexpr float kCoinSeconds = 0.55f;
    static constexpr float kCoinInterval = 0.06f;

    // A stretch rectangle over the whole canvas, drawn on top, that holds the coins.
    cw::WeakRef<cw::RectTransform> coinLayer;
    // Where the coins land (the counter's icon).
    cw::WeakRef<cw::RectTransform> coinTarget;
    cw::SharedSprite coinSprite;

    // The pay counted up on this main screen (0: none).
    std::int64_t Gain() const { return gain_; }
    // Coins flying now.
    int CoinsFlying() const;

    // Reads the pay of the level just claimed (none after a start of the program).
    void OnStart() override;
    void OnFrame() override;

private:
    void LaunchCoins();
    void StepCoins(float dt);

    cubeway::feedback::NumberCounter counter_{kCountSeconds};
    std::int64_t gain_ = 0;
    bool coinsLaunched_ = false;
    std::array<cw::WeakRef<cw::RectTransform>, kCoins> coins_;
    std::array<float, kCoins> coinAge_{};
    cw::Vec2 coinFrom_{0.0f};
    cw::Vec2 coinTo_{0.0f};
};
