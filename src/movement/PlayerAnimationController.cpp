/*
 * Drives the avatar's animator from events and a periodic check. Each cube joining the stack
 * selects Push through SetPlayerAnimation, and OnFrame selects Run once the run has started, the
 * stack is empty and Push is still on. The animator is looked up in OnCreate; the stack manager
 * comes from there or from SetStackManager, and without one OnFrame changes nothing.
 */
#include "movement/PlayerAnimationController.h"

#include "core/EventManager.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "stack/PlayerCollision.h"
#include "stack/StackManager.h"

namespace {
constexpr std::int64_t kRuleInterval = 10;
} // namespace

// Clearing the whole list first means the caller need not know which state was on. With val false
// every listed parameter ends up off, yet state still records the new name, even when there is no
// animator.
void PlayerAnimationController::SetPlayerAnimation(E_PLAYER_ANIM_STATE newState, bool val) {
    cw::Animator* anim = animator_.Get();
    if (anim) {
        for (const auto& name : AnimationStates) {
            anim->SetBool(name, false);
        }
    }
    const auto index = static_cast<std::size_t>(newState);
    state = index < AnimationStates.size() ? AnimationStates[index] : std::string();
    if (anim) {
        anim->SetBool(state, val);
    }
}

void PlayerAnimationController::PlayPush(qv::tarn::globalDefines::StackObject& /*cube*/) {
    SetPlayerAnimation(E_PLAYER_ANIM_STATE::Push, true);
}

void PlayerAnimationController::SetStackManager(StackManager* manager) {
    stackManager_ = manager;
}

void PlayerAnimationController::OnTapToPlay(std::int32_t /*level*/) {
    // Nothing in this class sets the flag back, so one start is enough for the component's
    // lifetime.
    hasStarted_ = true;
}

void PlayerAnimationController::OnCreate() {
    animator_ = GetNode().GetComponent<cw::Animator>();
    // The avatar's collision rules hold the scene's stack manager; a manager given
    // earlier through SetStackManager is kept when they have none.
    if (const auto* collision = GetNode().GetComponent<PlayerCollision>()) {
        if (StackManager* manager = collision->stackManager.Get()) {
            stackManager_ = manager;
        }
    }
}

void PlayerAnimationController::OnActivate() {
    subscriptions_.Add(EventManager::onObjectStacked, this, &PlayerAnimationController::PlayPush);
    subscriptions_.Add(EventManager::onLevelStarted, this, &PlayerAnimationController::OnTapToPlay);
}

void PlayerAnimationController::OnDeactivate() {
    subscriptions_.Clear();
}

void PlayerAnimationController::OnDestroy() {
    StopAllRoutines();
}

void PlayerAnimationController::OnFrame() {
    // Tried every tenth engine frame, three times a second at 30 frames per second; the
    // tests stop at the first that fails.
    if (GetWorld().GetTime().FrameCount() % kRuleInterval != 0) {
        return;
    }
    StackManager* stack = stackManager_.Get();
    if (!stack || stack->GetInstantStackCount() != 0) {
        return;
    }
    if (!hasStarted_) {
        return;
    }
    static const std::string kPush(AnimationStateName(E_PLAYER_ANIM_STATE::Push));
    cw::Animator* anim = animator_.Get();
    // Only Push gives way to Run, so another state, such as Dance, is left alone while the stack
    // is empty.
    if (anim && anim->GetBool(kPush)) {
        SetPlayerAnimation(E_PLAYER_ANIM_STATE::Run, true);
    }
}
