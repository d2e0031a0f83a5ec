#include "platform/services/Random.h"

namespace cw {

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift maps 32 bits onto the span without a division; the bias is below
    // span / 2^32, invisible at the game's small ranges.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(Bits()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

float Random::Range(float min, float max) {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes both ends reachable.
    constexpr float kMax = static_cast<float>((1u << 24) - 1u);
    const float unit = static_cast<float>(Bits() >> 8) / kMax;
    return min + (max - min) * unit;
}

} // namespace cw
