#include "core/SaveProgress.h"

#include "core/StoreKeys.h"

#include <algorithm>

namespace core {
namespace {

std::int32_t Get(const cw::Store::Values& values, std::string_view key) {
    const auto it = values.find(key);
    return it != values.end() ? it->second : 0;
}

// A missing or non-positive level is played as level 1.
std::int32_t LevelOf(const cw::Store::Values& values) {
    return std::max(Get(values, storekeys::kLevel), 1);
}

} // namespace

bool SaveBehind(const cw::Store::Values& save, const cw::Store::Values& backup) {
    if (LevelOf(save) < LevelOf(backup)) {
        return true;
    }
    for (const std::string_view key : {storekeys::kIncomeMult, storekeys::kFreeCube}) {
        if (Get(save, key) < Get(backup, key)) {
            return true;
        }
    }
    for (const std::string_view prefix : storekeys::kInventoryPrefixes) {
        for (std::size_t i = 0; i < storekeys::kInventorySeries; ++i) {
            const std::string key = storekeys::InventoryKey(prefix, i);
            if (Get(backup, key) == storekeys::kOwned && Get(save, key) != storekeys::kOwned) {
                return true;
            }
        }
    }
    return false;
}

} // namespace core
