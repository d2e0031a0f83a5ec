// The size a 3D label is drawn at, with the game's glyphs: a fit width that a long text is
// shrunk to, and a label kept on screen that shrinks as a camera comes close.
#include "LoadedAtlas.h"

#include "platform/camera/CameraView.h"
#include "platform/render/LabelFit.h"
#include "platform/render/TextLabel.h"
#include "platform/render/ViewProjection.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using cw::LabelFit;
using cw::Vec3;

constexpr float kAspect = 9.0f / 16.0f;

using LabelFitTest = cw::test::LabelMeasureTest;

// A label at position, turned to face a camera at the origin looking along +z.
cw::Mat4 LabelAt(Vec3 position) {
    return glm::rotate(glm::translate(cw::Mat4{1.0f}, position), glm::radians(180.0f),
                       Vec3{0.0f, 1.0f, 0.0f});
}

// The x of both ends of a text halfWidth wide each side, in normalised screen units.
std::pair<float, float> Ends(float halfWidth, const cw::Mat4& model, const cw::Mat4& vp) {
    const auto x = [&](float side) {
        const cw::Vec4 clip = vp * (model * cw::Vec4{side, 0.0f, 0.0f, 1.0f});
        return clip.x / clip.w;
    };
    return {std::min(x(-halfWidth), x(halfWidth)), std::max(x(-halfWidth), x(halfWidth))};
}

TEST_F(LabelFitTest, ATextWiderThanItsFitWidthShrinksToItAndShorterOnesKeepTheirSize) {
    const cw::Mat4 none{1.0f};
    for (const char* text : {"2", "64", "128", "1024", "2048"}) {
        cw::TextLabel label(text, 0.6f);
        label.SetFitWidth(1.44f);
        const float size = LabelFit::DrawnSize(label, capRatio_, measure_, none, none);
        const float natural = WidthAt(label, 0.6f);
        if (natural <= 1.44f) {
            EXPECT_FLOAT_EQ(size, 0.6f) << text;
        } else {
            EXPECT_LT(size, 0.6f) << text;
            EXPECT_NEAR(WidthAt(label, size), 1.44f, 0.01f) << text;
        }
        label.SetFitWidth(0.0f);
        EXPECT_FLOAT_EQ(LabelFit::DrawnSize(label, capRatio_, measure_, none, none), 0.6f);
    }
    // Four digits are wider than 1.44 at this size: the case the fit width is for.
    EXPECT_GT(WidthAt(cw::TextLabel("2048", 0.6f), 0.6f), 1.44f);
}

TEST_F(LabelFitTest, ALabelKeptOnScreenShrinksAsTheCameraComesCloseAndStaysWhole) {
    const cw::Mat4 vp = cw::ViewProjection(cw::CameraView{}, kAspect, 0.3f, 400.0f);
    const float limit = 1.0f - 2.0f * LabelFit::kScreenMargin;
    struct Case {
        const char* name;
        Vec3 position;
        bool shrinks;
    };
    const std::vector<Case> cases = {
        {"far away and small", {0.0f, 2.0f, 80.0f}, false},
        {"close, in the middle", {0.0f, 2.0f, 9.0f}, true},
        {"close, off to one side", {1.2f, 2.0f, 9.0f}, true},
        {"behind the camera", {0.0f, 2.0f, -9.0f}, false},
    };
    float centredSize = 0.0f;
    for (const Case& c : cases) {
        cw::TextLabel label("SORT: EQUAL CUBES MERGE", 0.46f);
        label.SetKeepOnScreen(true);
        const cw::Mat4 model = LabelAt(c.position);
        const float size = LabelFit::DrawnSize(label, capRatio_, measure_, model, vp);
        if (!c.shrinks) {
            EXPECT_FLOAT_EQ(size, 0.46f) << c.name;
            continue;
        }
        // Drawn at its own size it would run past both sides (or one).
        const auto [fullLeft, fullRight] = Ends(0.5f * WidthAt(label, 0.46f), model, vp);
        EXPECT_TRUE(fullLeft < -1.0f || fullRight > 1.0f) << c.name;
        const auto [left, right] = Ends(0.5f * WidthAt(label, size), model, vp);
        EXPECT_GE(left, -limit - 1e-3f) << c.name;
        EXPECT_LE(right, limit + 1e-3f) << c.name;
        // The largest that fits: one limit is (nearly) reached.
        EXPECT_NEAR(std::max(-left, right), limit, 0.01f) << c.name;
        if (c.position.x == 0.0f) {
            centredSize = size;
        } else {
            EXPECT_LT(size, centredSize) << c.name;
        }
    }
}

} // namespace
