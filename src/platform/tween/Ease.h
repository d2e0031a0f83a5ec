#pragma once

// The easing curves a tween can follow.
#include <cstdint>

namespace cw {

// The shape of a tween's progress over its duration. Unset is what a tween gets when no
// ease is chosen; it behaves as OutQuad.
enum class Ease : std::uint8_t {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Number of values of Ease (for tables that cover every ease).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Eased progress at time fraction t: exactly 0 for t <= 0 and exactly 1 for t >= 1, so a
// tween starts and ends on its values even for curves that only approach them; in
// between, the curve (Back and Elastic overshoot below 0 and above 1).
float EaseValue(Ease ease, float t);

// The ease's name as written in code ("OutQuad"), for logs and data files.
const char* EaseName(Ease ease);

} // namespace cw
