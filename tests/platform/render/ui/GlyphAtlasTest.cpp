// The glyph atlas without GL: faces that cannot be read, which characters it has, string
// measurement and the quads it lays out for alignment, lines and sizes.
#include "LoadedAtlas.h"

#include "platform/render/gl/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using cw::GlyphAtlas;
using cw::GlyphVertex;
using cw::TextAlign;
using cw::TextLayout;
using cw::TextVertical;
using cw::Vec2;

// An axis-aligned box that starts inside out, with min at the largest float and max at the lowest,
// so the first vertex replaces both corners. With no vertices it stays inverted. lowest() is
// needed because min() is the smallest positive float and would hide negative coordinates.
struct Bounds {
    Vec2 min{std::numeric_limits<float>::max()};
    Vec2 max{std::numeric_limits<float>::lowest()};
};

Bounds BoundsOf(const std::vector<GlyphVertex>& vertices) {
    Bounds b;
    for (const GlyphVertex& v : vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

class GlyphAtlasTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The atlas is shared by all tests and not owned here. A failed ASSERT in SetUp keeps the
        // test body from running, so the tests can use atlas_ without a null check.
        atlas_ = cw::test::LoadedAtlas(&error);
        ASSERT_NE(atlas_, nullptr) << error;
    }
    const GlyphAtlas* atlas_ = nullptr;
};

TEST(GlyphAtlasLoad, AMissingFontFileIsAnErrorNamingThePath) {
    GlyphAtlas atlas;
    const auto error = atlas.Load("/no/such/dir/Missing.ttf", GlyphAtlas::kBoldFontPath);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("/no/such/dir/Missing.ttf"), std::string::npos) << *error;

    // Only the bold path is bad this time, so the error has to name that one and not the regular
    // face.
    const auto boldError = atlas.Load(GlyphAtlas::kRegularFontPath, "/tmp/NoBold.ttf");
    ASSERT_TRUE(boldError.has_value());
    EXPECT_NE(boldError->find("/tmp/NoBold.ttf"), std::string::npos) << *boldError;
}

TEST_F(GlyphAtlasTest, HasTheLettersOfTheGameTextsInBothFaces) {
    // UTF-32 makes each element one code point, so the loop below can pass the Turkish and
    // accented letters to HasGlyph without decoding.
    const std::u32string letters = U"AZaz09!?%+-\u00B1\u00E7\u00C7\u00F6\u00D6\u00FC\u00DC"
                                   U"\u011F\u011E\u0131\u0130\u015F\u015E\u00E9\u00F1";
    for (const bool bold : {false, true}) {
        for (const char32_t c : letters) {
            EXPECT_TRUE(atlas_->HasGlyph(c, bold))
                << "U+" << std::hex << static_cast<unsigned>(c) << (bold ? " bold" : "");
        }
    }
}

TEST_F(GlyphAtlasTest, WidthGrowsWithLineHeightAndBoldIsWider) {
    const float at100 = atlas_->MeasureWidth("88", 100.0f);
    EXPECT_GT(at100, 50.0f);
    EXPECT_LT(at100, 200.0f);
    // Width is proportional to line height: half the height gives half the width, up to rounding.
    EXPECT_NEAR(atlas_->MeasureWidth("88", 50.0f), at100 * 0.5f, 1e-3f);
    EXPECT_GT(atlas_->MeasureWidth("88", 100.0f, true), at100 * 1.05f);
    // Four digits should be about twice as wide as two; 1.9 leaves some slack.
    EXPECT_GT(atlas_->MeasureWidth("8888", 100.0f), at100 * 1.9f);
    // These two UTF-8 bytes encode U+015F, so this checks that a multi-byte character is measured.
    EXPECT_GT(atlas_->MeasureWidth("\xC5\x9F", 100.0f), 0.0f);
    EXPECT_EQ(atlas_->MeasureWidth("", 100.0f), 0.0f);
}

TEST_F(GlyphAtlasTest, MeasureCountsLinesAndTakesTheWidestLine) {
    TextLayout layout;
    layout.lineHeight = 40.0f;
    // Three lines of 40 give a height of 120, while the width comes from "ABCD" alone, wherever
    // the longest line stands.
    const Vec2 size = atlas_->Measure("AB\nABCD\nA", layout);
    EXPECT_FLOAT_EQ(size.y, 120.0f);
    EXPECT_FLOAT_EQ(size.x, atlas_->MeasureWidth("ABCD", 40.0f));
}

TEST_F(GlyphAtlasTest, AppendsSixVerticesPerInkedGlyphWithCoordinatesInTheAtlas) {
    std::vector<GlyphVertex> out;
    TextLayout layout;
    layout.lineHeight = 64.0f;
    // The space moves the pen but has no ink, so three characters give two quads, or 12 vertices.
    EXPECT_EQ(atlas_->AppendText(out, "a b", Vec2{0.0f}, layout), 2u);
    EXPECT_EQ(out.size(), 12u);
    // A character missing from the font draws a replacement rather than nothing.
    EXPECT_EQ(atlas_->AppendText(out, "\xE4\xB8\xAD", Vec2{0.0f}, layout), 1u);
    for (const GlyphVertex& v : out) {
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
    }
}

TEST_F(GlyphAtlasTest, AlignmentPlacesTheLineAgainstTheAnchor) {
    const float height = 100.0f;
    // Quads reach beyond the ink by this padding on each side, so it is added to the left bound
    // and taken from the right one to get the ink edges.
    const float pad = atlas_->PaddingRatio() * height;
    const float width = atlas_->MeasureWidth("HH", height);
    struct Case {
        TextAlign align;
        float expectedLeft;
        float expectedRight;
    };
    // "H" has vertical stems a little inside its advance on both sides.
    for (const Case& c : {Case{TextAlign::Left, 500.0f, 500.0f + width},
                          Case{TextAlign::Center, 500.0f - width / 2, 500.0f + width / 2},
                          Case{TextAlign::Right, 500.0f - width, 500.0f}}) {
        std::vector<GlyphVertex> out;
        TextLayout layout;
        layout.lineHeight = height;
        layout.align = c.align;
        atlas_->AppendText(out, "HH", Vec2{500.0f, 0.0f}, layout);
        const Bounds b = BoundsOf(out);
        // The ink must start past the expected edge, but by less than 15 units at this height. For
        // Left that means between 500 and 515.
        EXPECT_GT(b.min.x + pad, c.expectedLeft) << static_cast<int>(c.align);
        EXPECT_LT(b.min.x + pad, c.expectedLeft + 0.15f * height) << static_cast<int>(c.align);
        EXPECT_LT(b.max.x - pad, c.expectedRight) << static_cast<int>(c.align);
        EXPECT_GT(b.max.x - pad, c.expectedRight - 0.15f * height) << static_cast<int>(c.align);
    }
}

TEST_F(GlyphAtlasTest, VerticalPlacementOfCapitals) {
    const float height = 100.0f;
    const float pad = atlas_->PaddingRatio() * height;
    const float cap = atlas_->CapHeightRatio() * height;
    // Lays out one "H" anchored at y = 1000 and strips the padding above and below, so the bounds
    // returned are those of the ink.
    const auto inkOfH = [&](TextVertical vertical) {
        std::vector<GlyphVertex> out;
        TextLayout layout;
        layout.lineHeight = height;
        layout.vertical = vertical;
        atlas_->AppendText(out, "H", Vec2{0.0f, 1000.0f}, layout);
        Bounds b = BoundsOf(out);
        b.min.y += pad;
        b.max.y -= pad;
        return b;
    };
    const Bounds onBaseline = inkOfH(TextVertical::Baseline);
    // On the baseline y grows upwards: the foot of the "H" is at the anchor and its top one cap
    // height above.
    EXPECT_NEAR(onBaseline.min.y, 1000.0f, 1.5f);
    EXPECT_NEAR(onBaseline.max.y, 1000.0f + cap, 1.5f);
    const Bounds capMiddle = inkOfH(TextVertical::CapMiddle);
    EXPECT_NEAR((capMiddle.min.y + capMiddle.max.y) / 2, 1000.0f, 1.5f);
    // The line box is centred: capitals sit inside it, a little above the middle.
    const Bounds middle = inkOfH(TextVertical::Middle);
    // The line box spans 950 to 1050 and the capital must lie within it, with its own middle no
    // more than 10 units from the anchor.
    EXPECT_GT(middle.min.y, 1000.0f - height / 2);
    EXPECT_LT(middle.max.y, 1000.0f + height / 2);
    EXPECT_NEAR((middle.min.y + middle.max.y) / 2, 1000.0f, 0.1f * height);
}

TEST_F(GlyphAtlasTest, EachNewLineIsOneLineHeightLower) {
    std::vector<GlyphVertex> out;
    TextLayout layout;
    layout.lineHeight = 50.0f;
    layout.vertical = TextVertical::Baseline;
    // This has to be an ASSERT, since out[6], the first vertex of the second quad, is read below.
    ASSERT_EQ(atlas_->AppendText(out, "H\nH", Vec2{0.0f}, layout), 2u);
    // The first glyph's bottom-left vertex, then the second's.
    EXPECT_NEAR(out[0].position.y - out[6].position.y, 50.0f, 1e-3f);
    // Both lines start at the same x, so the break returns the pen to the left edge.
    EXPECT_NEAR(out[0].position.x, out[6].position.x, 1e-3f);
}

} // namespace
