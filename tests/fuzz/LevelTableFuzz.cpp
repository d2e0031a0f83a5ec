// The level table loader on arbitrary file content: the bytes are parsed as JSON the way
// the resources read levels.json, then checked as a table.
#include "fuzz/FuzzCheck.h"
#include "level/LevelTable.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr std::string_view kFile = "levels.json";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = cw::Resources::ParseJson(fuzz::Text(data, size), kFile);
    if (!document) {
        fuzz::RequireNamesFile(document.error, kFile);
        return 0;
    }
    const auto table = LevelTable::Parse(*document.value, kFile);
    if (!table) {
        fuzz::RequireNamesFile(table.error, kFile);
        return 0;
    }
    fuzz::Require(table.value->size() == LevelTable::kRecordCount, "a table of the wrong size");
    // Every loaded record is one the game can place and draw.
    for (const LevelStruct& level : *table.value) {
        fuzz::Require(level.PlatformLength >= 0 &&
                          level.PlatformLength <= LevelTable::kMaxPlatformLength,
                      "a platform length outside its range in a loaded record");
        fuzz::Require(level.GateCount >= 0 && level.GateCount <= LevelTable::kMaxGateCount,
                      "a gate count outside its range in a loaded record");
        fuzz::Require(level.CollectibleCount >= 0 &&
                          level.CollectibleCount <= LevelTable::kMaxCollectibleCount,
                      "a collectible count outside its range in a loaded record");
        fuzz::Require(static_cast<std::int64_t>(level.GateCount) * level.CollectibleCount <=
                          LevelTable::kMaxLevelCollectibles,
                      "more collectibles than a level can hold in a loaded record");
        fuzz::Require(std::isfinite(level.CollectibleZMargin) && level.CollectibleZMargin >= 0.0f &&
                          level.CollectibleZMargin <= LevelTable::kMaxCollectibleZMargin,
                      "a margin outside its range in a loaded record");
    }
    return 0;
}
