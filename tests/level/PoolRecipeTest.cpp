// The pool recipe covers the largest level of the shipped table: its collectibles of any
// one rank, the cubes merges take and a full spill, checked against the table and against
// a real pool laying out that level.
#include "LevelFixture.h"

#include "level/LevelTable.h"
#include "platform/services/Log.h"
#include "scenes/templates/PoolRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace templates = cubeway::scenes::templates;

namespace leveltest {
namespace {

using qv::tarn::globalDefines::kRankCount;
using qv::tarn::globalDefines::RankIndex;
using qv::tarn::globalDefines::StackObject;
using templates::PoolRecipe;

constexpr int kVisibleSlots = 40;

std::vector<LevelStruct> ShippedLevels() {
    const auto loaded = LevelTable::Load(cw::Resources(CUBEWAY_ASSET_DIR));
    EXPECT_TRUE(loaded) << loaded.error;
    return loaded ? *loaded.value : std::vector<LevelStruct>{};
}

std::size_t LargestLevel(const std::vector<LevelStruct>& levels) {
    const auto it =
        std::max_element(levels.begin(), levels.end(), [](const auto& a, const auto& b) {
            return a.GateCount * a.CollectibleCount < b.GateCount * b.CollectibleCount;
        });
    return static_cast<std::size_t>(it - levels.begin());
}

// Cubes a level can hold active of each rank: every collectible (ranks 0 to 9) may share
// one rank, one merge per two cubes of the level (collectibles and the first cube) makes
// ranks 1 to 10, and one cut spills up to the 40 visible slots of any ranks.
std::array<int, kRankCount> Need(int collectibles) {
    std::array<int, kRankCount> need{};
    for (int rank = 0; rank < kRankCount; ++rank) {
        need[static_cast<std::size_t>(rank)] = (rank <= 9 ? collectibles : 0) +
                                               (rank >= 1 ? (collectibles + 2) / 2 : 0) +
                                               kVisibleSlots;
    }
    return need;
}

TEST(PoolRecipeTest, EveryRankCoversTheLargestShippedLevel) {
    const auto levels = ShippedLevels();
    ASSERT_EQ(levels.size(), 20u);
    const LevelStruct& largest = levels[LargestLevel(levels)];
    const auto need = Need(largest.GateCount * largest.CollectibleCount);

    // The pool gives an item's copies the ranks 0, 1, ... 10, 0, ... in turn.
    std::array<int, kRankCount> stock{};
    for (const ObjectPoolItem& item : PoolRecipe::Items(templates::CubeTemplate::Make())) {
        for (std::int32_t i = 0; i < item.amountToPool; ++i) {
            ++stock[static_cast<std::size_t>(i % kRankCount)];
        }
    }
    for (std::size_t rank = 0; rank < stock.size(); ++rank) {
        EXPECT_GE(stock[rank], need[rank]) << "rank " << rank;
    }
}

TEST(PoolRecipeTest, ThePoolLaysOutTheLargestLevelAndKeepsTheReserveForMergesAndSpills) {
    const auto levels = ShippedLevels();
    ASSERT_EQ(levels.size(), 20u);
    const std::size_t entry = LargestLevel(levels);
    const LevelStruct& largest = levels[entry];
    const int collectibles = largest.GateCount * largest.CollectibleCount;
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        LevelWorld level(seed, PoolRecipe::Items(templates::CubeTemplate::Make()));
        level.generator.levelStructs = levels;
        cw::LogCapture log;
        level.generator.PlaceLevelObjects(static_cast<std::int32_t>(entry + 20));
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "left out"), 0);
        EXPECT_EQ(log.Count(cw::LogLevel::Info, "expand"), 0);

        std::array<int, kRankCount> free{};
        for (const auto& ref : level.pool.pooledObjects) {
            if (ref && !ref->ActiveInHierarchy()) {
                ++free[static_cast<std::size_t>(
                    RankIndex(ref->GetComponent<StackObject>()->ObjectHierarcy()))];
            }
        }
        for (int rank = 0; rank < kRankCount; ++rank) {
            const int reserve = (rank >= 1 ? (collectibles + 2) / 2 : 0) + kVisibleSlots;
            EXPECT_GE(free[static_cast<std::size_t>(rank)], reserve) << "rank " << rank;
        }
    }
}

} // namespace
} // namespace leveltest
