// The UI drawer in a real GL context, checked by reading the pixels back: where images
// land, fills, sprites with holes, the button look, text ink (regular, bold, Turkish
// letters), the node scale, drawing order, batching and the sprite upload cache.
#include "GlContext.h"

#include "platform/render/gl/GlUiRenderer.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using cw::Vec2;
using cw::Vec4;
using Pixel = std::array<int, 4>;

// 9:16 like the reference canvas: one pixel is four canvas units.
constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr float kUnitsPerPixel = 1080.0f / kWidth;

// Compares red, green and blue and leaves alpha out.
bool Near(const Pixel& p, int r, int g, int b, int tolerance = 6) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

// The GL context and the glyph atlas are made once and shared by the suite, while the target,
// renderer and world are new for each test. A test adds elements under canvasNode_, calls Draw,
// and examines the pixels through AtCanvas, Count or InkWidth. These take canvas units from the
// lower left corner and divide by kUnitsPerPixel to reach target pixels.
class GlUiRendererTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        context_ = std::make_unique<cw::test::GlContext>();
        if (!context_->Ok()) {
            return;
        }
        atlas_ = std::make_unique<cw::GlyphAtlas>();
        if (auto error = atlas_->Initialize()) {
            setupError_ = *error;
        }
    }
    static void TearDownTestSuite() {
        // Reverse order of creation, so the context is still there while the atlas is destroyed.
        atlas_.reset();
        context_.reset();
    }

    void SetUp() override {
        if (!context_->Ok()) {
            GTEST_SKIP() << "no GL context: " << context_->Error();
        }
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        // The target binds its framebuffer in its constructor and leaves it bound, so what the
        // renderer draws afterwards lands in it.
        target_ = std::make_unique<cw::test::Target>(kWidth, kHeight);
        ASSERT_TRUE(target_->Complete());
        renderer_ = std::make_unique<cw::GlUiRenderer>();
        ASSERT_EQ(renderer_->Initialize(*atlas_), std::nullopt);
        canvasNode_ = &world_.CreateNode("Canvas");
        canvasNode_->AddComponent<cw::Canvas>();
    }
    void TearDown() override {
        // The target's destructor makes GL calls, so it has to run here, before TearDownTestSuite
        // drops the context.
        renderer_.reset();
        target_.reset();
    }

    // A fixed-size element centred at a canvas position.
    cw::Node& Element(cw::Node& parent, Vec2 centre, Vec2 size) {
        cw::Node& node = parent.CreateChild("Element");
        auto& rect = node.AddComponent<cw::RectTransform>();
        // Anchoring at the parent's lower left corner makes the centre count from there, so under
        // a nested parent it is relative to that parent. An element at {150, 300} in one that
        // spans 240 to 840 across and 660 to 1260 up is centred on {390, 960} of the canvas.
        rect.SetAnchor(Vec2{0.0f});
        rect.sizeDelta = size;
        rect.anchoredPosition = centre;
        return node;
    }
    cw::Text& Label(const std::string& text, Vec2 centre, Vec2 size, float fontSize) {
        return Element(*canvasNode_, centre, size).AddComponent<cw::Text>(text, fontSize);
    }

    // Clears to a colour, draws the world's UI and reads the pixels.
    void Draw(Vec4 clear = Vec4{0, 0, 0, 1}) {
        target_->Clear(clear.x, clear.y, clear.z);
        renderer_->Draw(world_, kWidth, kHeight);
        // On a GL error the ASSERT leaves Draw before Read, so the pixels of the previous read
        // stay in place while the test is marked as failed.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        target_->Read();
    }
    // The pixel under a canvas position.
    Pixel AtCanvas(Vec2 units) const {
        // Rounds down to the pixel that holds the position: {540, 960} is pixel (135, 240).
        // Positions must stay below 1080 and 1920, since At does not check its range.
        return target_->At(static_cast<int>(units.x / kUnitsPerPixel),
                           static_cast<int>(units.y / kUnitsPerPixel));
    }
    // Pixels of a canvas rectangle that pass a test.
    int Count(Vec2 min, Vec2 max, const std::function<bool(const Pixel&)>& test) const {
        int n = 0;
        // Both ends are cut to whole pixels and clipped to the target, with the upper end left
        // out. Callers may therefore pass a box that sticks out, and {0, 0} to {1080, 1920} covers
        // the 270 by 480 pixels exactly.
        for (int y = std::max(0, static_cast<int>(min.y / kUnitsPerPixel));
             y < std::min(kHeight, static_cast<int>(max.y / kUnitsPerPixel)); ++y) {
            for (int x = std::max(0, static_cast<int>(min.x / kUnitsPerPixel));
                 x < std::min(kWidth, static_cast<int>(max.x / kUnitsPerPixel)); ++x) {
                n += test(target_->At(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    // Horizontal extent (canvas units) of the bright pixels in a band.
    float InkWidth(Vec2 min, Vec2 max) const {
        // The start values are the wrong way round, so a band with no bright pixel still has right
        // < left at the end and gives 0. Otherwise both end columns count: 40 to 89 is 50 pixels,
        // or 200 units. Red alone is tested, and unlike in Count the band is not clipped, so it
        // must lie within the target.
        int left = kWidth;
        int right = -1;
        for (int y = static_cast<int>(min.y / kUnitsPerPixel);
             y < static_cast<int>(max.y / kUnitsPerPixel); ++y) {
            for (int x = static_cast<int>(min.x / kUnitsPerPixel);
                 x < static_cast<int>(max.x / kUnitsPerPixel); ++x) {
                if (target_->At(x, y)[0] > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right < left ? 0.0f : static_cast<float>(right - left + 1) * kUnitsPerPixel;
    }

    static inline std::unique_ptr<cw::test::GlContext> context_;
    static inline std::unique_ptr<cw::GlyphAtlas> atlas_;
    static inline std::string setupError_;
    std::unique_ptr<cw::test::Target> target_;
    std::unique_ptr<cw::GlUiRenderer> renderer_;
    cw::Random random_{1};
    cw::World world_{random_};
    cw::Node* canvasNode_ = nullptr;
};

// kBright takes near-white pixels, such as the solid inside of white letters. kLit also takes
// faint ones, such as soft edges over black, which suits checks that nothing was drawn.
const auto kBright = [](const Pixel& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
const auto kLit = [](const Pixel& p) { return p[0] + p[1] + p[2] > 60; };

TEST_F(GlUiRendererTest, AFlatImageInTheLowerLeftQuarterShowsThereAndNowhereElse) {
    cw::Node& node = canvasNode_->CreateChild("Red");
    auto& rect = node.AddComponent<cw::RectTransform>();
    // With zero sizeDelta the rectangle is exactly the span between the anchors: 540 by 960 units,
    // or 135 by 240 pixels.
    rect.anchorMin = Vec2{0.0f};
    rect.anchorMax = Vec2{0.5f};
    rect.sizeDelta = Vec2{0.0f};
    node.AddComponent<cw::Image>().color = Vec4{1, 0, 0, 1};
    Draw();

    // Inside, a pixel from each edge, and the other three quarters.
    for (const auto& [x, y] : {std::pair{67, 120}, std::pair{0, 0}, std::pair{133, 238}}) {
        EXPECT_TRUE(Near(target_->At(x, y), 255, 0, 0)) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{202, 120}, std::pair{67, 360}, std::pair{202, 360},
                               std::pair{136, 120}, std::pair{67, 242}}) {
        EXPECT_TRUE(Near(target_->At(x, y), 0, 0, 0)) << x << "," << y;
    }
    EXPECT_EQ(Count({0, 0}, {1080, 1920}, [](const Pixel& p) { return p[0] > 128; }), 135 * 240);
}

TEST_F(GlUiRendererTest, TheCanvasGrowsAlongTheLongerAxisOfAWideScreen) {
    // A square target is wider than 9:16: the canvas is 1920 units wide, and an element
    // anchored to the right edge stays on the right edge.
    target_.reset();
    // The old target has to go before this one is made: its destructor binds framebuffer 0, which
    // would take the new framebuffer's place if that were already bound.
    target_ = std::make_unique<cw::test::Target>(480, 480);
    cw::Node& node = canvasNode_->CreateChild("Corner");
    auto& rect = node.AddComponent<cw::RectTransform>();
    rect.SetAnchor(Vec2{1.0f});
    rect.pivot = Vec2{1.0f};
    rect.sizeDelta = Vec2{200.0f};
    node.AddComponent<cw::Image>().color = Vec4{0, 1, 0, 1};
    target_->Clear(0, 0, 0);
    renderer_->Draw(world_, 480, 480);
    target_->Read();
    // With 1920 units over 480 pixels the scale is still four units a pixel, so the square covers
    // pixels 430 to 479 and 427 is outside.
    EXPECT_TRUE(Near(target_->At(479, 479), 0, 255, 0));
    EXPECT_TRUE(Near(target_->At(431, 431), 0, 255, 0)); // 200 units = 50 pixels
    EXPECT_TRUE(Near(target_->At(427, 479), 0, 0, 0));
}

TEST_F(GlUiRendererTest, HorizontalFillDrawsTheLeftPartOnlyWithTheSpriteCutToMatch) {
    // A sprite green on its left half and blue on its right: half filled, only green shows
    // (but for the filtering seam at the cut, a few units wide).
    auto sprite = std::make_shared<cw::Sprite>("halves", 64, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 64; ++x) {
            sprite->SetPixel(x, y, x < 32 ? Vec4{0, 1, 0, 1} : Vec4{0, 0, 1, 1});
        }
    }
    for (const bool withSprite : {false, true}) {
        SCOPED_TRACE(withSprite ? "sprite" : "flat");
        cw::Node& node = Element(*canvasNode_, {540, 960}, {800, 400});
        // The image spans 140 to 940, so half of it ends at 540, which is also where the sprite's
        // blue half starts. A sprite squeezed into the filled part instead of cut would show blue
        // from 340 on, and the count below would find it.
        auto& image = withSprite ? node.AddComponent<cw::Image>(sprite)
                                 : node.AddComponent<cw::Image>(nullptr, Vec4{0, 1, 0, 1});
        image.fillMethod = cw::Image::FillMethod::Horizontal;
        image.SetFillAmount(0.5f);
        Draw();
        EXPECT_TRUE(Near(AtCanvas({160, 960}), 0, 255, 0));
        EXPECT_TRUE(Near(AtCanvas({520, 960}), 0, 255, 0));
        EXPECT_TRUE(Near(AtCanvas({560, 960}), 0, 0, 0));
        EXPECT_TRUE(Near(AtCanvas({900, 960}), 0, 0, 0));
        const auto blue = [](const Pixel& p) { return p[2] > 60; };
        EXPECT_EQ(Count({0, 0}, {528, 1920}, blue) + Count({552, 0}, {1080, 1920}, blue), 0);
        // The image is taken away and the world run for a zero-length frame, so the next pass
        // starts from an empty canvas.
        node.Destroy();
        world_.Frame(0);
    }
}

TEST_F(GlUiRendererTest, ASpriteWithATransparentHoleShowsTheClearColourThrough) {
    auto sprite = std::make_shared<cw::Sprite>("frame", 16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Drawn at 640 units, a texel is 40 units wide, so the hole covers 380 to 700 across
            // and 800 to 1120 up. Its texels are white with zero alpha, so ignoring alpha would
            // show white in place of the blue.
            const bool hole = x >= 4 && x < 12 && y >= 4 && y < 12;
            sprite->SetPixel(x, y, hole ? Vec4{1, 1, 1, 0} : Vec4{0, 1, 0, 1});
        }
    }
    Element(*canvasNode_, {540, 960}, {640, 640}).AddComponent<cw::Image>(sprite);
    Draw(Vec4{0, 0, 1, 1});
    EXPECT_TRUE(Near(AtCanvas({540, 960}), 0, 0, 255));
    EXPECT_TRUE(Near(AtCanvas({600, 1020}), 0, 0, 255));
    EXPECT_TRUE(Near(AtCanvas({260, 960}), 0, 255, 0));
    EXPECT_TRUE(Near(AtCanvas({540, 1250}), 0, 255, 0));
    EXPECT_TRUE(Near(AtCanvas({100, 100}), 0, 0, 255));
}

TEST_F(GlUiRendererTest, ADisabledButtonDarkensItsImage) {
    cw::Node& node = Element(*canvasNode_, {540, 960}, {400, 200});
    node.AddComponent<cw::Image>();
    auto& button = node.AddComponent<cw::Button>();
    Draw();
    const Pixel normal = AtCanvas({540, 960});
    EXPECT_TRUE(Near(normal, 255, 255, 255));

    button.SetInteractable(false);
    Draw();
    // The disabled look (0.6 grey at 0.55 alpha) over black.
    const int expected = static_cast<int>(255 * 0.6f * 0.55f + 0.5f);
    EXPECT_TRUE(Near(AtCanvas({540, 960}), expected, expected, expected, 3))
        << AtCanvas({540, 960})[0];
}

TEST_F(GlUiRendererTest, WhiteTextInksItsBoxAndNothingFarOutside) {
    const Vec2 centre{540, 960};
    const Vec2 box{600, 240};
    Label("88", centre, box, 200.0f).color = Vec4{1, 1, 1, 1};
    Draw();
    const Vec2 min = centre - box * 0.5f;
    const Vec2 max = centre + box * 0.5f;
    EXPECT_GT(Count(min, max, kBright), 300);
    // Nothing lit 40 units or more outside the box.
    const int all = Count({0, 0}, {1080, 1920}, kLit);
    // Equal counts over the whole canvas and over the widened box mean that nothing is lit outside
    // the box.
    const int nearBox = Count(min - Vec2{40.0f}, max + Vec2{40.0f}, kLit);
    EXPECT_EQ(all, nearBox);
    // Two eights side by side: ink on both sides of the centre, not in the middle gap.
    EXPECT_GT(Count({min.x, min.y}, {centre.x - 10, max.y}, kBright), 100);
    EXPECT_GT(Count({centre.x + 10, min.y}, {max.x, max.y}, kBright), 100);
}

TEST_F(GlUiRendererTest, BoldTextIsWiderThanRegular) {
    auto& regular = Label("88", {540, 1400}, {800, 240}, 200.0f);
    auto& bold = Label("88", {540, 600}, {800, 240}, 200.0f);
    bold.bold = true;
    regular.color = bold.color = Vec4{1, 1, 1, 1};
    Draw();
    const float regularWidth = InkWidth({100, 1280}, {980, 1520});
    const float boldWidth = InkWidth({100, 480}, {980, 720});
    // A missing label measures 0, which almost any bold width would beat, so the regular one is
    // checked first.
    EXPECT_GT(regularWidth, 100.0f);
    EXPECT_GT(boldWidth, regularWidth * 1.05f) << regularWidth << " vs " << boldWidth;
}

TEST_F(GlUiRendererTest, AlignmentPutsTextAgainstTheBoxEdges) {
    auto& left = Label("8", {540, 1500}, {800, 200}, 160.0f);
    left.alignment = cw::Text::Alignment::Left;
    auto& right = Label("8", {540, 500}, {800, 200}, 160.0f);
    right.alignment = cw::Text::Alignment::Right;
    Draw();
    // Box from x = 140 to 940: the left-aligned digit is in its first fifth, the right one in
    // its last fifth.
    EXPECT_GT(Count({140, 1400}, {300, 1600}, kBright), 50);
    // A fifth of the 800 units is 160, giving 300 and 780 as the limits. A digit left centred,
    // around 540, would fail these checks.
    EXPECT_EQ(Count({300, 1400}, {1080, 1600}, kBright), 0);
    EXPECT_GT(Count({780, 400}, {940, 600}, kBright), 50);
    EXPECT_EQ(Count({0, 400}, {780, 600}, kBright), 0);
}

TEST_F(GlUiRendererTest, TurkishLettersMeasureAndDraw) {
    // One letter, written as its two UTF-8 bytes. Its ink is checked separately below, because a
    // letter can have a width and still draw nothing.
    EXPECT_GT(atlas_->MeasureWidth("\xC5\x9F", 100.0f), 20.0f);
    Label("\xC5\x9F", {540, 960}, {400, 300}, 240.0f);
    Draw();
    EXPECT_GT(Count({340, 810}, {740, 1110}, kBright), 100);
}

TEST_F(GlUiRendererTest, TextCastsADarkShadowOnALightBackground) {
    Element(*canvasNode_, {540, 960}, {1080, 1920}).AddComponent<cw::Image>().color =
        Vec4{0.5f, 0.5f, 0.5f, 1.0f};
    Label("88", {540, 960}, {600, 240}, 200.0f);
    Draw();
    // The background is about 128 and white letters blended over it are lighter still, so red
    // below 110 points to the shadow.
    const auto darker = [](const Pixel& p) { return p[0] < 110; };
    EXPECT_GT(Count({200, 800}, {880, 1120}, darker), 50);
    EXPECT_GT(Count({200, 800}, {880, 1120}, kBright), 300);
}

TEST_F(GlUiRendererTest, ANodeScaleGrowsTheElementAboutItsCentre) {
    cw::Node& node = Element(*canvasNode_, {540, 960}, {400, 400});
    node.AddComponent<cw::Image>().color = Vec4{1, 0, 0, 1};
    Draw();
    // Unscaled, the right edge is at 540 + 200 = 740, so 800 is outside. At 1.5 the half size is
    // 300, which puts 800 inside and 860 outside. The sample at {280, 700} shows growth to the
    // lower left as well.
    EXPECT_TRUE(Near(AtCanvas({540 + 260, 960}), 0, 0, 0));
    node.SetLocalScale({1.5f, 1.5f, 1.0f});
    Draw();
    EXPECT_TRUE(Near(AtCanvas({540 + 260, 960}), 255, 0, 0));
    EXPECT_TRUE(Near(AtCanvas({540 - 260, 960 - 260}), 255, 0, 0));
    EXPECT_TRUE(Near(AtCanvas({540 + 320, 960}), 0, 0, 0));
}

TEST_F(GlUiRendererTest, LaterSiblingsAndChildrenDrawOnTop) {
    cw::Node& back = Element(*canvasNode_, {540, 960}, {600, 600});
    back.AddComponent<cw::Image>().color = Vec4{1, 0, 0, 1};
    Element(back, {150, 300}, {100, 100}).AddComponent<cw::Image>().color = Vec4{0, 0, 1, 1};
    // Lies wholly within the red element, from 640 to 840 across, so the colour at its centre
    // tells which of the two was painted last.
    cw::Node& front = Element(*canvasNode_, {740, 960}, {200, 200});
    front.AddComponent<cw::Image>().color = Vec4{0, 1, 0, 1};
    Draw();
    EXPECT_TRUE(Near(AtCanvas({740, 960}), 0, 255, 0));
    EXPECT_TRUE(Near(AtCanvas({390, 960}), 0, 0, 255));
    EXPECT_TRUE(Near(AtCanvas({540, 1200}), 255, 0, 0));

    front.SetAsFirstSibling();
    Draw();
    EXPECT_TRUE(Near(AtCanvas({740, 960}), 255, 0, 0));
}

TEST_F(GlUiRendererTest, ImagesOfOneTextureTakeOneDrawCall) {
    auto sprite = std::make_shared<cw::Sprite>("dot", 4, 4);
    for (int i = 0; i < 20; ++i) {
        Element(*canvasNode_, {50.0f + 50.0f * static_cast<float>(i), 500}, {40, 40})
            .AddComponent<cw::Image>();
        Element(*canvasNode_, {50.0f + 50.0f * static_cast<float>(i), 900}, {40, 40})
            .AddComponent<cw::Image>(sprite);
    }
    Draw();
    // Flat and sprite images alternate in drawing order: every one switches texture.
    EXPECT_EQ(renderer_->DrawCalls(), 40);

    // The test comes before the decrement, so the unsigned index stops at 0 without wrapping.
    // Going from the end keeps the remaining indices valid even if a child leaves the list at
    // once.
    for (std::size_t i = canvasNode_->ChildCount(); i-- > 0;) {
        canvasNode_->Child(i)->Destroy();
    }
    world_.Frame(0);
    for (int i = 0; i < 20; ++i) {
        Element(*canvasNode_, {50.0f + 50.0f * static_cast<float>(i), 500}, {40, 40})
            .AddComponent<cw::Image>();
    }
    Draw();
    EXPECT_EQ(renderer_->DrawCalls(), 1);
    for (int i = 0; i < 20; ++i) {
        Element(*canvasNode_, {50.0f + 50.0f * static_cast<float>(i), 900}, {40, 40})
            .AddComponent<cw::Image>(sprite);
    }
    Draw();
    // The sprites were added after the flat images, so the drawing order has one run per texture.
    // Batching joins neighbours and keeps the order, hence the 40 calls when the same elements
    // were interleaved.
    EXPECT_EQ(renderer_->DrawCalls(), 2);
}

TEST_F(GlUiRendererTest, ASpriteIsUploadedOnceAndAgainOnlyForANewSprite) {
    auto first = std::make_shared<cw::Sprite>("a", 4, 4);
    cw::Image& image = Element(*canvasNode_, {540, 960}, {100, 100}).AddComponent<cw::Image>(first);
    Element(*canvasNode_, {240, 960}, {100, 100}).AddComponent<cw::Image>(first);
    for (int frame = 0; frame < 3; ++frame) {
        Draw();
    }
    // Two images over three frames share one upload. This is a running total, unlike DrawCalls:
    // the new sprite brings it to 2, and the second Draw after that adds nothing.
    EXPECT_EQ(renderer_->SpriteUploads(), 1);
    image.SetSprite(std::make_shared<cw::Sprite>("b", 4, 4));
    Draw();
    Draw();
    EXPECT_EQ(renderer_->SpriteUploads(), 2);
}

TEST_F(GlUiRendererTest, AHiddenPanelsSpritesArePaintedAndUploadedBeforeItIsShown) {
    // A panel that opens later (the run's HUD, the completed screen) must not paint its
    // pictures in the frame it opens: its sprites are painted in the frames after the
    // canvas is found, a couple of milliseconds' worth a frame.
    int paints = 0;
    const auto painted = [&paints](float red) {
        // The callback counts its runs, so a sprite painted twice would show up in paints.
        return std::make_shared<cw::Sprite>("panel", 8, 8, [&paints, red](cw::Sprite& sprite) {
            ++paints;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    sprite.SetPixel(x, y, Vec4{red, 1.0f - red, 0, 1});
                }
            }
        });
    };
    cw::Node& panel = Element(*canvasNode_, {540, 960}, {400, 400});
    Element(panel, {200, 200}, {400, 400}).AddComponent<cw::Image>(painted(1.0f));
    Element(panel, {200, 200}, {200, 200}).AddComponent<cw::Image>(painted(0.0f));
    panel.SetActive(false);
    for (int frame = 0; frame < 4; ++frame) {
        Draw();
    }
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(renderer_->SpriteUploads(), 2);
    EXPECT_TRUE(Near(AtCanvas({540, 960}), 0, 0, 0));

    panel.SetActive(true);
    Draw();
    EXPECT_EQ(renderer_->SpriteUploads(), 2);
    // Each image shows its own picture: the green one over the middle of the red one.
    EXPECT_TRUE(Near(AtCanvas({540, 960}), 0, 255, 0));
    // The outer image spans 340 to 740 and the inner one 440 to 640, so 380 lies on the outer one
    // alone.
    EXPECT_TRUE(Near(AtCanvas({380, 960}), 255, 0, 0));
}

TEST_F(GlUiRendererTest, InactiveCanvasesAreNotDrawnAndCanvasesOfTheActiveSceneAre) {
    Element(*canvasNode_, {540, 960}, {400, 400}).AddComponent<cw::Image>();
    canvasNode_->SetActive(false);
    Draw();
    EXPECT_EQ(renderer_->DrawCalls(), 0);
    EXPECT_TRUE(Near(AtCanvas({540, 960}), 0, 0, 0));

    world_.RegisterScene({0, "Menu", [](cw::Scene& scene) {
                              cw::Node& canvas = scene.CreateNode("MenuCanvas");
                              canvas.AddComponent<cw::Canvas>();
                              cw::Node& panel = canvas.CreateChild("Panel");
                              panel.AddComponent<cw::RectTransform>().Stretch();
                              panel.AddComponent<cw::Image>().color = Vec4{0, 0, 1, 1};
                          }});
    // The load is requested here, and the zero-length frame that follows lets the world carry it
    // out, so the scene's canvas exists by the next Draw.
    world_.LoadSceneAsync("Menu");
    world_.Frame(0);
    Draw();
    EXPECT_TRUE(Near(AtCanvas({540, 960}), 0, 0, 255));
}

TEST_F(GlUiRendererTest, TheShaderAlsoCompilesAsGlslEs) {
    // A desktop context can compile GLSL ES 3.00 when it has this extension, so a driver without
    // it skips the test rather than failing it.
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        GTEST_SKIP() << "this GL cannot compile GLSL ES 3.00";
    }
    cw::GlUiRenderer es(cw::gl::GlslDialect::Es300);
    EXPECT_EQ(es.Initialize(*atlas_), std::nullopt);
}

} // namespace
