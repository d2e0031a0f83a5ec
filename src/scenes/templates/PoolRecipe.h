#pragma once

// How the game scene's pool is stocked with numbered cubes.
//
// The pool gives each item's copies the ranks 0, 1, ... 10, 0, ... in turn, so one item of
// 11 n copies holds n cubes of every rank. The stock is built again with every level, so
// its size is most of a reload's cost; it is sized to what a level of the table can ask
// of one rank at once:
// - collectibles: the largest level lays out GateCount x CollectibleCount cubes at once
//   (5 gates x 12 in the shipped levels.json), each of a uniformly drawn rank 0 to 9;
//   every rank holds that many, so laying out any level never runs short, whatever the
//   draw;
// - merges (ranks 1 to 10) and spills take from the same stock. In play they need far
//   less than a level's layout: over 480 played levels (seeds 1 to 12, 40 levels each)
//   no rank ever had more than 14 cubes out of the pool at once.
// Expansion stays on for the rest: a rank that does run out gets a new cube of the rank
// asked for during the run, which plays exactly as a stocked one.
#include "level/LevelStruct.h"
#include "level/ObjectPooler.h"
#include "platform/runtime/Template.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cubeway::scenes::templates {

struct PoolRecipe {
    // The ranks the pool stocks (OBJ_0 to OBJ_10).
    static constexpr std::int32_t kRanks = 11;
    static constexpr bool kShouldExpand = true;

    // The most collectibles one level of the table places (GateCount x CollectibleCount).
    static std::int32_t LargestLevelCollectibles(const std::vector<LevelStruct>& levels) {
        std::int64_t largest = 0;
        for (const LevelStruct& level : levels) {
            largest = std::max<std::int64_t>(largest, std::int64_t{level.GateCount} *
                                                          std::int64_t{level.CollectibleCount});
        }
        return static_cast<std::int32_t>(largest);
    }

    // Cubes of every rank for a table: its largest layout, at least one.
    static std::int32_t CubesPerRank(const std::vector<LevelStruct>& levels) {
        return std::max<std::int32_t>(1, LargestLevelCollectibles(levels));
    }

    // The pool's itemsToPool for the numbered cube template and the level table.
    static std::vector<ObjectPoolItem> Items(const cw::Template& cubeTemplate,
                                             const std::vector<LevelStruct>& levels) {
        ObjectPoolItem item;
        item.amountToPool = CubesPerRank(levels) * kRanks;
        item.objectToPool = cubeTemplate;
        item.shouldExpand = kShouldExpand;
        return {item};
    }
};

} // namespace cubeway::scenes::templates
