#pragma once

// The settle shake of one display cube: a delayed scale shake that a cube asked again and
// again at short intervals plays only once, until the requests pause.
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

#include <cstdint>

class Shake final : public cw::Component {
public:
    // Strength, vibrato and randomness of the scale shake.
    static constexpr float kStrength = 1.0f;
    static constexpr int kVibrato = 10;
    static constexpr float kRandomness = 90.0f;
    // Seconds of delay per unit of index before the shake starts.
    static constexpr float kDelayPerIndex = 0.1f;
    // Extra quiet time after a shake of `time` seconds before the cube shakes again.
    static constexpr float kQuietMargin = 0.1f;

    // Starts a scale shake of `time` seconds after index * 0.1 s, unless the last request
    // came less than (or exactly) time + 0.1 s ago; every request restarts that window.
    void ShakeCube(float time, std::int32_t index);

    // Game time of the last request, in seconds.
    float LastTime() const { return lastTime_; }

    // Stops a shake that is still waiting.
    void OnDestroy() override;

private:
    // Waits index * 0.1 s, then shakes the node's scale for `time` seconds.
    cw::Routine ShakeByDelay(std::int32_t index, float time);

    float lastTime_ = 0.0f;
};
