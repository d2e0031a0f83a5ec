#pragma once

// The game's one random generator. Every random choice of the game draws from it, so a
// run is repeated exactly by its seed. The mapping from raw bits to ranges is our own
// (the standard distributions differ between library vendors), so a seed gives the same
// draws on every platform.
#include <cstdint>
#include <random>

namespace cw {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed) {
        seed_ = seed;
        engine_.seed(static_cast<std::uint32_t>(seed ^ (seed >> 32)));
    }
    std::uint64_t SeedValue() const { return seed_; }

    // A uniformly random integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // A uniformly random float in [min, max], both ends included.
    float Range(float min, float max);
    // A uniformly random float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    // Raw 32 random bits.
    std::uint32_t Bits() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::uint64_t seed_ = 0;
    std::mt19937 engine_;
};

} // namespace cw
