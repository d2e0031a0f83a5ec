// Generated sprites: shapes cover the pixels inside them, leave the ones outside and
// blend their edges.
#include "platform/ui/SpritePainter.h"
#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>

namespace {

TEST(SpritePainter, ShapesCoverInsideLeaveOutsideAndSoftenEdges) {
    cw::Sprite sprite("disc", 64, 64);
    cw::SpritePainter painter(sprite);
    painter.FillCircle({32, 32}, 20.3f, cw::Vec4{1, 0, 0, 1});
    EXPECT_FLOAT_EQ(sprite.GetPixel(32, 32).w, 1.0f);
    EXPECT_FLOAT_EQ(sprite.GetPixel(32, 32).x, 1.0f);
    EXPECT_FLOAT_EQ(sprite.GetPixel(2, 2).w, 0.0f);
    EXPECT_FLOAT_EQ(sprite.GetPixel(32, 5).w, 0.0f);
    // Along the edge, some pixels are partly covered.
    int partial = 0;
    for (int x = 0; x < 64; ++x) {
        const float a = sprite.GetPixel(x, 32).w;
        partial += (a > 0.05f && a < 0.95f) ? 1 : 0;
    }
    EXPECT_GE(partial, 1);

    // Blending half-transparent blue over the red disc mixes them.
    painter.FillRoundedRect({24, 24}, {40, 40}, 4.0f, cw::Vec4{0, 0, 1, 0.5f});
    const cw::Vec4 mixed = sprite.GetPixel(32, 32);
    EXPECT_NEAR(mixed.x, 0.5f, 0.01f);
    EXPECT_NEAR(mixed.z, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(mixed.w, 1.0f);

    // A polygon: a triangle covers its centroid and not the opposite corner.
    cw::Sprite tri("tri", 32, 32);
    cw::SpritePainter(tri).FillPolygon({{0, 0}, {32, 0}, {0, 32}}, cw::Vec4{1});
    EXPECT_FLOAT_EQ(tri.GetPixel(8, 8).w, 1.0f);
    EXPECT_FLOAT_EQ(tri.GetPixel(30, 30).w, 0.0f);
}

} // namespace

namespace {

TEST(Sprite, APaintedSpriteIsDrawnOnceOnItsFirstRead) {
    int paints = 0;
    const cw::Sprite sprite("lazy", 8, 8, [&paints](cw::Sprite& s) {
        ++paints;
        cw::SpritePainter(s).FillRoundedRect({0, 0}, {8, 8}, 2.0f, cw::Vec4{0, 1, 0, 1});
    });
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(sprite.Name(), "lazy");
    EXPECT_FLOAT_EQ(sprite.GetPixel(4, 4).y, 1.0f);
    EXPECT_EQ(sprite.Pixels().size(), 8u * 8u * 4u);
    EXPECT_EQ(paints, 1);
}

} // namespace
