#pragma once

// The reward moment of the completed screen: its three stars fill to the number the
// level's success degree earned, one after the other, and the level's pay is shown as
// "+N" counting up from 0. The degree and the pay are the ones the level end computed
// (the model's last success degree and its money formula); this only shows them.
#include "feedback/effects/CountUp.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <array>
#include <cstdint>

namespace cw {
class Image;
class Text;
} // namespace cw

// Stars earned by a success degree: 1 for degrees 1 to 4, 2 for 5 to 8, 3 for 9 to 11
// (a degree below 1 earns 1, above 11 earns 3).
constexpr int StarsForDegree(std::int32_t degree) {
    return degree >= 9 ? 3 : degree >= 5 ? 2 : 1;
}

class LevelReward final : public cw::Component {
public:
    static constexpr int kStars = 3;
    // Seconds before the first star fills, between the stars' starts, and of one fill.
    static constexpr float kFirstStarDelay = 0.2f;
    static constexpr float kStarInterval = 0.3f;
    static constexpr float kStarFillSeconds = 0.25f;
    // Seconds of the pay's count from 0.
    static constexpr float kCountSeconds = 1.0f;

    // The gold fill of each star, over its dim outline (set by the layout).
    std::array<cw::WeakRef<cw::Image>, kStars> starFills;
    // The "+N" of the level's pay.
    cw::WeakRef<cw::Text> moneyEarned;

    // Stars the shown level earned (after the screen opened).
    int Stars() const { return stars_; }
    // The pay counted toward.
    std::int64_t Pay() const { return count_.Target(); }

    // The screen opened: reads the degree and the pay, starts with empty stars and "+0".
    void OnActivate() override;
    // Fills the stars and counts the pay.
    void OnFrame() override;

private:
    void Show();

    cubeway::feedback::CountUp count_;
    float elapsed_ = 0.0f;
    int stars_ = 0;
};
