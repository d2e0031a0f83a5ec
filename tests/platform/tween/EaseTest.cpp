// Each ease follows its named curve, and every ease starts and ends exactly.
#include "TweenFixture.h"

#include "platform/tween/Ease.h"

#include <cmath>

using cw::Ease;
using cwtest::TweenFixture;

namespace {

using EaseTest = TweenFixture;

// Checks eases twice over, by calling the curve function directly and by running a one-second
// tween through the manager. One test compares mid-curve values from a table, and the other walks
// the ease numbers from zero to the count and demands exact end values.
struct EaseCase {
    Ease ease;
    float t;
    float expected; // the curve's textbook value at t
};

TEST_F(EaseTest, TweenFollowsTheNamedCurve) {
    const float pi = glm::pi<float>();
    const float back = 1.70158f;
    // At t = 0.5 the bounce is in its second arc, centred on 1.5 / 2.75 = 0.545, so x is -0.045
    // and the expected value 0.765625.
    const float bounceX = 0.5f - 1.5f / 2.75f;
    const EaseCase cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::Unset, 0.5f, 0.75f}, // the default is OutQuad
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, 0.25f * ((back + 1) * 0.5f - back)},
        {Ease::OutElastic, 0.5f, 1.0f + std::pow(2.0f, -5.0f) * std::sin(5 * pi / 6)},
        {Ease::OutBounce, 0.5f, 7.5625f * bounceX * bounceX + 0.75f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(cw::EaseName(c.ease));
        EXPECT_NEAR(cw::EaseValue(c.ease, c.t), c.expected, 1e-5f);

        float value = 0.0f;
        // Running from 0 to 1 over one second makes the tweened value equal the ease value at c.t
        // seconds.
        tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetEase(c.ease);
        Step(c.t);
        EXPECT_NEAR(value, c.expected, 1e-5f);
        Step(1.0 - c.t);
        EXPECT_EQ(value, 1.0f);
    }
}

TEST_F(EaseTest, EveryEaseStartsAndEndsExactlyOnItsValues) {
    for (int i = 0; i < cw::kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(cw::EaseName(ease));
        EXPECT_EQ(cw::EaseValue(ease, 0.0f), 0.0f);
        EXPECT_EQ(cw::EaseValue(ease, 1.0f), 1.0f);

        float value = 2.0f;
        tweens.To([&] { return value; }, [&](float v) { value = v; }, 5, 1).SetEase(ease);
        // A zero-length step starts the tween without progress, so it must write the start value
        // 2, not 0.
        Step(0);
        EXPECT_EQ(value, 2.0f);
        Step(0.999);
        EXPECT_NE(value, 2.0f);
        Step(0.001);
        EXPECT_EQ(value, 5.0f);
    }
}

} // namespace
