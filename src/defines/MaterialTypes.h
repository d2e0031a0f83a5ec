#pragma once

// Categories of cube material series, the state of a shop cell and the shop's prices.
#include <cstdint>

namespace qv::tarn::globalDefines {

// The category of a material series; Length is the number of categories.
enum class MaterialTypes : std::int32_t { Default = 0, Epic = 1, Gorgeous = 2, Length = 3 };

// The state of a shop cell, also kept per series in the inventory.
enum class ShopItemType : std::int32_t { Purchasable = 0, Rewarded = 1, Selected = 2, Hold = 3 };

// The price of a series, per category.
enum class ShopPrice : std::int32_t { DefaultPrice = 500, EpicPrice = 750, GorgeousPrice = 1000 };

} // namespace qv::tarn::globalDefines
