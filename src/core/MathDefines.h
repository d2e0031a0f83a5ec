#pragma once

// Small numeric helpers of the game.
#include <cmath>
#include <cstdint>

class MathDefines {
public:
    MathDefines() = delete;

    // Number of decimal digits of a positive integer: floor(log10(integer) + 1) in single
    // precision. Integers below 1 give 0 (their logarithm would not convert to an integer).
    static std::int32_t GetDigitCount(std::int32_t integer) {
        if (integer < 1) {
            return 0;
        }
        return static_cast<std::int32_t>(
            std::floor(std::log10(static_cast<float>(integer)) + 1.0f));
    }
};
