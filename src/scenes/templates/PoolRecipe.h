#pragma once

// How the game scene's pool is stocked with numbered cubes.
//
// The pool gives each item's copies the ranks 0, 1, ... 10, 0, ... in turn, so one item of
// 11 n copies holds n cubes of every rank. A rank must never run out during a level:
// - collectibles: the largest level lays out kLargestLevelCollectibles cubes at once
//   (5 gates x 12 in levels.json), each of a uniformly drawn rank 0 to 9; any one rank
//   may get all of them;
// - merges: each merge takes a new cube of ranks 1 to 10 and keeps it active while it is
//   stacked (and after it is lost to an obstacle); at most one merge per two cubes of the
//   level (collectibles plus the first cube) can make cubes of one rank;
// - spills: a cut lays out one loose copy per shown slot, up to the 40 slots of the
//   visible stack, possibly all of one rank, and they stay active until picked up again.
// So every rank gets 60 + 31 + 40 = 131 cubes: 1441 in all, made once before the scene's
// first frame. Expansion stays on as a last resort (it creates a cube during the run).
#include "level/ObjectPooler.h"
#include "platform/runtime/Template.h"

#include <cstdint>
#include <vector>

namespace cubeway::scenes::templates {

struct PoolRecipe {
    // The most collectibles one level of the table places (GateCount x CollectibleCount).
    static constexpr std::int32_t kLargestLevelCollectibles = 60;
    // Slots of the visible stack, the most copies one cut can spill.
    static constexpr std::int32_t kSpillReserve = 40;
    // Cubes of every rank.
    static constexpr std::int32_t kCubesPerRank = 131;
    // The one cube item: copies and expansion flag.
    static constexpr std::int32_t kAmountToPool = kCubesPerRank * 11;
    static constexpr bool kShouldExpand = true;

    // The pool's itemsToPool for the numbered cube template.
    static std::vector<ObjectPoolItem> Items(const cw::Template& cubeTemplate) {
        ObjectPoolItem item;
        item.amountToPool = kAmountToPool;
        item.objectToPool = cubeTemplate;
        item.shouldExpand = kShouldExpand;
        return {item};
    }
};

} // namespace cubeway::scenes::templates
