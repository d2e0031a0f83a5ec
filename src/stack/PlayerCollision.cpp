/*
 * Turns what the avatar touches into game actions, chosen by the tag of the other node.
 * OnContactBegin picks one handler; the handlers drive animations through SetAnimation, move the
 * avatar's parent node with tweens, and report progress to GameManager and EventManager. Deposit
 * gates and obstacle fronts also depend on the stack count, read through a weak reference. The two
 * callbacks end a jump or a react-back and return the avatar to running.
 */
#include "stack/PlayerCollision.h"

#include "stack/LooseCube.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "movement/PlayerAnimationController.h"
// ConstrainToCollider.h holds a WeakRef to a collider it only declares.
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/touch/ConstrainToCollider.h"
#include "platform/touch/DragTranslate.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"

using qv::tarn::globalDefines::StackObject;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("stack");
}

} // namespace

void PlayerCollision::OnStart() {
    playerAnimation = GetNode().GetComponent<PlayerAnimationController>();
}

void PlayerCollision::OnContactBegin(cw::Node& other) {
    if (other.CompareTag(cubeway::tags::kPick)) {
        TakeLooseCube(other);
    } else if (other.CompareTag(cubeway::tags::kSortGate)) {
        EventManager::SortStack();
    } else if (other.CompareTag(cubeway::tags::kDepositGate) && StackIsEmpty()) {
        ReactBack();
    } else if (other.CompareTag(cubeway::tags::kObstacleFront) && StackIsEmpty()) {
        Jump();
    } else if (other.CompareTag(cubeway::tags::kLadderEntrance)) {
        EnterLadder(other);
    } else if (other.CompareTag(cubeway::tags::kLevelEnd)) {
        EnterLevelEnd(other);
    } else {
        // Also reached by a deposit gate or obstacle front while the stack still holds cubes,
        // since those branches need an empty stack as well as their tag.
        Log().Info("another object");
    }
}

void PlayerCollision::ReactBack() {
    SetAnimation(E_PLAYER_ANIM_STATE::ReactBack, true);
    cw::World& world = GetWorld();
    if (cw::Node* runRoot = GetNode().Parent()) {
        // Moves the parent, so what hangs under it goes back together, relative to where it is
        // now: from z = 50 to 36. Without a parent only the move is skipped.
        world.Tweens().MoveZ(*runRoot, runRoot->Position().z - kReactBackDistance,
                             kReactBackSeconds);
    }
    if (cw::Haptics* haptics = world.GetServices().haptics) {
        haptics->Play(cw::HapticPattern::Failure);
    }
    EventManager::ReactBack();
}

void PlayerCollision::Jump() {
    SetAnimation(E_PLAYER_ANIM_STATE::Jump, true);
}

void PlayerCollision::JumpCallBack() {
    SetAnimation(E_PLAYER_ANIM_STATE::Jump, false);
    SetAnimation(E_PLAYER_ANIM_STATE::Run, true);
}

void PlayerCollision::ReactBackCallBack() {
    SetAnimation(E_PLAYER_ANIM_STATE::ReactBack, false);
    SetAnimation(E_PLAYER_ANIM_STATE::Run, true);
}

void PlayerCollision::TakeLooseCube(cw::Node& other) {
    // The push animation starts even when the cube turns out to be already stacked, as the result
    // of the call below is not used.
    SetAnimation(E_PLAYER_ANIM_STATE::Push, true);
    TakeLooseCubeIntoStack(other);
}

void PlayerCollision::EnterLadder(cw::Node& other) {
    cw::Node& avatar = GetNode();
    // Must run before Detach(), after which the avatar's parent is no longer the run root to tilt.
    if (cw::Node* runRoot = avatar.Parent()) {
        GetWorld().Tweens().Rotate(*runRoot, kLadderTilt, kLadderTiltSeconds);
    }
    other.SetLayer(ignoreCollisionLayer);
    avatar.SetLayer(ignoreCollisionLayer);
    // From here on the avatar no longer follows the run root, so the tilt leaves it upright.
    avatar.Detach();
    StopTouchSteering();
    if (GameManager* manager = GameManager::instance.Get()) {
        manager->CompleteLevel();
    }
}

void PlayerCollision::EnterLevelEnd(cw::Node& other) {
    // Only the touched node changes layer; unlike at the ladder, the avatar keeps its own and
    // stays attached to the run.
    other.SetLayer(ignoreCollisionLayer);
    StopTouchSteering();
    if (GameManager* manager = GameManager::instance.Get()) {
        manager->OnLevelEnd();
    }
    EventManager::LevelEndEntrance();
}

void PlayerCollision::StopTouchSteering() {
    cw::Node& avatar = GetNode();
    // Each steering component is optional and is disabled, not removed.
    if (auto* drag = avatar.GetComponent<cw::DragTranslate>()) {
        drag->SetEnabled(false);
    }
    if (auto* constrain = avatar.GetComponent<cw::ConstrainToCollider>()) {
        constrain->SetEnabled(false);
    }
}

bool PlayerCollision::StackIsEmpty() const {
    const StackManager* manager = stackManager.Get();
    return !manager || manager->GetInstantStackCount() == 0;
}

void PlayerCollision::SetAnimation(E_PLAYER_ANIM_STATE state, bool on) {
    // Without a controller the request is dropped, so callers need no check of their own.
    if (PlayerAnimationController* animation = playerAnimation.Get()) {
        animation->SetPlayerAnimation(state, on);
    }
}
