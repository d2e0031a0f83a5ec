#pragma once

// The shop's thumbnails of the material series: one generated sprite per offered series,
// named with the series name ("Neon"), showing nine of its eleven rank materials as a
// 3 x 3 grid of rounded cubes on a soft background made from the series' own colours.
#include "defines/MaterialList.h"
#include "defines/MaterialTypes.h"
#include "platform/ui/Sprite.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cw {
class Resources;
} // namespace cw

// Width and height of a thumbnail, pixels.
inline constexpr int kThumbnailSize = 192;

// The ranks shown by the grid, left to right and top to bottom.
inline constexpr std::array<int, 9> kThumbnailRanks{0, 1, 2, 3, 5, 6, 8, 9, 10};

// The centre of grid cell `cell` (0 to 8, reading order), in sprite pixels.
cw::Vec2 ThumbnailCellCentre(int cell);

// Draws the thumbnail of a series from its rank materials (entry r = rank r). A missing
// entry is drawn as a neutral grey cube.
cw::SharedSprite DrawSeriesThumbnail(const std::string& name,
                                     const qv::tarn::globalDefines::MaterialList& ranks);

// Loads the eleven materials of series `series` of a category from the assets and draws
// its thumbnail; a material that does not load is logged and drawn grey.
cw::SharedSprite MakeSeriesThumbnail(const cw::Resources& resources,
                                     qv::tarn::globalDefines::MaterialTypes category,
                                     std::int32_t series);

// The thumbnails of the six offered series of a category, in series order (the shop's
// thumbImages of that page).
std::vector<cw::SharedSprite> CategoryThumbnails(const cw::Resources& resources,
                                                 qv::tarn::globalDefines::MaterialTypes category);
