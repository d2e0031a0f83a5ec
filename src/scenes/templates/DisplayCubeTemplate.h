#pragma once

// The display cube of the visible stack as authored data: a numbered cube that looks
// exactly like a loose one, carries the stack's contact rules and a settle shake, and
// sits on layer 12 (picked).
//
// Layout of an instance. The root node is the point the stack mover keeps the cube at,
// AdaptiveMover::kFollowHeight above the avatar; body, labels and collider hang
// kBodyDrop below it, so that the cube rests on the surface (centre at
// CubeTemplate::kRestHeight) while the avatar stands on it:
//   "display_cube"    untagged, layer 12, BoxCollider of side CubeTemplate::kSide centred
//                     at (0, -kBodyDrop, 0), StackObject, Shake, StackPieceCollision
//     "body"          MeshSlot + MeshRenderer at (0, -kBodyDrop, 0), scaled to kSide
//     "label_top"     TextLabel on the +y face
//     "label_front"   TextLabel on the -z face, turned toward the camera
//     "label_left"    TextLabel on the -x face
//     "label_right"   TextLabel on the +x face
#include "platform/runtime/Template.h"

namespace cubeway::scenes::templates {

struct DisplayCubeTemplate {
    DisplayCubeTemplate() = delete;

    // Name of every instance's root node.
    static constexpr const char* kName = "display_cube";
    // How far the cube's centre hangs below the root node: the follow height (2.7) minus
    // the rest height (0.9).
    static constexpr float kBodyDrop = 1.8f;

    // A new template value; every instance is blank (rank LENGTH) until given a rank.
    static cw::Template Make();
};

} // namespace cubeway::scenes::templates
