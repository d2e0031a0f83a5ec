#pragma once

// A world to build nodes in, its tween manager, and a clock the test advances by hand.
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

namespace cwtest {

struct TweenFixture : testing::Test {
    TweenFixture() { cw::SetConsoleLog(false); }

    cw::Random random{1234};
    cw::World world{random};
    cw::TweenManager& tweens = world.Tweens();
    cw::Time time;

    // One frame of `seconds` (real time; scaled by the clock's time scale).
    void Step(double seconds) {
        time.BeginFrame(cw::SecondsToTicks(seconds));
        tweens.Update(time);
    }
    void Steps(int frames, double seconds) {
        for (int i = 0; i < frames; ++i) {
            Step(seconds);
        }
    }
};

// Two rotations are the same orientation (q and -q included).
inline bool SameOrientation(const cw::Quat& a, const cw::Quat& b, float tolerance = 1e-5f) {
    return std::abs(glm::dot(a, b)) > 1.0f - tolerance;
}

} // namespace cwtest
