#pragma once

// The avatar as authored data: the run root that the mover pushes forward and, as its
// child, the avatar node with its collider (layer 8), animation state machine, contact
// rules, animation chooser, Player and the touch package's steering.
//
//   "RunRoot"            moved along +z by the stack mover
//     "Player"           tag "Player", layer 8, BoxCollider 1.2 x 3.6 x 1.2 standing on
//                        the surface; Animator, PlayerCollision, PlayerAnimationController,
//                        Player, DragTranslate, ConstrainToCollider (in this order: the
//                        constraint clamps after the drag has moved the node)
//       "body"           the character's mesh, drawn by the renderer of a later milestone
//
// The animation clips: "Push", "Run" and "Dance" loop; "Jump" (0.8 s) and "ReactBack"
// (0.6 s) play once and their clip-end events call PlayerCollision's JumpCallBack and
// ReactBackCallBack.
#include "platform/runtime/Template.h"

#include <memory>

namespace cw {
class BoxCollider;
class Material;
} // namespace cw
class StackManager;

namespace cubeway::scenes::templates {

using cw::BoxCollider;

struct AvatarTemplate {
    AvatarTemplate() = delete;
    static constexpr const char* kRunRootName = "RunRoot";
    static constexpr const char* kAvatarName = "Player";
    // The runner's height; its feet stand at the avatar node's origin.
    static constexpr float kHeight = 3.6f;
    // The length of the pushing state's looping clip (the state the runner shows behind
    // its stack), seconds.
    static constexpr float kPushClip = 0.9f;
    // Lengths of the one-shot clips, seconds.
    static constexpr float kJumpClip = 0.8f;
    static constexpr float kReactBackClip = 0.6f;
    // Drag steering: world units per screen width, and the arrow keys' speed (units/s).
    static constexpr float kUnitsPerScreenWidth = 17.0f;
    static constexpr float kAxisSpeed = 12.0f;
    // The run root with the avatar; bounds keeps the avatar inside the platform's lanes.
    static cw::Template Make(StackManager& stackManager, BoxCollider& bounds);
    // The material the runner's body is drawn in (shared by every avatar and the icon).
    static std::shared_ptr<cw::Material> BodyMaterial();
};

// The volume the avatar is kept inside: the platform's lanes, its whole length.
struct PlatformBoundsTemplate {
    PlatformBoundsTemplate() = delete;
    static constexpr const char* kName = "PlatformBounds";
    // The avatar's centre stays within +-6.3, so the cubes it pushes (half a side wider)
    // stay on the 17-wide platform.
    static constexpr float kHalfWidth = 6.3f;
    static cw::Template Make();
};

} // namespace cubeway::scenes::templates
