// The game's 3D labels as the player sees them, with the game's glyphs: every cube's value,
// up to 2048, stays on the cube's face, and level 1's tutorial texts stay whole on screen
// while the runner comes up to them.
#include "level/TutorialGate.h"
#include "platform/camera/CameraBrain.h"
#include "platform/render/LabelFit.h"
#include "platform/render/TextLabel.h"
#include "platform/render/ViewProjection.h"
#include "platform/render/gl/SceneLook.h"
#include "platform/render/ui/LoadedAtlas.h"
#include "scenes/templates/CubeTemplate.h"
#include "stack/StackObject.h"
#include "ui/GameUiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cw::LabelFit;
using cwtest::GameUi;

// The phones the game is laid out for (540 x 960, 720 x 1280 and 1080 x 1920) share one
// shape, so one projection serves all three.
constexpr float kAspect = 9.0f / 16.0f;

class LabelsInView : public cw::test::LabelMeasureTest {
protected:
    template <typename T> std::vector<T*> All(GameUi& game) {
        std::vector<T*> found;
        game.World().ActiveScene()->ForEachNode([&](cw::Node& node) {
            for (T* component : node.GetComponents<T>()) {
                found.push_back(component);
            }
        });
        return found;
    }
};

TEST_F(LabelsInView, EveryCubeValueStaysOnTheCubesFace) {
    GameUi game;
    const cw::Mat4 none{1.0f};
    int labels = 0;
    for (qv::tarn::globalDefines::StackObject* cube :
         All<qv::tarn::globalDefines::StackObject>(game)) {
        for (const auto& ref : cube->cubeText) {
            cw::TextLabel* label = ref.Get();
            ASSERT_NE(label, nullptr);
            ++labels;
            for (int rank = 0; rank <= 10; ++rank) {
                cw::TextLabel probe(std::to_string(1 << (rank + 1)), label->Size());
                probe.SetFitWidth(label->FitWidth());
                const float size = LabelFit::DrawnSize(probe, capRatio_, measure_, none, none);
                EXPECT_LT(WidthAt(probe, size), cubeway::scenes::templates::CubeTemplate::kSide)
                    << label->GetNode().Name() << " showing " << probe.Text();
            }
        }
    }
    // The pool's cubes, the visible stack's display cubes and the shop's cubes, four faces
    // each.
    EXPECT_GT(labels, 100);
}

TEST_F(LabelsInView, LevelOnesTutorialTextsStayWholeOnScreenAsTheRunnerComes) {
    // Shown once per run of the program: an earlier test's level may have hidden them.
    TutorialGate::hasShown = false;
    GameUi game;
    std::vector<cw::TextLabel*> hints;
    for (cw::TextLabel* label : All<cw::TextLabel>(game)) {
        if (label->KeepOnScreen()) {
            hints.push_back(label);
        }
    }
    // Two texts on each of the first gates (hidden until the tutorial shows them).
    ASSERT_GE(hints.size(), 2u);
    std::vector<cw::CameraBrain*> brains = All<cw::CameraBrain>(game);
    ASSERT_EQ(brains.size(), 1u);
    const cw::gl::SceneLook look;

    game.Click("BigTapToPlayButton");
    int checked = 0;
    int wouldBeCut = 0;
    for (int frame = 0; frame < 30 * 40; ++frame) {
        game.Step();
        const cw::Mat4 vp =
            cw::ViewProjection(brains[0]->View(), kAspect, look.nearPlane, look.farPlane);
        for (const cw::TextLabel* hint : hints) {
            if (!hint->GetNode().ActiveInHierarchy()) {
                continue;
            }
            const cw::Mat4 model = hint->GetNode().LocalToWorld();
            const cw::Vec4 centre = vp * (model * cw::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
            // Behind the camera, out of the picture above or below, or already leaving it at
            // its sides.
            if (centre.w <= 0.0f || std::abs(centre.y / centre.w) > 1.0f ||
                std::abs(centre.x / centre.w) > 0.5f) {
                continue;
            }
            const auto ends = [&](float size) {
                const float half = 0.5f * WidthAt(*hint, size);
                const cw::Vec4 a = vp * (model * cw::Vec4{-half, 0.0f, 0.0f, 1.0f});
                const cw::Vec4 b = vp * (model * cw::Vec4{half, 0.0f, 0.0f, 1.0f});
                return std::max(std::abs(a.x / a.w), std::abs(b.x / b.w));
            };
            ++checked;
            if (ends(hint->Size()) > 1.0f) {
                ++wouldBeCut;
            }
            const float size = LabelFit::DrawnSize(*hint, capRatio_, measure_, model, vp);
            ASSERT_LE(ends(size), 1.0f) << hint->Text() << " at frame " << frame;
        }
    }
    EXPECT_GT(checked, 100);
    // The run comes close enough that the texts at their own size would be cut.
    EXPECT_GT(wouldBeCut, 10);
}

} // namespace
