/*
 * Plays a delayed scale shake on its node, using the time of the last request to ignore calls that
 * come too close together.
 */
#include "movement/Shake.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/tween/TweenManager.h"

void Shake::ShakeCube(float time, std::int32_t index) {
    const auto now = static_cast<float>(GetWorld().GetTime().GameTime());
    // For a time of 0.5, a request 0.4 s after the last is ignored, one 0.7 s after is accepted.
    if (now - lastTime_ > time + kQuietMargin) {
        StartRoutine(ShakeByDelay(index, time));
    }
    lastTime_ = now;
}

cw::Routine Shake::ShakeByDelay(std::int32_t index, float time) {
    co_await cw::WaitSeconds{static_cast<float>(index) * kDelayPerIndex};
    GetWorld().Tweens().ShakeScale(GetNode(), time, kStrength, kVibrato, kRandomness, false, true);
}

void Shake::OnDestroy() {
    StopAllRoutines();
}
