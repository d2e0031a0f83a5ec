#pragma once

// Contact pairs as 64-bit keys and the step-to-step difference of two sets of them.
#include <cstdint>
#include <vector>

namespace cw {

// A collider's id in its PhysicsWorld: given in registration order, never reused, never 0.
using ColliderId = std::uint32_t;
// An unordered pair of colliders; the lower id sits in the high half so that sorted keys
// are ordered by lower id first, then by the other.
using PairKey = std::uint64_t;

// The key of the pair {a, b}.
constexpr PairKey MakePairKey(ColliderId a, ColliderId b) {
    const ColliderId lo = a < b ? a : b;
    const ColliderId hi = a < b ? b : a;
    return (PairKey{lo} << 32) | PairKey{hi};
}
// The lower id of a pair.
constexpr ColliderId PairLow(PairKey key) {
    return static_cast<ColliderId>(key >> 32);
}
// The higher id of a pair.
constexpr ColliderId PairHigh(PairKey key) {
    return static_cast<ColliderId>(key & 0xffffffffu);
}

// Sorts keys and removes duplicates (two manifolds may report the same pair).
void SortUniquePairs(std::vector<PairKey>& keys);

// With both inputs sorted and unique: begins gets the keys only in current, ends the keys
// only in previous, both sorted. The outputs are overwritten.
void DiffPairs(const std::vector<PairKey>& previous, const std::vector<PairKey>& current,
               std::vector<PairKey>& begins, std::vector<PairKey>& ends);

} // namespace cw
