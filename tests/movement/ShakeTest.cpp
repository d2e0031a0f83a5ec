// The settle shake of one cube: its delay, its course and its quiet window.
#include "movement/Shake.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;

struct ShakeTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& cube = world.CreateNode("cube");
    Shake& shake = cube.AddComponent<Shake>();

    ShakeTest() {
        // lastTime starts at 0: the first request must come later than a quiet window.
        Run(1.0);
    }
    void Run(double seconds) {
        const cw::Ticks end = world.GetTime().NowTicks() + cw::SecondsToTicks(seconds);
        while (world.GetTime().NowTicks() < end) {
            world.Frame(kStep);
        }
    }
    // Largest distance of the scale from 1 on any axis over the next seconds.
    float Deviation(double seconds) {
        float largest = 0.0f;
        const cw::Ticks end = world.GetTime().NowTicks() + cw::SecondsToTicks(seconds);
        while (world.GetTime().NowTicks() < end) {
            world.Frame(kStep);
            const cw::Vec3 d = glm::abs(cube.LocalScale() - cw::Vec3{1.0f});
            largest = std::max({largest, d.x, d.y, d.z});
        }
        return largest;
    }
};

TEST_F(ShakeTest, AShakeWaitsATenthOfASecondPerIndexThenShakesTheScaleForItsTime) {
    shake.ShakeCube(0.6f, 3);
    EXPECT_FLOAT_EQ(Deviation(0.29), 0.0f);
    EXPECT_GT(Deviation(0.6), 0.1f); // from 0.3 s to 0.89 s
    EXPECT_EQ(cube.LocalScale(), cw::Vec3{1.0f});
    EXPECT_FLOAT_EQ(Deviation(0.5), 0.0f);
}

struct WindowCase {
    // Seconds between successive requests after the first.
    std::vector<double> gaps;
    // Requests that started a shake, in order.
    std::vector<bool> shook;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << "gaps";
    for (double gap : c.gaps) {
        *os << ' ' << gap;
    }
}

class ShakeWindowTest : public ShakeTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(ShakeWindowTest, RequestsWithinTheQuietWindowStartNoShakeAndRestartTheWindow) {
    std::vector<bool> shook;
    const auto ask = [&] {
        const std::size_t before = world.Routines().CountOf(shake);
        shake.ShakeCube(0.6f, 1);
        shook.push_back(world.Routines().CountOf(shake) > before);
    };
    ask();
    for (double gap : GetParam().gaps) {
        Run(gap);
        ask();
    }
    EXPECT_EQ(shook, GetParam().shook);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ShakeWindowTest,
    testing::Values(WindowCase{{}, {true}}, WindowCase{{0.5}, {true, false}},
                    WindowCase{{0.8}, {true, true}},
                    // The window of a 0.6 s shake is 0.7 s, its end included.
                    WindowCase{{0.7}, {true, false}}, WindowCase{{0.71}, {true, true}},
                    // Steady requests every 0.5 s keep the cube quiet until they pause.
                    WindowCase{{0.5, 0.5, 0.5, 0.8}, {true, false, false, false, true}}));

} // namespace
