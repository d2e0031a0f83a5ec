/*
 * Weighs two sets of stored values against each other without changing either, stopping at the
 * first measure where the save falls short.
 */
#include "core/SaveProgress.h"

#include "core/StoreKeys.h"

#include <algorithm>

namespace cubeway::core {
namespace {

// An absent key counts as 0, so a save that lost a key compares as having no progress there.
std::int32_t Get(const cw::Store::Values& values, std::string_view key) {
    const auto it = values.find(key);
    return it != values.end() ? it->second : 0;
}

// A missing or non-positive level is played as level 1.
std::int32_t LevelOf(const cw::Store::Values& values) {
    return std::max(Get(values, cubeway::storekeys::kLevel), 1);
}

} // namespace

bool SaveBehind(const cw::Store::Values& save, const cw::Store::Values& backup) {
    // Level 0 against a backup without the key is 1 against 1, so not behind.
    if (LevelOf(save) < LevelOf(backup)) {
        return true;
    }
    for (const std::string_view key :
         {cubeway::storekeys::kIncomeMult, cubeway::storekeys::kFreeCube}) {
        if (Get(save, key) < Get(backup, key)) {
            return true;
        }
    }
    for (const std::string_view prefix : cubeway::storekeys::kInventoryPrefixes) {
        for (std::size_t i = 0; i < cubeway::storekeys::kInventorySeries; ++i) {
            const std::string key = cubeway::storekeys::InventoryKey(prefix, i);
            // Only state 3 counts: backup 3 with save 2 is behind, backup 2 with save 0 is not.
            if (Get(backup, key) == cubeway::storekeys::kOwned &&
                Get(save, key) != cubeway::storekeys::kOwned) {
                return true;
            }
        }
    }
    // Reached only when nothing fell short; a higher level never offsets a lost upgrade or series.
    return false;
}

} // namespace cubeway::core
