// The texture mip levels made on the CPU: sizes down to 1 x 1 and box-filtered texels,
// with the last row or column of an odd side folded into the last texel.
#include "platform/render/gl/MipChain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace cw::gl {
namespace {

TEST(MipChain, HalvesEachSideDownToOnePixel) {
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
    };
    const Case cases[] = {
        {1, 1, {}},
        {2, 2, {{1, 1}}},
        {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 4, {{1, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> base(static_cast<std::size_t>(c.width * c.height), 7);
        const std::vector<MipLevel> chain = BuildMipChain(base.data(), c.width, c.height, 1);
        ASSERT_EQ(chain.size(), c.sizes.size()) << c.width << "x" << c.height;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i].width, c.sizes[i].first) << c.width << "x" << c.height;
            EXPECT_EQ(chain[i].height, c.sizes[i].second) << c.width << "x" << c.height;
            EXPECT_EQ(chain[i].pixels, std::vector<std::uint8_t>(chain[i].pixels.size(), 7))
                << "a flat picture stays flat";
        }
    }
}

TEST(MipChain, AveragesEachFootprintPerChannel) {
    // 3 x 2, two channels: the one texel of the next level covers all six pixels, the
    // odd third column included.
    const std::vector<std::uint8_t> base{0,  255, 30,  255, 60,  0, //
                                         90, 0,   120, 0,   150, 0};
    const std::vector<MipLevel> chain = BuildMipChain(base.data(), 3, 2, 2);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].pixels, (std::vector<std::uint8_t>{75, 85}));

    // 4 x 1: two texels of two pixels each, then one of them both.
    const std::vector<std::uint8_t> row{10, 20, 200, 100};
    const std::vector<MipLevel> halves = BuildMipChain(row.data(), 4, 1, 1);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].pixels, (std::vector<std::uint8_t>{15, 150}));
    EXPECT_EQ(halves[1].pixels, (std::vector<std::uint8_t>{83}));
}

} // namespace
} // namespace cw::gl
