#pragma once

// Chooses the avatar's animation: keeps exactly one boolean parameter of the avatar's
// animation state machine on at a time, turns pushing into running when the stack has
// emptied, and into pushing whenever a cube joins the stack.
#include "defines/ObjHierarcy.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cw {
class Animator;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines
class StackManager;

// The avatar's animation states.
enum class E_PLAYER_ANIM_STATE : std::int32_t {
    Push = 0,
    Run = 1,
    ReactBack = 2,
    Climb = 3,
    Dance = 4,
    Jump = 5,
    Length = 6,
};

// The name of each state's boolean parameter in the avatar's animation controller, at the
// state's value. The scene's AnimationStates, the animator's authored states and the
// avatar's poses (scenes/art) are all made from these names.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(E_PLAYER_ANIM_STATE::Length)>
    kAnimationStateNames{"Push", "Run", "ReactBack", "Climb", "Dance", "Jump"};

// The parameter name of a state (Length has none).
constexpr std::string_view AnimationStateName(E_PLAYER_ANIM_STATE state) {
    const auto index = static_cast<std::size_t>(state);
    return index < kAnimationStateNames.size() ? kAnimationStateNames[index] : std::string_view{};
}

class PlayerAnimationController final : public cw::Component {
public:
    // Names of the state machine's boolean parameters, one per state at the state's value
    // (entry 0 must be "Push").
    std::vector<std::string> AnimationStates =
        std::vector<std::string>(kAnimationStateNames.begin(), kAnimationStateNames.end());
    // The parameter name set last.
    std::string state;

    // Switches every parameter off, then the state's parameter to val.
    void SetPlayerAnimation(E_PLAYER_ANIM_STATE newState, bool val);
    // Handler of onObjectStacked: pushing.
    void PlayPush(qv::tarn::globalDefines::StackObject& cube);
    // Handler of onLevelStarted: the run has started.
    void OnTapToPlay(std::int32_t level);
    // The stack manager whose stack count the every-frame rule reads. On creation it is
    // taken from the stackManager field of the PlayerCollision on the same node.
    void SetStackManager(StackManager* manager);

    // Finds the animation state machine and the stack manager on the same node.
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    cw::WeakRef<cw::Animator> animator_;
    cw::WeakRef<StackManager> stackManager_;
    bool hasStarted_ = false;
    cw::Subscriptions subscriptions_;
};
