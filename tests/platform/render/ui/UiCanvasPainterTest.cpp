// What the painter makes of a canvas tree, without GL: drawing order, skipped inactive
// elements, the node scale about the rectangle's centre, the fill cut and batching.
#include "LoadedAtlas.h"

#include "platform/render/gl/ui/UiCanvasPainter.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using cw::Vec2;
using cw::Vec4;

// Builds a fresh world with one canvas for each test and paints it into a batch on the CPU. Tests
// add elements to canvasNode_, call Paint and read the vertices, six per quad in drawing order, so
// quad n starts at vertex 6n.
class UiCanvasPainterTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        atlas_ = cw::test::LoadedAtlas(&error);
        ASSERT_NE(atlas_, nullptr) << error;
        canvasNode_ = &world_.CreateNode("Canvas");
        canvas_ = &canvasNode_->AddComponent<cw::Canvas>();
    }

    // A fixed-size element at a canvas position (centre), under parent.
    cw::Node& Element(cw::Node& parent, Vec2 centre, Vec2 size) {
        cw::Node& node = parent.CreateChild("Element");
        auto& rect = node.AddComponent<cw::RectTransform>();
        // A zero anchor makes anchoredPosition count from the parent's lower-left corner, so for
        // nested elements the centre is relative to the parent and not to the canvas.
        rect.SetAnchor(Vec2{0.0f});
        rect.sizeDelta = size;
        rect.anchoredPosition = centre;
        return node;
    }

    // Paints at the reference size (one pixel per canvas unit); sprites get textures
    // 100, 101, ... by first use.
    cw::UiBatch Paint() {
        cw::UiCanvasPainter painter(*atlas_, [this](const cw::SharedSprite& s) {
            // The candidate id is computed before insertion, so the first sprite gets 100 and the
            // second 101. For a known sprite try_emplace leaves the stored id alone, and the ids
            // last across several Paint calls in one test.
            return textures_.try_emplace(s.get(), 100u + textures_.size()).first->second;
        });
        cw::UiBatch batch;
        painter.Paint(*canvas_, 1080, 1920, batch);
        return batch;
    }

    // Must stay declared before world_, which is constructed from it; members are initialised in
    // declaration order.
    cw::Random random_{1};
    cw::World world_{random_};
    const cw::GlyphAtlas* atlas_ = nullptr;
    cw::Node* canvasNode_ = nullptr;
    cw::Canvas* canvas_ = nullptr;
    std::map<const cw::Sprite*, unsigned> textures_;
};

TEST_F(UiCanvasPainterTest, DrawsParentsBeforeChildrenAndSkipsInactiveOrDisabledElements) {
    cw::Node& panel = Element(*canvasNode_, {540, 960}, {400, 400});
    panel.AddComponent<cw::Image>().color = Vec4{1, 0, 0, 1};
    Element(panel, {100, 100}, {50, 50}).AddComponent<cw::Image>().color = Vec4{0, 1, 0, 1};
    cw::Node& hidden = Element(*canvasNode_, {100, 100}, {50, 50});
    hidden.AddComponent<cw::Image>();
    // This switches off the whole node, while the next element keeps its node active and disables
    // just the image component. Both must draw nothing.
    hidden.SetActive(false);
    Element(*canvasNode_, {100, 100}, {50, 50}).AddComponent<cw::Image>().SetEnabled(false);
    Element(*canvasNode_, {900, 100}, {50, 50}).AddComponent<cw::Image>().color = Vec4{0, 0, 1, 1};

    const cw::UiBatch batch = Paint();
    // Three visible images give 18 vertices. The colours at 0, 6 and 12 then show the order:
    // panel, its child, then the later sibling.
    ASSERT_EQ(batch.Vertices().size(), 18u);
    EXPECT_EQ(batch.Vertices()[0].color, (Vec4{1, 0, 0, 1}));
    EXPECT_EQ(batch.Vertices()[6].color, (Vec4{0, 1, 0, 1}));
    EXPECT_EQ(batch.Vertices()[12].color, (Vec4{0, 0, 1, 1}));
}

TEST_F(UiCanvasPainterTest, ANodeScaleScalesItsSubtreeAboutItsCentre) {
    cw::Node& label = Element(*canvasNode_, {540, 960}, {200, 100});
    label.AddComponent<cw::Image>();
    Element(label, {50, 25}, {20, 20}).AddComponent<cw::Image>();
    // Set after the child is added, and the child is still expected to scale, about the label's
    // centre rather than its own.
    label.SetLocalScale({1.5f, 2.0f, 1.0f});

    const cw::UiBatch batch = Paint();
    ASSERT_EQ(batch.Vertices().size(), 12u);
    // The label: 200 x 100 about (540, 960) becomes 300 x 200.
    EXPECT_EQ(batch.Vertices()[0].position, (Vec2{390, 860}));
    // Vertex 0 of a quad is the lower-left corner and vertex 2 the upper-right one.
    EXPECT_EQ(batch.Vertices()[2].position, (Vec2{690, 1060}));
    // The child, centred 50, 25 from the label's corner (440, 910), moves with the scale.
    const Vec2 childCentre = Vec2{540, 960} + (Vec2{490, 935} - Vec2{540, 960}) * Vec2{1.5f, 2};
    // The child's offset (-50, -25) becomes (-75, -50), which puts its centre at (465, 910). Its
    // half size of 10 grows to 15 by 20, so the corners are (450, 890) and (480, 930).
    EXPECT_EQ(batch.Vertices()[6].position, (childCentre - Vec2{15, 20}));
    EXPECT_EQ(batch.Vertices()[8].position, (childCentre + Vec2{15, 20}));
}

TEST_F(UiCanvasPainterTest, HorizontalFillCutsTheRectangleAndTheSpriteTogether) {
    auto sprite = std::make_shared<const cw::Sprite>("bar", 8, 8);
    auto& image = Element(*canvasNode_, {500, 500}, {400, 40}).AddComponent<cw::Image>(sprite);
    image.fillMethod = cw::Image::FillMethod::Horizontal;
    image.SetFillAmount(0.25f);

    cw::UiBatch batch = Paint();
    ASSERT_EQ(batch.Vertices().size(), 6u);
    // The bar runs from x = 300 to 700. A quarter of its 400 units ends at 400, and u stops at
    // 0.25 as well, so the sprite is cropped and not squeezed.
    EXPECT_FLOAT_EQ(batch.Vertices()[0].position.x, 300.0f);
    EXPECT_FLOAT_EQ(batch.Vertices()[1].position.x, 400.0f);
    EXPECT_FLOAT_EQ(batch.Vertices()[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(batch.Vertices()[1].uv.x, 0.25f);

    // An empty bar adds no quad at all, rather than one of zero width.
    image.SetFillAmount(0.0f);
    EXPECT_TRUE(Paint().Vertices().empty());
}

TEST_F(UiCanvasPainterTest, FlatImagesAndTextShareTheAtlasRunSpritesBreakIt) {
    auto sprite = std::make_shared<const cw::Sprite>("icon", 4, 4);
    Element(*canvasNode_, {100, 100}, {50, 50}).AddComponent<cw::Image>();
    Element(*canvasNode_, {200, 100}, {200, 50}).AddComponent<cw::Text>("Score 12", 40.0f);
    Element(*canvasNode_, {300, 100}, {50, 50}).AddComponent<cw::Image>(sprite);
    Element(*canvasNode_, {400, 100}, {50, 50}).AddComponent<cw::Image>(sprite);
    Element(*canvasNode_, {500, 100}, {50, 50}).AddComponent<cw::Image>();

    const cw::UiBatch batch = Paint();
    // The flat image and the text share the first run, the two images of one sprite form the
    // second with 12 vertices, and the last flat image needs a third. Going back to the atlas does
    // not reopen the first run, as that would change the drawing order.
    ASSERT_EQ(batch.Runs().size(), 3u);
    EXPECT_EQ(batch.Runs()[0].texture, atlas_->Texture());
    EXPECT_EQ(batch.Runs()[1].texture, 100u);
    EXPECT_EQ(batch.Runs()[1].count, 12);
    EXPECT_EQ(batch.Runs()[2].texture, atlas_->Texture());
}

TEST_F(UiCanvasPainterTest, ATextTooLongForItsRectangleIsDrawnSmallerInsideIt) {
    // The glyphs of the text (the shadow's first, then the text's), left and right.
    const auto span = [](const cw::UiBatch& batch) {
        const std::vector<cw::UiVertex>& v = batch.Vertices();
        // Shadow and text have equal vertex counts, so the second half is the text alone and the
        // shadow's offset cannot widen the span. The batch must not be empty, because this vertex
        // seeds both bounds.
        float left = v[v.size() / 2].position.x;
        float right = left;
        for (std::size_t i = v.size() / 2; i < v.size(); ++i) {
            left = std::min(left, v[i].position.x);
            right = std::max(right, v[i].position.x);
        }
        return right - left;
    };
    auto& text = Element(*canvasNode_, {540, 960}, {400, 120})
                     .AddComponent<cw::Text>("SORT: EQUAL CUBES MERGE", 80.0f);
    const float fitted = span(Paint());
    // Each glyph quad carries the atlas padding beyond its ink.
    const float padding = 2.0f * atlas_->PaddingRatio() * 80.0f;
    // The padding is taken at the full size of 80, so it is an upper bound for the shrunken text.
    // The next check, above 360, makes sure the text is not shrunk much more than needed.
    EXPECT_LE(fitted, 400.0f + padding);
    EXPECT_GT(fitted, 0.9f * 400.0f);
    // Without fitting the same text spans more than 600 units, which proves that the first
    // measurement really was a reduced one.
    text.bestFit = false;
    EXPECT_GT(span(Paint()), 1.5f * 400.0f);
}

TEST(UiCanvasPainterShadow, DarkUnderLightTextAndLightUnderDarkText) {
    // ShadowColor is static, so this test needs neither the fixture nor the atlas.
    const Vec4 underWhite = cw::UiCanvasPainter::ShadowColor(Vec4{1, 1, 1, 1});
    const Vec4 underInk = cw::UiCanvasPainter::ShadowColor(Vec4{0.1f, 0.1f, 0.2f, 1});
    EXPECT_LT(underWhite.x, 0.2f);
    EXPECT_GT(underInk.x, 0.8f);
    EXPECT_GT(underWhite.w, 0.0f);
    // A half-transparent text casts a fainter shadow.
    EXPECT_FLOAT_EQ(cw::UiCanvasPainter::ShadowColor(Vec4{1, 1, 1, 0.5f}).w, underWhite.w * 0.5f);
}

} // namespace
