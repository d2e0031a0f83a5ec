/*
 * Fills shelves from left to right, opening a new one below the tallest item of the last when a
 * rectangle no longer fits.
 */
#include "platform/render/gl/ui/ShelfPacker.h"

#include <algorithm>
#include <numeric>

namespace cw {

std::optional<int> ShelfPacker::Pack(std::vector<Item>& items) const {
    // Sorting indices instead of items leaves the caller's vector in its own order.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return items[a].height > items[b].height;
    });
    int x = gap_;
    int y = gap_;
    int shelfHeight = 0;
    for (const std::size_t index : order) {
        Item& item = items[index];
        if (item.width + 2 * gap_ > width_) {
            return std::nullopt;
        }
        // With width 100 and gap 2, a 60 wide item moves x to 64; a 40 wide one would then need
        // 106, so it starts a new shelf.
        if (x + item.width + gap_ > width_) {
            y += shelfHeight + gap_;
            x = gap_;
            shelfHeight = 0;
        }
        item.x = x;
        item.y = y;
        x += item.width + gap_;
        shelfHeight = std::max(shelfHeight, item.height);
    }
    return y + shelfHeight + gap_;
}

} // namespace cw
