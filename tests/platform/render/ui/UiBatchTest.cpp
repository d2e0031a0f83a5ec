// Batching of UI quads: a new draw run only where the texture changes, and the scaling
// transform that nodes compose.
#include "platform/render/gl/ui/UiBatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using cw::UiBatch;
using cw::UiTransform;
using cw::Vec2;
using cw::Vec4;

TEST(UiBatch, StartsARunOnlyWhenTheTextureChanges) {
    UiBatch batch;
    const std::vector<unsigned> textures = {7, 7, 7, 3, 3, 7};
    for (const unsigned t : textures) {
        batch.AddQuad(t, {}, Vec2{0.0f}, Vec2{1.0f}, Vec2{0.0f}, Vec2{1.0f}, Vec4{1.0f});
    }
    ASSERT_EQ(batch.Runs().size(), 3u);
    EXPECT_EQ(batch.Runs()[0].texture, 7u);
    EXPECT_EQ(batch.Runs()[0].count, 18);
    EXPECT_EQ(batch.Runs()[1].texture, 3u);
    EXPECT_EQ(batch.Runs()[1].first, 18);
    EXPECT_EQ(batch.Runs()[1].count, 12);
    EXPECT_EQ(batch.Runs()[2].first, 30);
    EXPECT_EQ(batch.Vertices().size(), 36u);

    batch.Clear();
    EXPECT_TRUE(batch.Runs().empty());
    EXPECT_TRUE(batch.Vertices().empty());
}

TEST(UiBatch, QuadCornersCarryTheirTextureCoordinates) {
    UiBatch batch;
    batch.AddQuad(1, {}, Vec2{10.0f, 20.0f}, Vec2{30.0f, 60.0f}, Vec2{0.0f, 0.0f}, Vec2{0.5f, 1.0f},
                  Vec4{1.0f});
    for (const cw::UiVertex& v : batch.Vertices()) {
        // Left edge u = 0, right edge u = 0.5; the top (high y) is the sprite's first row.
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x == 10.0f ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(v.uv.y, v.position.y == 60.0f ? 0.0f : 1.0f);
    }
}

TEST(UiTransform, ScalingAboutACentreKeepsTheCentreAndComposesOutsideIn) {
    const UiTransform punch = UiTransform::ScaleAbout(Vec2{100.0f, 50.0f}, Vec2{2.0f});
    EXPECT_EQ(punch.Apply(Vec2{100.0f, 50.0f}), (Vec2{100.0f, 50.0f}));
    EXPECT_EQ(punch.Apply(Vec2{110.0f, 40.0f}), (Vec2{120.0f, 30.0f}));
    const UiTransform toPixels{Vec2{0.5f}, Vec2{0.0f}};
    const UiTransform both = toPixels.After(punch);
    EXPECT_EQ(both.Apply(Vec2{110.0f, 40.0f}), (Vec2{60.0f, 15.0f}));
}

} // namespace
