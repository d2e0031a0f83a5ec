// Where the screens sit over what the camera shows, and what the progress bar reads: the
// level label leaves the first gate and its steering hint free, the progress bar lies
// over neither the calculator on the horizon nor the hint, and the bar is full at the
// level end.
#include "core/GameManager.h"
#include "level/TutorialGate.h"
#include "platform/camera/CameraBrain.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/ViewProjection.h"
#include "platform/render/gl/SceneLook.h"
#include "ui/GameUiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using cw::UiRect;
using cw::Vec2;
using cwtest::GameUi;

// The phones the game is laid out for share one shape (9:16), so one projection serves
// 540 x 960, 720 x 1280 and 1080 x 1920.
constexpr float kAspect = 9.0f / 16.0f;

class HudPlacement : public testing::Test {
protected:
    void SetUp() override { TutorialGate::hasShown = false; }

    cw::Mat4 ViewProjection(GameUi& game) {
        cw::CameraBrain* brain = nullptr;
        game.World().ActiveScene()->ForEachNode([&](cw::Node& node) {
            if (auto* found = node.GetComponent<cw::CameraBrain>()) {
                brain = found;
            }
        });
        EXPECT_NE(brain, nullptr);
        const cw::gl::SceneLook look;
        return cw::ViewProjection(brain ? brain->View() : cw::CameraView{}, kAspect, look.nearPlane,
                                  look.farPlane);
    }

    // A point of the world on the canvas (origin bottom-left, y up), or nothing behind the
    // camera.
    static std::optional<Vec2> OnCanvas(const cw::Vec3& world, const cw::Mat4& vp) {
        const cw::Vec4 clip = vp * cw::Vec4{world, 1.0f};
        if (clip.w <= 0.0f) {
            return std::nullopt;
        }
        const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
        return (ndc + Vec2{1.0f}) * 0.5f * cw::Canvas::kReferenceSize;
    }

    // The canvas rectangle around every drawn box under root (the meshes are unit boxes
    // scaled by their node).
    static UiRect MeshesOnCanvas(const cw::Node& root, const cw::Mat4& vp) {
        UiRect rect{Vec2{std::numeric_limits<float>::max()},
                    Vec2{std::numeric_limits<float>::lowest()}};
        const auto visit = [&](const auto& self, const cw::Node& node) -> void {
            if (!node.ActiveInHierarchy()) {
                return;
            }
            if (node.GetComponent<cw::MeshRenderer>() != nullptr) {
                const cw::Mat4 model = node.LocalToWorld();
                for (int corner = 0; corner < 8; ++corner) {
                    const cw::Vec3 local{(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                         (corner & 4) ? 0.5f : -0.5f};
                    if (auto at = OnCanvas(cw::Vec3{model * cw::Vec4{local, 1.0f}}, vp)) {
                        rect.min = glm::min(rect.min, *at);
                        rect.max = glm::max(rect.max, *at);
                    }
                }
            }
            for (std::size_t i = 0; i < node.ChildCount(); ++i) {
                self(self, *node.Child(i));
            }
        };
        visit(visit, root);
        return rect;
    }

    static UiRect ElementRect(GameUi& game, const std::string& name) {
        const cw::Node* node = game.Find(name);
        EXPECT_NE(node, nullptr) << name;
        return node ? node->GetComponent<cw::RectTransform>()->WorldRect() : UiRect{};
    }

    static bool Overlap(const UiRect& a, const UiRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }

    // The gate nearest the start that carries the tutorial texts.
    static const cw::Node* FirstGate(GameUi& game) {
        const cw::Node* first = nullptr;
        game.World().ActiveScene()->ForEachNode([&](cw::Node& node) {
            if (node.GetComponent<TutorialGate>() != nullptr &&
                (first == nullptr || node.Position().z < first->Position().z)) {
                first = &node;
            }
        });
        return first;
    }

    static const cw::Node* Calculator(GameUi& game) { return game.Find("calculator"); }
};

TEST_F(HudPlacement, TheLevelLabelLeavesTheFirstGateFree) {
    GameUi game;
    // The placed gates' first frame, which shows the tutorial.
    game.StepSeconds(0.5);
    const cw::Node* gate = FirstGate(game);
    ASSERT_NE(gate, nullptr);
    const UiRect gateRect = MeshesOnCanvas(*gate, ViewProjection(game));
    // The gate is in the picture, in its upper half.
    ASSERT_GT(gateRect.max.y, gateRect.min.y);
    EXPECT_GT(gateRect.min.y, 960.0f);
    const UiRect level = ElementRect(game, "LevelText");
    EXPECT_FALSE(Overlap(level, gateRect))
        << "gate from y " << gateRect.min.y << " to " << gateRect.max.y;
    // The steering hint above the gate is in the picture and clear of the label.
    const cw::Node* hint = gate->FindChild("tutorial_0");
    ASSERT_TRUE(hint != nullptr && hint->ActiveInHierarchy());
    const auto at = OnCanvas(hint->Position(), ViewProjection(game));
    ASSERT_TRUE(at.has_value());
    EXPECT_LT(at->y, cw::Canvas::kReferenceSize.y);
    EXPECT_GT(at->y, level.max.y + 100.0f);
}

TEST_F(HudPlacement, TheProgressBarLiesOverNeitherTheCalculatorNorTheHint) {
    GameUi game;
    const cw::Node* gate = FirstGate(game);
    const cw::Node* calculator = Calculator(game);
    ASSERT_TRUE(gate != nullptr && calculator != nullptr);
    game.Click("BigTapToPlayButton");
    ASSERT_TRUE(game.Shown("InGameUI"));
    // The track with the knob at either end.
    UiRect bar = ElementRect(game, "ProgressTrack");
    const Vec2 knob = ElementRect(game, "IndicatorKnob").Size() * 0.5f;
    const float middle = bar.Center().y;
    bar.min = glm::min(bar.min, Vec2{bar.min.x, middle} - knob);
    bar.max = glm::max(bar.max, Vec2{bar.max.x, middle} + knob);
    const cw::Node* hint = gate->FindChild("tutorial_0");
    ASSERT_NE(hint, nullptr);
    const float hintSize = hint->GetComponent<cw::TextLabel>()->Size();
    int onHorizon = 0;
    int hintShown = 0;
    for (int frame = 0; frame < 30 * 60 && game.Shown("InGameUI"); ++frame) {
        game.Step();
        const cw::Mat4 vp = ViewProjection(game);
        // The calculator while it stands on the horizon, before it fills the picture.
        const UiRect calculatorRect = MeshesOnCanvas(*calculator, vp);
        if (calculatorRect.Size().y < cw::Canvas::kReferenceSize.y / 8.0f) {
            ++onHorizon;
            ASSERT_FALSE(Overlap(bar, calculatorRect))
                << "calculator from y " << calculatorRect.min.y << " at frame " << frame;
        }
        // The hint while it is in the picture: the top of its line (a whole cap height
        // above its middle, at the largest size it is drawn) stays below the bar, at any
        // place across.
        const auto at = OnCanvas(hint->Position(), vp);
        const auto top = OnCanvas(hint->TransformPoint(cw::Vec3{0.0f, hintSize, 0.0f}), vp);
        if (hint->ActiveInHierarchy() && at && at->y >= 0.0f &&
            at->y < cw::Canvas::kReferenceSize.y) {
            ++hintShown;
            ASSERT_TRUE(top.has_value());
            EXPECT_LT(top->y, bar.min.y) << "the hint under the bar at frame " << frame;
        }
    }
    EXPECT_GT(onHorizon, 30 * 20);
    EXPECT_GT(hintShown, 30);
}

TEST_F(HudPlacement, TheProgressBarIsFullAtTheLevelEnd) {
    GameUi game;
    game.Click("BigTapToPlayButton");
    const cw::Image* fill = game.Find("ProgressFill")->GetComponent<cw::Image>();
    const cw::RectTransform* knob = game.Find("IndicatorKnob")->GetComponent<cw::RectTransform>();
    const float track = ElementRect(game, "ProgressTrack").Size().x;
    float lastFill = 0.0f;
    float lastKnob = 0.0f;
    // Until the HUD goes at the end of the climb, reading the displays every frame.
    ASSERT_TRUE(game.StepUntil(
        [&] {
            if (!game.Shown("InGameUI")) {
                return true;
            }
            lastFill = fill->FillAmount();
            lastKnob = knob->anchoredPosition.x;
            return false;
        },
        240.0));
    EXPECT_GE(lastFill, 0.999f);
    EXPECT_GE(lastKnob, 0.999f * track);
}

} // namespace
