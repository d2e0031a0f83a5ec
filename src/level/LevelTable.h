#pragma once

// The level table: twenty LevelStruct records read from the authored JSON asset. Level n
// plays record n mod 20, so the table must hold exactly twenty.
//
// The asset is a JSON array of objects, one per record, with the fields of LevelStruct
// under their own names and an optional designer's "note" string that is not read.
// Authored faults (unreadable JSON, a wrong record count, a missing, mistyped or unknown
// field, a value outside its range) come back as one message naming the file, the record
// and the field.
//
// The ranges are what the game can place and draw in one level (assets/README.md lists
// them for designers): a platform of up to 10,000 units, up to 100 gates, up to 500 cubes
// a row 0 to 100 apart, and at most 4,000 collectibles in all (GateCount x
// CollectibleCount). Anything beyond would build a level no one can play through (hours
// long, or cubes far off the platform) and, far enough beyond, exhaust memory or the
// physics world's float coordinates. The generator's own spacing rule (gates at least 125
// apart) is left to the generator, which reports it when the level is placed.
#include "level/LevelStruct.h"
#include "platform/services/Resources.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class LevelTable {
public:
    LevelTable() = delete;

    // The asset path of the shipped table.
    static constexpr const char* kAssetPath = "levels.json";
    // Records the table must hold: one per level mod 20.
    static constexpr std::size_t kRecordCount = 20;

    // The largest value of each field; every field starts at 0.
    static constexpr std::int32_t kMaxPlatformLength = 10'000;
    static constexpr std::int32_t kMaxGateCount = 100;
    static constexpr std::int32_t kMaxCollectibleCount = 500;
    static constexpr float kMaxCollectibleZMargin = 100.0f;
    // The most collectibles one level places (GateCount x CollectibleCount).
    static constexpr std::int64_t kMaxLevelCollectibles = 4'000;

    // Reads and checks the table at path below the resources' root.
    static cw::Loaded<std::vector<LevelStruct>> Load(const cw::Resources& resources,
                                                     std::string_view path = kAssetPath);
    // Checks an already parsed document; fileName only names the source in messages.
    static cw::Loaded<std::vector<LevelStruct>> Parse(const nlohmann::json& document,
                                                      std::string_view fileName);
};
