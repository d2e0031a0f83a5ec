// Shelf packing of glyph rectangles: nothing overlaps, the gap is kept between
// rectangles and at the edges, and an item too wide for the area is refused.
#include "platform/render/gl/ui/ShelfPacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Item = cw::ShelfPacker::Item;

TEST(ShelfPacker, PlacesItemsApartByTheGapAndInsideTheArea) {
    std::vector<Item> items;
    for (int i = 0; i < 60; ++i) {
        items.push_back({10 + (i * 7) % 23, 8 + (i * 5) % 17, 0, 0});
    }
    constexpr int kWidth = 128;
    constexpr int kGap = 4;
    const auto height = cw::ShelfPacker(kWidth, kGap).Pack(items);
    ASSERT_TRUE(height.has_value());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        EXPECT_GE(a.x, kGap);
        EXPECT_GE(a.y, kGap);
        EXPECT_LE(a.x + a.width + kGap, kWidth);
        EXPECT_LE(a.y + a.height + kGap, *height);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            const bool apart = a.x + a.width + kGap <= b.x || b.x + b.width + kGap <= a.x ||
                               a.y + a.height + kGap <= b.y || b.y + b.height + kGap <= a.y;
            EXPECT_TRUE(apart) << "items " << i << " and " << j << " are closer than the gap";
        }
    }
}

TEST(ShelfPacker, RefusesAnItemWiderThanTheArea) {
    std::vector<Item> items = {{10, 10, 0, 0}, {125, 10, 0, 0}};
    EXPECT_FALSE(cw::ShelfPacker(128, 2).Pack(items).has_value());
}

} // namespace
