// Best-fit text sizes and the layout check's rules, with a monospaced stand-in for the
// glyphs (every character 0.6 line heights wide) so that sizes are easy to follow.
#include "platform/ui/LayoutCheck.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cw::Vec2;
using Kind = cw::LayoutFinding::Kind;

// Stands in for real glyph measuring and feeds both halves of the tests: the best-fit search for a
// font size, and the layout check run over a small canvas built by hand. A text's width is its
// length times 0.6 times the size, so ten characters at size 50 are 300 wide and 50 high. The
// layout tests build nodes through the fixture's helpers, run the check and compare the findings
// of one kind.
cw::Vec2 Monospace(std::string_view text, float lineHeight, bool /*bold*/) {
    return {static_cast<float>(text.size()) * 0.6f * lineHeight, lineHeight};
}
const cw::MeasureText kMeasure = Monospace;

TEST(TextFit, TheLargestSizeThatFitsBetweenTheLimits) {
    struct Case {
        const char* name;
        const char* text;
        float max, min;
        Vec2 box;
        float expected;
        bool fits;
    };
    // Ten characters are 6 times the size wide, so a width of 240 allows 40 and a width of 150
    // allows 25. At the minimum of 30 they need 180, which is more than 120, so that row does not
    // fit. A box height of 0 means no limit.
    const std::vector<Case> cases = {
        {"fits at its size", "ABCD", 50, 20, {200, 60}, 50, true},
        {"too wide: shrinks to the width", "ABCDEFGHIJ", 50, 20, {240, 60}, 40, true},
        {"too tall: shrinks to the height", "AB", 50, 20, {200, 30}, 30, true},
        {"both: the tighter axis wins", "ABCDEFGHIJ", 50, 10, {150, 30}, 25, true},
        {"not even the minimum fits", "ABCDEFGHIJ", 50, 30, {120, 60}, 30, false},
        {"no height limit", "ABCD", 50, 20, {120, 0}, 50, true},
    };
    for (const Case& c : cases) {
        const float size = cw::BestFitSize(c.text, false, c.max, c.min, c.box, kMeasure);
        // The size may be a little off the exact answer, but it may not pass the maximum, and the
        // block measured again at that size must agree with `fits`.
        EXPECT_NEAR(size, c.expected, 0.3f) << c.name;
        EXPECT_LE(size, c.max) << c.name;
        EXPECT_EQ(cw::BlockFits(Monospace(c.text, size, false), c.box), c.fits) << c.name;
    }
}

TEST(TextFit, ATextWithoutBestFitKeepsItsSize) {
    cw::Text text("ABCDEFGHIJ", 50.0f);
    text.minFontSize = 10.0f;
    EXPECT_NEAR(cw::DrawnFontSize(text, {240, 60}, kMeasure), 40.0f, 0.3f);
    text.bestFit = false;
    // At 50 the text is 300 wide and does not fit in 240, yet the size stays, because only best
    // fit may change it.
    EXPECT_EQ(cw::DrawnFontSize(text, {240, 60}, kMeasure), 50.0f);
}

class LayoutCheckTest : public testing::Test {
protected:
    LayoutCheckTest() { canvas_.AddComponent<cw::Canvas>(); }

    // An element whose centre is at pos in its parent's rectangle (from its bottom-left).
    cw::Node& Rect(cw::Node& parent, const std::string& name, Vec2 pos, Vec2 size) {
        cw::Node& node = parent.CreateChild(name);
        auto& rect = node.AddComponent<cw::RectTransform>();
        rect.SetAnchor(Vec2{0.0f});
        rect.sizeDelta = size;
        rect.anchoredPosition = pos;
        return node;
    }
    // Stretches over the whole parent and carries an Image, so it can serve as a screen, a
    // backdrop or a page that covers what lies behind it.
    cw::Node& Surface(cw::Node& parent, const std::string& name) {
        cw::Node& node = parent.CreateChild(name);
        node.AddComponent<cw::RectTransform>().Stretch();
        node.AddComponent<cw::Image>();
        return node;
    }
    cw::Node& ButtonAt(cw::Node& parent, const std::string& name, Vec2 pos, Vec2 size) {
        cw::Node& node = Rect(parent, name, pos, size);
        node.AddComponent<cw::Image>();
        node.AddComponent<cw::Button>();
        return node;
    }
    // Returns the Text and not the node, so a test can change its fit or alignment after creation.
    cw::Text& Label(cw::Node& parent, const std::string& name, const std::string& text, Vec2 pos,
                    Vec2 size, float fontSize) {
        return Rect(parent, name, pos, size).AddComponent<cw::Text>(text, fontSize);
    }
    std::vector<cw::LayoutFinding> Check() {
        return cw::CheckLayout(*canvas_.GetComponent<cw::Canvas>(), kMeasure);
    }
    // Runs the whole check on each call and keeps the order of the findings, which tests rely on
    // when they index the result.
    std::vector<std::string> Found(Kind kind) {
        std::vector<std::string> found;
        for (const cw::LayoutFinding& finding : Check()) {
            if (finding.kind == kind) {
                found.push_back(finding.what);
            }
        }
        return found;
    }

    // The order of these three members matters: the world is built from the random source and the
    // canvas node from the world, and members are initialised in the order they are declared.
    cw::Random random_{1};
    cw::World world_{random_};
    cw::Node& canvas_ = world_.CreateNode("Canvas");
};

TEST_F(LayoutCheckTest, ReportsTextsThatAreCutAndNotThoseThatShrinkToFit) {
    Label(canvas_, "Fits", "ABCD", {540, 1500}, {400, 100}, 80);
    // At 80 this is 480 wide, too much for 400, but best fit can bring it down to about 66.
    Label(canvas_, "Shrinks", "ABCDEFGHIJ", {540, 1300}, {400, 100}, 80);
    Label(canvas_, "Fixed", "ABCDEFGHIJ", {540, 1100}, {400, 100}, 80).bestFit = false;
    cw::Text& floor =
        Label(canvas_, "Floor", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {540, 900}, {400, 100}, 80);
    // 26 characters at the minimum of 40 are 624 wide, so even the smallest allowed size is cut at
    // 400.
    floor.minFontSize = 40.0f;
    // An empty text has nothing to cut, even though its line height of 80 is more than the box's
    // 10.
    Label(canvas_, "Empty", "", {540, 700}, {10, 10}, 80).bestFit = false;
    cw::Text& hidden = Label(canvas_, "Hidden", "ABCDEFGHIJ", {540, 500}, {10, 10}, 80);
    hidden.bestFit = false;
    // Would be cut if it were shown; an inactive node must not be reported.
    hidden.GetNode().SetActive(false);

    const std::vector<std::string> clipped = Found(Kind::ClippedText);
    ASSERT_EQ(clipped.size(), 2u) << testing::PrintToString(clipped);
    EXPECT_NE(clipped[0].find("'Fixed'"), std::string::npos) << clipped[0];
    EXPECT_NE(clipped[1].find("'Floor'"), std::string::npos) << clipped[1];
    EXPECT_TRUE(Found(Kind::OffCanvasText).empty());
}

TEST_F(LayoutCheckTest, ReportsATextDrawnPastTheCanvasEdge) {
    // Left-aligned in a rectangle that starts inside but whose text runs past the right.
    cw::Text& text = Label(canvas_, "Edge", "ABCDEFGHIJ", {1000, 960}, {300, 100}, 50);
    // The rectangle spans x from 850 to 1150, and the 300 wide text starting at its left edge
    // fills all of it.
    text.alignment = cw::Text::Alignment::Left;
    text.bestFit = false;
    Label(canvas_, "Inside", "ABCD", {540, 960}, {300, 100}, 50);
    const std::vector<std::string> off = Found(Kind::OffCanvasText);
    ASSERT_EQ(off.size(), 1u) << testing::PrintToString(off);
    EXPECT_NE(off[0].find("'Edge'"), std::string::npos);
}

TEST_F(LayoutCheckTest, SiblingButtonsThatOverlapAreReported) {
    cw::Node& screen = Surface(canvas_, "Screen");
    ButtonAt(screen, "Left", {400, 960}, {300, 200});
    ButtonAt(screen, "Right", {600, 960}, {300, 200});
    ButtonAt(screen, "Apart", {540, 300}, {300, 200});
    // A button wholly over another is as wrong as a partial overlap.
    ButtonAt(screen, "Big", {540, 1500}, {400, 300});
    ButtonAt(screen, "Small", {540, 1500}, {100, 100});
    const std::vector<std::string> overlaps = Found(Kind::Overlap);
    ASSERT_EQ(overlaps.size(), 2u) << testing::PrintToString(overlaps);
    // Left spans x from 250 to 550 and Right from 450 to 750, so they share 100 in width and their
    // full height of 200. The later sibling is named first.
    EXPECT_EQ(overlaps[0], "'Screen/Right' overlaps 'Screen/Left' by 100 x 200");
    EXPECT_EQ(overlaps[1], "'Screen/Small' overlaps 'Screen/Big' by 100 x 100");
}

TEST_F(LayoutCheckTest, AModalOverItsDimmedScreenAndAStackOfPagesAreMeantToOverlap) {
    cw::Node& screen = Surface(canvas_, "Screen");
    ButtonAt(screen, "Play", {540, 960}, {600, 200});
    // The modal: a dimmed backdrop over the screen with a window and its button.
    cw::Node& dim = Surface(canvas_, "Dim");
    cw::Node& window = Rect(dim, "Window", {540, 960}, {900, 1400});
    window.AddComponent<cw::Image>();
    // Lies on the same spot of the canvas as Play, but the backdrop between them covers the whole
    // screen, so this is no finding.
    ButtonAt(window, "Close", {450, 700}, {400, 200});
    // Pages stacked in the window: only the one on top takes presses.
    cw::Node& pages = Rect(window, "Pages", {450, 700}, {800, 1200});
    for (const char* name : {"PageA", "PageB"}) {
        // Each page fills the same rectangle and has its cell in the same place, so the two cells
        // coincide exactly.
        ButtonAt(Surface(pages, name), "Cell", {200, 1000}, {300, 300});
    }
    EXPECT_TRUE(Check().empty()) << testing::PrintToString(Found(Kind::Overlap));

    // A strip of tabs laid over the pages' top row is not meant to be there.
    ButtonAt(window, "Tab", {250, 1250}, {300, 120});
    const std::vector<std::string> overlaps = Found(Kind::Overlap);
    EXPECT_EQ(overlaps.size(), 4u) << testing::PrintToString(overlaps);
    for (const std::string& overlap : overlaps) {
        // rfind with position 0 can only match at the very start, so a result of 0 means the
        // message begins with this text.
        EXPECT_EQ(overlap.rfind("'Dim/Window/Tab' overlaps 'Dim/Window/Pages/Page", 0), 0u)
            << overlap;
    }
}

} // namespace
