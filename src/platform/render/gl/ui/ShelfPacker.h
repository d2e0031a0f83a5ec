#pragma once

// Places rectangles in rows ("shelves") of a fixed-width area, tallest first, for the
// glyph atlas. Glyphs are close in height, so shelves waste little space.
#include <optional>
#include <vector>

namespace cw {

class ShelfPacker {
public:
    // A rectangle to place (size in pixels) and, after Pack, where it went.
    struct Item {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
    };

    // gap: empty pixels kept between rectangles and around the area's edge.
    ShelfPacker(int width, int gap) : width_(width), gap_(gap) {}

    // Places every item (order of the vector kept); returns the height used, or nothing
    // when an item is wider than the area.
    std::optional<int> Pack(std::vector<Item>& items) const;

private:
    int width_;
    int gap_;
};

} // namespace cw
