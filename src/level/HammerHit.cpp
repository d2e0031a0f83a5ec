#include "level/HammerHit.h"

#include "defines/Tags.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"

#include <functional>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("level");
}

// The arm's local rotation at the end of the swing, in degrees.
constexpr cw::Vec3 kSwungDown{0.0f, 0.0f, 85.0f};

} // namespace

void HammerHit::HitTheHammer() {
    StartRoutine(Hit(GetWorld().Rand().Range(kMinWait, kMaxWait)));
}

cw::Routine HammerHit::Hit(float time) {
    co_await cw::WaitSeconds{time};
    cw::TweenManager& tweens = GetWorld().Tweens();
    if (cw::Node* arm = stick.Get()) {
        tweens.LocalRotate(*arm, kSwungDown, kSwingSeconds, cw::RotateMode::Fast)
            .SetEase(cw::Ease::InOutBack);
    }
    // Built before the call, not as a temporary inside it (see Routine.h).
    const std::function<void()> arm = [target = head] {
        if (cw::Node* node = target.Get()) {
            node->SetTag(cubeway::tags::kObstacleFront);
        }
    };
    tweens.DelayedCall(kArmingSeconds, arm, true);
}

void HammerHit::OnContactBegin(cw::Node& other) {
    if (!other.CompareTag(cubeway::tags::kPicked)) {
        return;
    }
    i_ += 1;
    Log().Info("hit_x{}", i_);
}
