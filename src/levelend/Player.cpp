/*
 * Registers the avatar with the game manager and plays its climb at the level's end. MoveToLadder
 * starts the move and a separate timer for the dance and turn, then returns at once; the level is
 * reported complete only when the move finishes.
 */
#include "levelend/Player.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "defines/ChildSlots.h"
#include "movement/PlayerAnimationController.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
// The animation chooser's inline stack-manager setter needs the complete class.
#include "stack/StackManager.h"

namespace {

// Per degree of success: the climb's rise, advance and duration, and the delay before the
// dance; one more degree of rise and advance than the degree itself.
constexpr float kRisePerDegree = 2.0f;
constexpr float kAdvancePerDegree = 4.0f;
constexpr float kClimbSecondsPerDegree = 0.5f;
// Shorter than the climb's time per degree, so for degrees above 0 the dance begins on the way up.
constexpr float kDanceDelayPerDegree = 0.34f;
// The body's about-turn at the top.
constexpr cw::Vec3 kTurnedAbout{0.0f, 180.0f, 0.0f};
constexpr float kTurnSeconds = 1.0f;

} // namespace

void Player::OnCreate() {
    // A controller set beforehand is kept; the lookup only fills a gap.
    if (!playerAnimation) {
        playerAnimation = GetNode().GetComponent<PlayerAnimationController>();
    }
}

void Player::OnStart() {
    if (GameManager* manager = GameManager::instance.Get()) {
        manager->SetPlayer(this);
    } else {
        cw::GetLogger("levelend")
            .Warning("Player: no GameManager instance to register the avatar with");
    }
}

void Player::MoveToLadder(std::int32_t ladderIndex) {
    const std::int32_t k = ladderIndex;
    cw::Node& avatar = GetNode();
    cw::World& world = GetWorld();
    cw::TweenManager& tweens = world.Tweens();
    // Ends tweens still running on the avatar, which could otherwise pull against the climb.
    tweens.Kill(avatar);

    const cw::Vec3 p = avatar.Position();
    const auto steps = static_cast<float>(k + 1);
    // For degree 3, steps is 4: up 8, forward 16, in 1.5 seconds, with the dance after 1.02.
    // Degree 0 still rises 2 and advances 4, with a duration of 0. The x of 0 brings the avatar to
    // the centre line.
    const cw::Vec3 target{0.0f, p.y + kRisePerDegree * steps, p.z + kAdvancePerDegree * steps};
    cw::GetLogger("levelend").Info("climb target ({}, {}, {})", target.x, target.y, target.z);

    tweens.Move(avatar, target, kClimbSecondsPerDegree * static_cast<float>(k)).OnComplete([k] {
        EventManager::LevelCompleted(k);
    });

    // The timer holds a weak reference, as the avatar may be gone when it fires.
    tweens.DelayedCall(
        kDanceDelayPerDegree * static_cast<float>(k), [self = cw::WeakRef<Player>(this)] {
            Player* player = self.Get();
            if (!player) {
                return;
            }
            if (PlayerAnimationController* animation = player->playerAnimation.Get()) {
                animation->SetPlayerAnimation(E_PLAYER_ANIM_STATE::Dance, true);
            }
            if (cw::Node* body = player->GetNode().Child(cubeway::slots::kAvatarBody)) {
                player->GetWorld().Tweens().Rotate(*body, kTurnedAbout, kTurnSeconds);
            }
        });

    if (cw::Haptics* haptics = world.GetServices().haptics) {
        haptics->Play(cw::HapticPattern::Success);
    }
}
