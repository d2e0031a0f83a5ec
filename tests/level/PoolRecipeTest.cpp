// The pool recipe follows the level table: every rank holds the largest level's layout,
// checked against tables and against a real pool laying out the shipped largest level.
#include "LevelFixture.h"

#include "level/LevelTable.h"
#include "platform/services/Log.h"
#include "scenes/templates/PoolRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace leveltest {
namespace {

using cubeway::scenes::templates::CubeTemplate;
using cubeway::scenes::templates::PoolRecipe;
using qv::tarn::globalDefines::kRankCount;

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

LevelStruct Level(std::int32_t gates, std::int32_t collectibles) {
    LevelStruct level;
    level.GateCount = gates;
    level.CollectibleCount = collectibles;
    return level;
}

// Every rank holds as many cubes as the table's largest level lays out, so that even a
// draw that gives all of its collectibles one rank needs no expansion.
TEST(PoolRecipeTest, EveryRankHoldsTheLargestLevelsLayout) {
    struct Case {
        const char* name;
        std::vector<LevelStruct> levels;
        int perRank;
    };
    const std::vector<Case> cases = {
        {"shipped table", ShippedLevels(), 56},
        {"one larger level", {Level(5, 12), Level(10, 20), Level(3, 4)}, 200},
        {"no collectibles", {Level(5, 0)}, 1},
        {"the largest table allowed", {Level(8, 500)}, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pool gives an item's copies the ranks 0, 1, ... 10, 0, ... in turn.
        std::array<int, kRankCount> stock{};
        for (const ObjectPoolItem& item : PoolRecipe::Items(CubeTemplate::Make(), c.levels)) {
            EXPECT_TRUE(item.shouldExpand);
            for (std::int32_t i = 0; i < item.amountToPool; ++i) {
                ++stock[static_cast<std::size_t>(i % kRankCount)];
            }
        }
        for (std::size_t rank = 0; rank < stock.size(); ++rank) {
            EXPECT_EQ(stock[rank], c.perRank) << "rank " << rank;
        }
    }
}

TEST(PoolRecipeTest, ThePoolLaysOutTheLargestLevelWithoutExpanding) {
    const auto levels = ShippedLevels();
    ASSERT_EQ(levels.size(), 20u);
    const std::size_t entry = LargestLevel(levels);
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        LevelWorld level(seed, PoolRecipe::Items(CubeTemplate::Make(), levels));
        level.generator.levelStructs = levels;
        cw::LogCapture log;
        level.generator.PlaceLevelObjects(static_cast<std::int32_t>(entry + 20));
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "left out"), 0);
        EXPECT_EQ(log.Count(cw::LogLevel::Info, "expand"), 0);
    }
}

} // namespace
} // namespace leveltest
