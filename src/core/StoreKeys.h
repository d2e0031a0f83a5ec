#pragma once

// Keys of the key-value store (all values 32-bit integers), named here once: "level",
// "money_amount", "key_count", "income_mult", "free_cube", "haptic", "sound",
// "selected_mat_index", "tutorial_hand_seen", and "def_inventory", "epic_inventory",
// "gorge_inventory" followed by the series index 0 to 5.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cubeway::storekeys {

inline constexpr std::string_view kLevel = "level";
inline constexpr std::string_view kMoney = "money_amount";
inline constexpr std::string_view kKeyCount = "key_count";
inline constexpr std::string_view kIncomeMult = "income_mult";
inline constexpr std::string_view kFreeCube = "free_cube";
inline constexpr std::string_view kHaptic = "haptic";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kSelectedMat = "selected_mat_index";
// 1 once level 1's swipe hand has been dismissed by the player's first steering drag.
inline constexpr std::string_view kTutorialHandSeen = "tutorial_hand_seen";
inline constexpr std::string_view kDefaultPrefix = "def_inventory";
inline constexpr std::string_view kEpicPrefix = "epic_inventory";
inline constexpr std::string_view kGorgeousPrefix = "gorge_inventory";
// The three inventory prefixes in category order (Default, Epic, Gorgeous).
inline constexpr std::string_view kInventoryPrefixes[] = {kDefaultPrefix, kEpicPrefix,
                                                          kGorgeousPrefix};
// Series per category in the stored inventory.
inline constexpr std::size_t kInventorySeries = 6;
// The stored state of an owned series.
inline constexpr std::int32_t kOwned = 3;

// The key of one series: the prefix followed by the series index in decimal.
inline std::string InventoryKey(std::string_view prefix, std::size_t series) {
    return std::string(prefix) + std::to_string(series);
}

} // namespace cubeway::storekeys
