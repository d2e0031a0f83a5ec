// Euler rotation paths, and shakes: reproducible, bounded, and back where they started.
#include "TweenFixture.h"

#include <cmath>
#include <functional>
#include <vector>

using cw::Ease;
using cw::RotateMode;
using cw::Vec3;
using cwtest::SameOrientation;
using cwtest::TweenFixture;

namespace {

using RotateShakeTest = TweenFixture;

// Runs rotation and shake tweens on fresh nodes and compares the node's pose after chosen steps
// with worked-out angles or bounds. Rotations are checked part way, since both modes can end in
// the same orientation and differ only in the path. Shakes draw from the fixture's random source,
// so a run must seed it before starting its tween; the tests then look at repeatability, limits
// per axis, the return to the start, snapping and fading.
struct RotateCase {
    const char* name;
    RotateMode mode;
    Vec3 start;  // Euler angles of the node before the tween
    Vec3 target; // Euler target
    double at;   // seconds into a 0.5 s tween
    Vec3 expected;
};

TEST_F(RotateShakeTest, EulerRotationFollowsItsModesPath) {
    const RotateCase cases[] = {
        // The shortest-path mode turns an unrotated cube toward -720 by one turn (-360).
        {"Fast -720, quarter", RotateMode::Fast, {0, 0, 0}, {0, 0, -720}, 0.125, {0, 0, -90}},
        {"Fast -720, half", RotateMode::Fast, {0, 0, 0}, {0, 0, -720}, 0.25, {0, 0, -180}},
        {"Fast -720, end", RotateMode::Fast, {0, 0, 0}, {0, 0, -720}, 0.5, {0, 0, 0}},
        {"Fast 350 goes the short way", RotateMode::Fast, {0, 0, 0}, {0, 0, 350}, 0.25, {0, 0, -5}},
        {"Fast to where it already is",
         RotateMode::Fast,
         {0, 0, 270},
         {0, 0, -90},
         0.25,
         {0, 0, 270}},
        // Beyond 360, the angles are taken literally: -720 is two full turns.
        {"Beyond360 -720, eighth",
         RotateMode::FastBeyond360,
         {0, 0, 0},
         {0, 0, -720},
         0.0625,
         {0, 0, -90}},
        {"Beyond360 -720, quarter",
         RotateMode::FastBeyond360,
         {0, 0, 0},
         {0, 0, -720},
         0.125,
         {0, 0, -180}},
        {"Beyond360 -720, five eighths",
         RotateMode::FastBeyond360,
         {0, 0, 0},
         {0, 0, -720},
         0.3125,
         {0, 0, -450}},
        {"Beyond360 350 goes the long way",
         RotateMode::FastBeyond360,
         {0, 0, 0},
         {0, 0, 350},
         0.25,
         {0, 0, 175}},
    };
    // Tweens of earlier cases may still be running, so each case gets a node of its own.
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.name);
        cw::Node& n = world.CreateNode(c.name);
        n.SetEulerAngles(c.start);
        // Linear keeps the expected angles proportional to time: 0.125 s of 0.5 s is a quarter,
        // and a quarter of -360 is -90. The default OutQuad would already be at 0.4375 of the
        // turn.
        tweens.Rotate(n, c.target, 0.5f, c.mode).SetEase(Ease::Linear);
        Step(c.at);
        EXPECT_TRUE(SameOrientation(n.Rotation(), cw::EulerDegrees(c.expected)))
            << "euler " << n.EulerAngles().x << " " << n.EulerAngles().y << " "
            << n.EulerAngles().z;
    }
}

TEST_F(RotateShakeTest, LocalRotationTurnsInTheParentsFrame) {
    cw::Node& parent = world.CreateNode("parent");
    parent.SetEulerAngles({0, 0, 90});
    cw::Node& child = parent.CreateChild("child");
    // Halfway, the child has turned 45 degrees about its parent's y axis, whatever the parent's
    // own 90 degrees about z. The world rotation is then the parent's times the local one, in that
    // order.
    tweens.LocalRotate(child, Vec3{0, 90, 0}, 1).SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_TRUE(SameOrientation(child.LocalRotation(), cw::EulerDegrees({0, 45, 0})));
    EXPECT_TRUE(
        SameOrientation(child.Rotation(), parent.Rotation() * cw::EulerDegrees({0, 45, 0})));
}

// The start function must set the node's base value before it starts the shake, because offsets
// are measured from there; read returns the same property that was shaken.
struct ShakeCase {
    const char* name;
    std::function<void(cw::TweenManager&, cw::Node&)> start; // strength (2, 1, 0)
    std::function<Vec3(const cw::Node&)> read;
};

TEST_F(RotateShakeTest, ShakeIsReproducibleBoundedAndReturnsToItsStart) {
    const Vec3 base{1, 2, 3};
    const Vec3 strength{2, 1, 0};
    const ShakeCase cases[] = {
        {"position",
         [&](cw::TweenManager& t, cw::Node& n) {
             n.SetPosition(base);
             t.ShakePosition(n, 1, strength).SetEase(Ease::Linear);
         },
         [](const cw::Node& n) { return n.Position(); }},
        {"scale",
         [&](cw::TweenManager& t, cw::Node& n) {
             n.SetLocalScale(base);
             t.ShakeScale(n, 1, strength).SetEase(Ease::Linear);
         },
         [](const cw::Node& n) { return n.LocalScale(); }},
    };
    for (const ShakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding comes before the tween starts, and a new node is used per run, so the seed is
        // the only thing that can make two runs differ.
        auto run = [&](std::uint64_t seed) {
            random.Seed(seed);
            cw::Node& n = world.CreateNode("shaken");
            c.start(tweens, n);
            std::vector<Vec3> values;
            for (int frame = 0; frame < 30; ++frame) {
                Step(1.0 / 30.0);
                values.push_back(c.read(n));
            }
            return values;
        };
        const std::vector<Vec3> first = run(5);
        EXPECT_EQ(first, run(5));
        EXPECT_NE(first, run(6));

        // Thirty steps of 1/30 s use up the one-second shake, so the last value is its final write
        // and must equal the base without tolerance.
        EXPECT_EQ(first.back(), base);
        float largest = 0.0f;
        for (const Vec3& v : first) {
            const Vec3 offset = v - base;
            // The small margin absorbs float rounding from adding the offset to the base and
            // subtracting it again.
            EXPECT_LE(std::abs(offset.x), strength.x + 1e-5f);
            EXPECT_LE(std::abs(offset.y), strength.y + 1e-5f);
            EXPECT_EQ(offset.z, 0.0f); // no strength on z: never moves
            largest = std::max(largest, glm::length(offset));
        }
        // Without a lower limit, a shake that never moved would pass all the bounds above.
        EXPECT_GT(largest, 0.5f);
    }
}

TEST_F(RotateShakeTest, SnappingShakesByWholeUnitsAndFadeOutShrinksTheOffsets) {
    cw::Node& snapped = world.CreateNode("snapped");
    // Starting at 0.5 tells snapped offsets from snapped positions: a position rounded to 1 would
    // give an offset of 0.5, which is not whole.
    snapped.SetPosition({0.5f, 0.5f, 0.5f});
    tweens.ShakePosition(snapped, 1, 3.0f, 10, 90, true).SetEase(Ease::Linear);
    cw::Node& faded = world.CreateNode("faded");
    tweens.ShakePosition(faded, 1, 1.0f, 10, 90, false, true).SetEase(Ease::Linear);
    cw::Node& steady = world.CreateNode("steady");
    tweens.ShakePosition(steady, 1, 1.0f, 10, 90, false, false).SetEase(Ease::Linear);
    float fadedLate = 0.0f;
    float steadyLate = 0.0f;
    for (int frame = 1; frame <= 30; ++frame) {
        Step(1.0 / 30.0);
        const Vec3 offset = snapped.Position() - Vec3{0.5f};
        EXPECT_EQ(offset, glm::round(offset));
        // Frames 24 to 29 cover 0.8 s to just before the end. Frame 30 is left out because a
        // finished shake is back at its start, and the maximum over several frames keeps one small
        // offset from deciding the result.
        if (frame >= 24 && frame < 30) {
            fadedLate = std::max(fadedLate, glm::length(faded.Position()));
            steadyLate = std::max(steadyLate, glm::length(steady.Position()));
        }
    }
    EXPECT_LT(fadedLate, 0.3f); // the last fifth of a fading shake stays within 20 %
    EXPECT_GT(steadyLate, 0.5f);
}

} // namespace
