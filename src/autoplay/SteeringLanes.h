#pragma once

// The lanes across the platform that the computer player weighs when it steers: from
// -kLimit in steps of kStep, summed one by one, up to kLimit.
#include <array>
#include <cstddef>

namespace steering_lanes {

inline constexpr float kLimit = 6.3f;
inline constexpr float kStep = 0.25f;

constexpr std::size_t Count() {
    std::size_t n = 0;
    for (float x = -kLimit; x <= kLimit + 1e-3f; x += kStep) {
        ++n;
    }
    return n;
}
inline constexpr std::size_t kCount = Count();

// The lanes' x, in order (each the very sum a running loop reaches).
constexpr std::array<float, kCount> Xs() {
    std::array<float, kCount> xs{};
    float x = -kLimit;
    for (float& lane : xs) {
        lane = x;
        x += kStep;
    }
    return xs;
}

} // namespace steering_lanes
