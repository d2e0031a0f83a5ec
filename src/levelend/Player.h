#pragma once

// The avatar's own component: it registers the avatar with the game manager and performs
// the climb to the step of the success degree, then the dance at the top.
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>

class PlayerAnimationController;

class Player final : public cw::Component {
public:
    // The avatar's animation chooser; when the template leaves it empty, the one on the
    // avatar's own node is taken on creation.
    cw::WeakRef<PlayerAnimationController> playerAnimation;

    // The climb: 2 (k + 1) up and 4 (k + 1) forward in 0.5 k s, raising onLevelCompleted
    // with k at its end; the dance and the body's about-turn from 0.34 k s on.
    void MoveToLadder(std::int32_t ladderIndex);

    void OnCreate() override;
    // Registers the avatar as the game manager's player.
    void OnStart() override;
};
