// Rectangles laid out by anchors, pivot, size and position, and the canvas fitted to
// screens of other shapes.
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cw::Vec2;

void ExpectRect(const cw::UiRect& r, Vec2 min, Vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

// A canvas with one panel stretched over it, 40 units in from every edge.
struct CanvasWithPanel {
    struct Parts {
        cw::Node& canvasNode;
        cw::Canvas& canvas;
        cw::RectTransform& panel;
    };
    cw::Random random{1};
    cw::World world{random};
    Parts parts = Build(world);

    static Parts Build(cw::World& world) {
        cw::Node& canvasNode = world.CreateNode("Canvas");
        auto& canvas = canvasNode.AddComponent<cw::Canvas>();
        auto& panel = canvasNode.CreateChild("panel").AddComponent<cw::RectTransform>();
        panel.Stretch(40.0f);
        return {canvasNode, canvas, panel};
    }
};

TEST(UiLayout, AnchorsPivotSizeAndPositionPlaceTheRectangle) {
    struct Case {
        std::string name;
        Vec2 anchorMin, anchorMax, pivot, size, pos;
        Vec2 min, max;
    };
    const cw::UiRect parent{{100, 200}, {500, 1000}}; // 400 x 800
    const std::vector<Case> cases = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {250, 575},
         {350, 625}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {100, 50},
         {10, -20},
         {110, 930},
         {210, 980}},
        {"bottom-right, pivot centre, offset",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {60, 60},
         {-40, 40},
         {430, 210},
         {490, 270}},
        {"stretched with a 20 inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -40},
         {0, 0},
         {120, 220},
         {480, 980}},
        {"stretched across, fixed height at the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 100},
         {0, -10},
         {100, 890},
         {500, 990}},
    };
    cw::Random random{1};
    cw::World world{random};
    for (const Case& c : cases) {
        auto& rect = world.CreateNode(c.name).AddComponent<cw::RectTransform>();
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.sizeDelta = c.size;
        rect.anchoredPosition = c.pos;
        ExpectRect(rect.RectIn(parent), c.min, c.max, c.name);
    }
}

TEST(UiLayout, NestedRectanglesFollowTheirParentsUpToTheCanvas) {
    CanvasWithPanel ui;
    auto& [canvasNode, canvas, panel] = ui.parts;
    auto& button = panel.GetNode().CreateChild("button").AddComponent<cw::RectTransform>();
    button.SetAnchor({0.5f, 0.0f});
    button.sizeDelta = {200, 100};
    button.anchoredPosition = {0, 100};

    ExpectRect(button.WorldRect(), {440, 90}, {640, 190}, "reference screen");

    // A taller phone: the canvas keeps its width and grows in height, and an element
    // anchored to the top stays at the top.
    canvas.SetScreenSize({1080, 2400});
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.0f);
    ExpectRect(canvas.Rect(), {0, 0}, {1080, 2400}, "tall canvas");
    auto& top = canvasNode.CreateChild("top").AddComponent<cw::RectTransform>();
    top.SetAnchor({0.5f, 1.0f});
    top.sizeDelta = {100, 100};
    top.anchoredPosition = {0, -100};
    ExpectRect(top.WorldRect(), {490, 2250}, {590, 2350}, "top on a tall canvas");

    // A larger screen of the reference shape scales everything up.
    canvas.SetScreenSize({1440, 2560});
    EXPECT_NEAR(canvas.ScaleFactor(), 1440.0f / 1080.0f, 1e-5f);
    const Vec2 centre = canvas.CanvasToScreen(button.WorldRect().Center());
    EXPECT_NEAR(centre.x, 720.0f, 1e-2f);
    EXPECT_NEAR(canvas.ScreenToCanvas(centre).y, 140.0f, 1e-2f);
}

// A rectangle asked for every frame must still follow every change of what it is laid
// out in: its parent's fields, the screen, a new parent, and a parent that only later
// becomes a UI element.
TEST(UiLayout, RectanglesFollowParentChangesBetweenReads) {
    CanvasWithPanel ui;
    auto& [canvasNode, canvas, panel] = ui.parts;
    cw::Node& plain = canvasNode.CreateChild("plain");
    auto& item = panel.GetNode().CreateChild("item").AddComponent<cw::RectTransform>();
    item.SetAnchor({0.0f, 0.0f});
    item.pivot = {0.0f, 0.0f};
    item.sizeDelta = {100, 50};
    ExpectRect(item.WorldRect(), {40, 40}, {140, 90}, "under the panel");

    panel.Stretch(100.0f);
    ExpectRect(item.WorldRect(), {100, 100}, {200, 150}, "panel inset changed");

    canvas.SetScreenSize({1080, 2400});
    panel.anchoredPosition = {10, 20};
    ExpectRect(item.WorldRect(), {110, 120}, {210, 170}, "taller screen, panel moved");

    item.GetNode().SetParent(&canvasNode, false);
    ExpectRect(item.WorldRect(), {0, 0}, {100, 50}, "moved onto the canvas");

    item.GetNode().SetParent(&plain, false);
    ExpectRect(item.WorldRect(), {0, 0}, {100, 50}, "under a plain node");
    auto& late = plain.AddComponent<cw::RectTransform>();
    late.SetAnchor({0.5f, 0.5f});
    late.sizeDelta = {200, 200};
    ExpectRect(item.WorldRect(), {440, 1100}, {540, 1150}, "the plain node became a rectangle");

    item.GetNode().SetParent(nullptr, false);
    ExpectRect(item.WorldRect(), {0, 0}, {100, 50}, "a root");
}

} // namespace
