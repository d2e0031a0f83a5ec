// Stepping live tweens allocates nothing (counted through the replaced global new).
#include "TweenFixture.h"
#include "support/AllocationCounter.h"

#include "platform/runtime/Material.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using cw::Vec3;
using TweenAllocationTest = cwtest::TweenFixture;

// Starts 1,409 tweens and one delayed call before counting begins, since making nodes, names and
// callbacks may allocate. It then counts through 30 frames that add up to one second. No frame is
// stepped beforehand, so the step in which tweens read their start values is counted, and so are
// the completions at 0.5 seconds.
TEST_F(TweenAllocationTest, SteppingStartingAndCompletingTweensAllocatesNothing) {
    std::vector<cw::Node*> nodes;
    for (int i = 0; i < 700; ++i) {
        nodes.push_back(&world.CreateNode("cube" + std::to_string(i)));
    }
    cw::Node& shared = world.CreateNode("shared");
    auto material = std::make_shared<cw::Material>();
    float value = 0.0f;
    int done = 0;
    for (int i = 0; i < 700; ++i) {
        // Half of them end (and call back) while allocations are counted.
        const float seconds = i % 2 ? 0.5f : 10.0f;
        tweens.Move(*nodes[i], Vec3{static_cast<float>(i)}, seconds).OnComplete([&] { ++done; });
        tweens.Move(shared, Vec3{static_cast<float>(i)}, seconds);
    }
    tweens.MoveY(shared, 3, 10);
    tweens.Rotate(shared, cw::EulerDegrees({0, 90, 0}), 10);
    tweens.Rotate(shared, Vec3{0, 0, -720}, 10);
    tweens.LocalRotate(shared, Vec3{0, 0, 720}, 10, cw::RotateMode::FastBeyond360);
    tweens.ShakePosition(shared, 10, 1.0f);
    tweens.ShakeScale(shared, 10, 0.5f);
    tweens.Color(material, {1, 0, 0, 1}, 10);
    tweens.Fade(material, 0, 10);
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 10);
    tweens.DelayedCall(0.5f, [&] { ++done; });

    cwtest::StartCountingAllocations();
    for (int frame = 0; frame < 30; ++frame) {
        Step(1.0 / 30.0);
    }
    EXPECT_EQ(cwtest::StopCountingAllocations(), 0);
    EXPECT_EQ(done, 351); // the allocation counter saw the completions too
    // The loop starts 1,400 tweens, and the 700 lasting 0.5 seconds are gone by now. The other 700
    // and the nine 10-second tweens after the loop remain. The 351 above is 350 odd values of i
    // plus the delayed call.
    EXPECT_EQ(tweens.LiveTweenCount(), 709u);
}

} // namespace
