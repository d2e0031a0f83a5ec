// The shop as the player sees it in the real game, on phone screens of several shapes and
// a landscape window: the tab strip leaves every cell whole, the money stays in view, the
// display cubes stand in the part of the screen that nothing of the shop covers, and a
// tap anywhere on an owned card selects its series, which the display then wears.
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraView.h"
#include "platform/render/MeshRenderer.h"
#include "ui/ButtonSpec.h"
#include "ui/GameUiFixture.h"
#include "ui/MaterialManager.h"
#include "ui/ShopCell.h"
#include "ui/ShopDisplay.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using cwtest::GameUi;
using qv::tarn::globalDefines::ShopItemType;

constexpr std::array<const char*, 3> kTabs{"DefaultTab", "EpicTab", "GorgeousTab"};
constexpr std::array<const char*, 3> kCategories{"Default", "Epic", "Gorgeous"};
constexpr int kCellsPerPage = 6;
constexpr int kDisplayCubes = 11;

struct Screen {
    int width;
    int height;
};
// Portrait phones of 9:16 at three densities, a taller phone and a landscape window.
constexpr std::array<Screen, 5> kScreens{
    {{540, 960}, {1080, 1920}, {720, 1280}, {1080, 2400}, {1280, 720}}};

// Where a world point falls on the screen, as the renderer projects it: fractions of the
// screen from its bottom-left corner; far outside for a point behind the camera.
cw::Vec2 OnScreen(const cw::CameraView& view, float aspect, cw::Vec3 point) {
    const cw::Vec3 forward = view.rotation * cw::kForward;
    const cw::Vec3 up = view.rotation * cw::kUp;
    const cw::Mat4 projection =
        glm::perspectiveLH_NO(glm::radians(view.fieldOfView), aspect, 0.3f, 400.0f) *
        glm::lookAtLH(view.position, view.position + forward, up);
    const cw::Vec4 clip = projection * cw::Vec4{point, 1.0f};
    if (clip.w <= 0.0f) {
        return cw::Vec2{-10.0f};
    }
    return (cw::Vec2{clip} / clip.w + cw::Vec2{1.0f}) * 0.5f;
}

// The corners of a unit box drawn by a node (a cube's mesh spans -0.5 to 0.5).
std::vector<cw::Vec3> Corners(const cw::Mat4& model, cw::Vec3 center, cw::Vec3 size) {
    std::vector<cw::Vec3> corners;
    for (int i = 0; i < 8; ++i) {
        const cw::Vec3 sign{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        corners.emplace_back(model * cw::Vec4{center + sign * size, 1.0f});
    }
    return corners;
}

bool Inside(const cw::UiRect& outer, const cw::UiRect& inner, float slack = 0.0f) {
    return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
           inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

// Overlap of positive area (rectangles that only touch do not overlap).
bool Overlap(const cw::UiRect& a, const cw::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Str(const cw::UiRect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" +
           std::to_string(r.max.x) + ", " + std::to_string(r.max.y) + ")";
}

// The real game on a screen of the given size, with the shop's elements at hand.
class ShopScreen {
public:
    explicit ShopScreen(const GameUi::Seed& stored = {}, Screen screen = kScreens[0])
        : game(stored), screen_(screen) {
        game.App().GetInput().Source().ScreenResize(screen.width, screen.height);
        game.StepSeconds(1.2); // the stored series loads a second after the start
    }

    GameUi game;

    void Open() {
        game.Click("ShopButton");
        game.Step();
    }
    float Aspect() const {
        return static_cast<float>(screen_.width) / static_cast<float>(screen_.height);
    }
    cw::UiRect Rect(const std::string& name) {
        const cw::Node* node = game.Find(name);
        EXPECT_NE(node, nullptr) << name;
        return node ? node->GetComponent<cw::RectTransform>()->WorldRect() : cw::UiRect{};
    }
    cw::UiRect CanvasRect() { return game.Find("Canvas")->GetComponent<cw::Canvas>()->Rect(); }
    // The shown elements drawn after the one named after that draw over area (an element
    // in a clear colour draws nothing), other than those under the element named except.
    std::vector<std::string> DrawnOver(const cw::UiRect& area, const std::string& after,
                                       const std::string& except = "") {
        std::vector<const cw::Node*> shown;
        Walk(*game.Find("Canvas"), shown);
        std::vector<std::string> over;
        bool later = false;
        for (const cw::Node* node : shown) {
            if (node->Name() == after) {
                later = true;
                continue;
            }
            const auto* graphic = node->GetComponent<cw::Graphic>();
            const bool draws = graphic != nullptr && graphic->Enabled() && graphic->color.w > 0.0f;
            if (later && draws && !Under(*node, except) &&
                Overlap(node->GetComponent<cw::RectTransform>()->WorldRect(), area)) {
                over.push_back(node->Name());
            }
        }
        EXPECT_TRUE(later) << "no shown element " << after;
        return over;
    }
    // The shown buttons under the element.
    std::vector<const cw::Node*> ButtonsIn(const std::string& name) {
        std::vector<const cw::Node*> shown;
        Walk(*game.Find(name), shown);
        std::erase_if(shown, [](const cw::Node* node) {
            return node->GetComponent<cw::Button>() == nullptr;
        });
        return shown;
    }
    // The part of that name somewhere under the element.
    const cw::Node* PartOf(const std::string& name, const std::string& part) {
        std::vector<const cw::Node*> shown;
        Walk(*game.Find(name), shown);
        for (const cw::Node* node : shown) {
            if (node->Name() == part) {
                return node;
            }
        }
        return nullptr;
    }
    // Presses and releases the mouse at a canvas point.
    void Tap(cw::Vec2 at) {
        const auto* canvas = game.Find("Canvas")->GetComponent<cw::Canvas>();
        const cw::Vec2 screen = canvas->CanvasToScreen(at);
        cw::InputSource& source = game.App().GetInput().Source();
        source.MouseMove(screen);
        source.MouseDown(cw::MouseButton::Primary, screen);
        game.Step();
        source.MouseUp(cw::MouseButton::Primary, screen);
        game.Step();
    }
    ShopItemType StateOf(const std::string& cell) {
        return game.Find(cell)->GetComponent<ShopCell>()->buttonSpec->ButtonType();
    }
    cw::CameraView View() {
        return game.Find("MainCamera")->GetComponent<cw::CameraBrain>()->View();
    }
    const MaterialManager& Materials() {
        return *game.Find("MaterialManager")->GetComponent<MaterialManager>();
    }
    const cw::MeshRenderer& DisplayCube(int rank) {
        return *game.Find("ShopCube" + std::to_string(rank))->GetComponent<cw::MeshRenderer>();
    }

private:
    // The shown UI elements under node (itself first), in drawing order.
    static void Walk(const cw::Node& node, std::vector<const cw::Node*>& shown) {
        if (!node.ActiveInHierarchy()) {
            return;
        }
        if (node.GetComponent<cw::RectTransform>() != nullptr) {
            shown.push_back(&node);
        }
        for (std::size_t i = 0; i < node.ChildCount(); ++i) {
            Walk(*node.Child(i), shown);
        }
    }
    static bool Under(const cw::Node& node, const std::string& name) {
        for (const cw::Node* at = &node; !name.empty() && at != nullptr; at = at->Parent()) {
            if (at->Name() == name) {
                return true;
            }
        }
        return false;
    }

    Screen screen_;
};

std::string CellName(std::size_t category, int series) {
    return std::string(kCategories[category]) + "Cell" + std::to_string(series);
}

TEST(ShopScreen, OnEveryScreenShapeTheTabsCellsMoneyAndDisplayCubesAreAllInView) {
    for (const Screen& size : kScreens) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        ShopScreen shop({{"money_amount", 1234}}, size);
        shop.Open();
        const cw::UiRect canvas = shop.CanvasRect();
        const cw::UiRect window = shop.Rect("ShopWindow");
        EXPECT_TRUE(Inside(canvas, window)) << Str(window);

        for (std::size_t tab = 0; tab < kTabs.size(); ++tab) {
            SCOPED_TRACE(kTabs[tab]);
            shop.game.Click(kTabs[tab]);
            // No cell is covered by a tab, and a cell's parts stay on its card.
            for (int i = 0; i < kCellsPerPage; ++i) {
                const std::string cell = CellName(tab, i);
                const cw::UiRect card = shop.Rect(cell);
                EXPECT_TRUE(Inside(window, card)) << cell << " " << Str(card);
                for (const char* tabName : kTabs) {
                    EXPECT_FALSE(Overlap(shop.Rect(tabName), card)) << tabName << " over " << cell;
                }
                EXPECT_EQ(shop.DrawnOver(card, cell, cell), std::vector<std::string>{}) << cell;
                for (const char* part : {"Thumb", "Name", "Price", "Label", "Icon"}) {
                    const cw::Node* node = shop.PartOf(cell, part);
                    ASSERT_NE(node, nullptr) << cell << " has no " << part;
                    const cw::UiRect rect = node->GetComponent<cw::RectTransform>()->WorldRect();
                    EXPECT_TRUE(Inside(card, rect)) << cell << "'s " << part << " " << Str(rect);
                }
            }
            for (const char* tabName : kTabs) {
                EXPECT_TRUE(Inside(window, shop.Rect(tabName))) << tabName;
            }
            // Only the chosen page's cells are there to press, and no two of the shop's
            // buttons overlap.
            for (std::size_t other = 0; other < kCategories.size(); ++other) {
                EXPECT_EQ(shop.game.Shown(CellName(other, 0)), other == tab) << CellName(other, 0);
            }
            const std::vector<const cw::Node*> buttons = shop.ButtonsIn("ShopPanel");
            EXPECT_EQ(buttons.size(), kTabs.size() + kCellsPerPage + 1);
            for (std::size_t a = 0; a < buttons.size(); ++a) {
                for (std::size_t b = a + 1; b < buttons.size(); ++b) {
                    EXPECT_FALSE(
                        Overlap(buttons[a]->GetComponent<cw::RectTransform>()->WorldRect(),
                                buttons[b]->GetComponent<cw::RectTransform>()->WorldRect()))
                        << buttons[a]->Parent()->Name() << "/" << buttons[a]->Name() << " and "
                        << buttons[b]->Parent()->Name() << "/" << buttons[b]->Name();
                }
            }

            // The money shows what the player has, and nothing is drawn over it.
            ASSERT_TRUE(shop.game.Shown("ShopMoneyAmount"));
            EXPECT_EQ(shop.game.Text("ShopMoneyAmount"), "1234");
            const cw::UiRect money = shop.Rect("ShopMoneyAmount");
            EXPECT_TRUE(Inside(canvas, money)) << Str(money);
            EXPECT_EQ(shop.DrawnOver(money, "ShopMoneyAmount"), std::vector<std::string>{});

            // The view area: on the screen, a good part of it, and nothing drawn over it
            // (the shop's own full-screen press catcher draws nothing).
            const cw::UiRect view = shop.Rect("ShopView");
            EXPECT_TRUE(Inside(canvas, view)) << Str(view);
            EXPECT_GE(view.Size().y, canvas.Size().y * 0.25f) << Str(view);
            EXPECT_EQ(shop.DrawnOver(view, "ShopPanel"), std::vector<std::string>{});

            // Every display cube lies inside the view area as the camera sees it, and the
            // display fills the area across or up.
            ASSERT_TRUE(shop.game.Shown("shopPlatform"));
            const cw::Vec2 low = view.min / canvas.Size();
            const cw::Vec2 high = view.max / canvas.Size();
            cw::Vec2 seenMin{1e9f};
            cw::Vec2 seenMax{-1e9f};
            for (int rank = 0; rank < kDisplayCubes; ++rank) {
                const cw::Node& cube = *shop.game.Find("ShopCube" + std::to_string(rank));
                for (const cw::Vec3& corner :
                     Corners(cube.LocalToWorld(), cw::Vec3{0.0f}, cw::Vec3{1.0f})) {
                    const cw::Vec2 at = OnScreen(shop.View(), shop.Aspect(), corner);
                    EXPECT_TRUE(at.x >= low.x && at.y >= low.y && at.x <= high.x && at.y <= high.y)
                        << "cube " << rank << " at (" << at.x << ", " << at.y << ")";
                    seenMin = glm::min(seenMin, at);
                    seenMax = glm::max(seenMax, at);
                }
            }
            const cw::Vec2 share = (seenMax - seenMin) / (high - low);
            EXPECT_GT(std::max(share.x, share.y), 0.6f) << share.x << " x " << share.y;
        }
    }
}

TEST(ShopScreen, TheDisplayIsFramedForAnyCamera) {
    // The fit against the renderer's projection, for cameras the game does not use yet:
    // turned sideways, looking steeply down, a narrow lens, a wide landscape screen.
    struct Case {
        const char* name;
        cw::Vec3 position;
        cw::Vec3 euler;
        float fieldOfView;
        float aspect;
        cw::UiRect area;
    };
    const ShopDisplay::Bounds box{{0.0f, 1.4f, 0.9f}, {12.5f, 3.8f, 3.7f}};
    const cw::UiRect upperMiddle{{0.0f, 0.48f}, {1.0f, 0.81f}};
    const Case cases[] = {
        {"the run camera", {0, 16, -15}, {25.9f, 0, 0}, 60, 0.5625f, upperMiddle},
        {"turned sideways", {40, 5, 3}, {10, -90, 0}, 60, 0.5625f, upperMiddle},
        {"looking steeply down", {0, 30, 0}, {70, 30, 0}, 50, 0.5625f, upperMiddle},
        {"a narrow lens", {3, 8, -20}, {15, 10, 0}, 20, 0.5625f, upperMiddle},
        {"a landscape window", {0, 16, -15}, {25.9f, 0, 0}, 60, 1.778f, upperMiddle},
        {"a small corner", {0, 16, -15}, {25.9f, 0, 0}, 60, 0.5625f, {{0.6f, 0.1f}, {0.9f, 0.3f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cw::CameraView view;
        view.position = c.position;
        view.rotation = cw::EulerDegrees(c.euler);
        view.fieldOfView = c.fieldOfView;
        const auto pose = ShopDisplay::FrameInView(view, c.aspect, c.area, box);
        ASSERT_TRUE(pose.has_value());
        // Upright.
        const cw::Vec3 up = pose->rotation * cw::kUp;
        EXPECT_NEAR(up.y, 1.0f, 1e-4f);
        const cw::Mat4 model =
            glm::translate(cw::Mat4{1.0f}, pose->position) * glm::mat4_cast(pose->rotation);
        cw::Vec2 seenMin{1e9f};
        cw::Vec2 seenMax{-1e9f};
        for (const cw::Vec3& corner : Corners(model, box.center, box.size)) {
            const cw::Vec2 at = OnScreen(view, c.aspect, corner);
            EXPECT_TRUE(at.x >= c.area.min.x && at.y >= c.area.min.y && at.x <= c.area.max.x &&
                        at.y <= c.area.max.y)
                << "(" << at.x << ", " << at.y << ")";
            seenMin = glm::min(seenMin, at);
            seenMax = glm::max(seenMax, at);
        }
        const cw::Vec2 share = (seenMax - seenMin) / c.area.Size();
        const float filled = std::max(share.x, share.y);
        EXPECT_GT(filled, ShopDisplay::kFill - 0.08f);
        EXPECT_LT(filled, ShopDisplay::kFill + 0.01f);
    }
}

TEST(ShopScreen, ATapAnywhereOnACardIsTheCardsClickAndTheDisplayWearsTheChosenSeries) {
    struct Case {
        const char* name;
        GameUi::Seed stored;
        // Where on Nature's card (DefaultCell1) the tap lands: a fraction of the card from
        // its bottom-left corner, or a point beside it (a press within a finger's width of a
        // button counts for the nearest one).
        cw::Vec2 at;
        bool chosen;
        const char* moneyAfter;
    };
    const Case cases[] = {
        {"an owned card, on its thumbnail", {{"def_inventory1", 3}}, {0.5f, 0.75f}, true, "0"},
        {"an owned card, on its name", {{"def_inventory1", 3}}, {0.5f, 0.33f}, true, "0"},
        {"an owned card, near its corner", {{"def_inventory1", 3}}, {0.04f, 0.96f}, true, "0"},
        {"a priced card, on its thumbnail", {{"money_amount", 800}}, {0.5f, 0.75f}, true, "300"},
        {"a priced card without the money", {{"money_amount", 499}}, {0.5f, 0.75f}, false, "499"},
        // Within a finger's width of the card, nearer to it than to its neighbour.
        {"the gap beside an owned card", {{"def_inventory1", 3}}, {-0.03f, 0.5f}, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopScreen shop(c.stored);
        shop.Open();
        ASSERT_TRUE(shop.game.Shown("DefaultCell1"));
        const std::shared_ptr<const qv::tarn::globalDefines::MaterialList> before =
            shop.Materials().GetMaterials();
        ASSERT_EQ(before->size(), static_cast<std::size_t>(kDisplayCubes));
        EXPECT_EQ((*before)[0]->Name().rfind("Default", 0), 0u) << (*before)[0]->Name();

        const cw::UiRect card = shop.Rect("DefaultCell1");
        shop.Tap(card.min + c.at * card.Size());
        shop.game.Step();

        EXPECT_EQ(shop.StateOf("DefaultCell1") == ShopItemType::Selected, c.chosen);
        EXPECT_EQ(shop.StateOf("DefaultCell0") == ShopItemType::Selected, !c.chosen);
        EXPECT_EQ(shop.game.App().GetStore().GetInt("selected_mat_index", 0), c.chosen ? 11 : 0);
        EXPECT_EQ(shop.game.Text("ShopMoneyAmount"), c.moneyAfter);
        // The display wears the series loaded last, rank by rank: Nature once chosen.
        const auto& loaded = *shop.Materials().GetMaterials();
        EXPECT_EQ(loaded[0]->Name().rfind(c.chosen ? "Nature" : "Default", 0), 0u)
            << loaded[0]->Name();
        for (int rank = 0; rank < kDisplayCubes; ++rank) {
            EXPECT_EQ(shop.DisplayCube(rank).GetMaterial(), loaded[static_cast<std::size_t>(rank)])
                << "cube " << rank;
        }
    }
}

} // namespace
