#pragma once

// The material series of each category (value = series index within the category, name =
// the series' folder under Cubes/<category>/) and the names the material loader builds
// its paths from.
#include "defines/MaterialTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::tarn::globalDefines {

// Series of the Default category; Length is their number.
enum class DefaultMaterials : std::int32_t {
    Default = 0,
    Nature = 1,
    Pastel = 2,
    AshFall = 3,
    SqGame = 4,
    Wave = 5,
    ShadesOfGray = 6,
    Summer = 7,
    Christmas = 8,
    Length = 9,
};

// Series of the Epic category; Length is their number.
enum class EpicMaterials : std::int32_t {
    Gold = 0,
    Neon = 1,
    Rose = 2,
    Wooden = 3,
    Gemstones = 4,
    Colorblind = 5,
    GiftBox = 6,
    Bricks = 7,
    Mozaic = 8,
    Length = 9,
};

// Series of the Gorgeous category; Length is their number.
enum class GorgeousMaterials : std::int32_t {
    Hologram = 0,
    Water = 1,
    Stars = 2,
    PulseLight = 3,
    Ice = 4,
    Jelly = 5,
    Length = 6,
};

// Series the shop offers per category (indices 0 to 5).
inline constexpr std::int32_t kOfferedSeriesCount = 6;
// Materials in a series, one per cube rank.
inline constexpr std::int32_t kSeriesMaterialCount = 11;

// The folder name of a category ("Default", "Epic", "Gorgeous"); empty for any other value.
constexpr std::string_view MaterialTypesName(MaterialTypes category) {
    switch (category) {
    case MaterialTypes::Default:
        return "Default";
    case MaterialTypes::Epic:
        return "Epic";
    case MaterialTypes::Gorgeous:
        return "Gorgeous";
    default:
        return {};
    }
}

// The name of series `series` of a category ("Neon" for Epic 1); empty when the category
// or the index is out of range.
constexpr std::string_view SeriesName(MaterialTypes category, std::int32_t series) {
    constexpr std::array<std::string_view, static_cast<std::size_t>(DefaultMaterials::Length)>
        kDefault{"Default", "Nature",       "Pastel", "AshFall",  "SqGame",
                 "Wave",    "ShadesOfGray", "Summer", "Christmas"};
    constexpr std::array<std::string_view, static_cast<std::size_t>(EpicMaterials::Length)> kEpic{
        "Gold", "Neon", "Rose", "Wooden", "Gemstones", "Colorblind", "GiftBox", "Bricks", "Mozaic"};
    constexpr std::array<std::string_view, static_cast<std::size_t>(GorgeousMaterials::Length)>
        kGorgeous{"Hologram", "Water", "Stars", "PulseLight", "Ice", "Jelly"};
    const auto pick = [series](const auto& names) -> std::string_view {
        return series >= 0 && static_cast<std::size_t>(series) < names.size()
                   ? names[static_cast<std::size_t>(series)]
                   : std::string_view{};
    };
    switch (category) {
    case MaterialTypes::Default:
        return pick(kDefault);
    case MaterialTypes::Epic:
        return pick(kEpic);
    case MaterialTypes::Gorgeous:
        return pick(kGorgeous);
    default:
        return {};
    }
}

// The file number of rank OBJ_0 of a series: category x 100 + series x 11, plus 1 for the
// Default category only (Default series k uses 11k + 1 to 11k + 11).
constexpr std::int32_t SeriesStartNumber(MaterialTypes category, std::int32_t series) {
    const std::int32_t start = static_cast<std::int32_t>(category) * 100 + series * 11;
    return category == MaterialTypes::Default ? start + 1 : start;
}

} // namespace qv::tarn::globalDefines
