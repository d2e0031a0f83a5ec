#pragma once

// The hammer obstacle: when the stack reaches its trigger zone it waits a short random
// time, swings its arm down, and 2 s into the swing its head becomes a front face that
// takes the front cube like a spike's front.
#include "defines/Tags.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>

namespace cw {
class Node;
} // namespace cw

class HammerHit final : public cw::Component {
public:
    // Length of the swing and its shortest and longest wait before it, in seconds.
    static constexpr float kSwingSeconds = 2.5f;
    static constexpr float kMinWait = 0.1f;
    static constexpr float kMaxWait = 0.3f;
    // How long after the swing starts the head becomes a front face, in seconds.
    static constexpr float kArmingSeconds = 2.0f;

    // The arm, whose local rotation the swing drives (set on the template).
    cw::WeakRef<cw::Node> stick;
    // The head at the end of the arm; tagged "obstacle_front" during the swing.
    cw::WeakRef<cw::Node> head;

    // Starts the swing after a random wait of 0.1 to 0.3 s (the game's generator).
    void HitTheHammer();
    // Timed routine: waits `time` seconds, then swings the arm and arms the head.
    cw::Routine Hit(float time);
    // A node tagged "picked": counts it and logs "hit_x" with the count.
    void OnContactBegin(cw::Node& other) override;

private:
    // Contacts with "picked" nodes so far.
    std::int32_t i_ = 0;
    // The react-back layer number; no rule of the hammer uses it.
    [[maybe_unused]] std::int32_t ReactBackLayer_ = cubeway::layers::kReactBack;
};
