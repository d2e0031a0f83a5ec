#pragma once

// The contact rules of the avatar: it takes loose cubes, starts the sort at a sort gate,
// bounces off a deposit gate and jumps an obstacle front when it has nothing to push, and
// runs the level end and the ladder entrance. Also the four animation operations that the
// jump and react-back clips call back into.
#include "defines/Tags.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>

namespace cw {
class Node;
} // namespace cw
class PlayerAnimationController;
enum class E_PLAYER_ANIM_STATE : std::int32_t;
class StackManager;

class PlayerCollision final : public cw::Component {
public:
    // How far and how fast a react-back throws the run back along z.
    static constexpr float kReactBackDistance = 14.0f;
    static constexpr float kReactBackSeconds = 0.6f;
    // The tilt of the run root toward the ladder, and how long it takes.
    static constexpr cw::Vec3 kLadderTilt{-26.565f, 0.0f, 0.0f};
    static constexpr float kLadderTiltSeconds = 1.0f;

    // Nodes that must produce no further contacts.
    static constexpr int ignoreCollisionLayer = cubeway::layers::kIgnoreCollision;
    // Cubes taken into the stack.
    static constexpr int pickedLayer = cubeway::layers::kPicked;

    // The scene's stack manager (set when the avatar is built); gives the stack count.
    cw::WeakRef<StackManager> stackManager;
    // Replaced before the first frame by the controller on the avatar's own node.
    cw::WeakRef<PlayerAnimationController> playerAnimation;

    // Thrown back: animation, the run root 14 back in 0.6 s, failure pattern, onReactBack.
    void ReactBack();
    // Jumps over an obstacle front.
    void Jump();
    // End of the jump clip: back to running.
    void JumpCallBack();
    // End of the react-back clip: back to running.
    void ReactBackCallBack();

    // Takes the animation controller of its own node.
    void OnStart() override;
    // The tag rules, in order; the first that matches acts.
    void OnContactBegin(cw::Node& other) override;

private:
    void TakeLooseCube(cw::Node& other);
    void EnterLadder(cw::Node& other);
    void EnterLevelEnd(cw::Node& other);
    // Switches off the touch package's steering components on the avatar node.
    void StopTouchSteering();
    // The stack list is empty (no stack manager counts as empty).
    bool StackIsEmpty() const;
    void SetAnimation(E_PLAYER_ANIM_STATE state, bool on);
};
