#pragma once

// The templates the level generator places along the platform: the platform itself, the
// sort and deposit gates, the spike, the two hammers and the confetti (the level end has
// its own file, LevelEndTemplate.h), plus where the scene puts its first cube and the
// generator's reference node so that the rows line up with them.
//
// World layout: the platform's surface is y = 0, the run goes along +z, x is across.
// Gates and obstacles are placed 0.4 above the surface (reference height 0.9 minus 0.5),
// so their parts reach down to local y = -0.4.
//
// Behaviour comes later: every factory takes an optional hook that is called at the end
// of each build with the piece's named nodes, the place to add components such as Spike,
// HammerHit or TutorialGate.
#include "platform/runtime/Math.h"
#include "platform/runtime/Template.h"
#include "scenes/templates/LevelEndTemplate.h"

#include <functional>

namespace cw {
class Node;
class TextLabel;
class ParticleSystem;
} // namespace cw
class LevelGenerator;

namespace cubeway::scenes::templates {

using cw::Vec3;

// Where the scene places the pieces the generator does not create.
struct LevelLayout {
    // The avatar's node at the start of a run.
    static constexpr Vec3 kAvatarStart{0.0f, 0.0f, 0.0f};
    // The first cube, resting on the surface just ahead of the avatar.
    static constexpr Vec3 kFirstCube{0.0f, 0.9f, 2.5f};
    // referenceTr: at a resting cube's height, so collectibles (placed at its y) lie on
    // the surface and gates sit at y 0.4; 10 ahead of the start, so the first row begins
    // at least 18 ahead and the last gate's obstacles end before the level end's entry.
    static constexpr Vec3 kReference{0.0f, 0.9f, 10.0f};
    // Height of the gate and obstacle roots above the surface.
    static constexpr float kPieceHeight = kReference.y - 0.5f;
};

// The running platform: a unit-long slab that the generator stretches along z.
struct PlatformTemplate {
    // Name of every instance's root node.
    static constexpr const char* kName = "Platform";
    // Width across x: the collectibles' ±6.5 (plus half a cube) and the hammers at ±8.
    static constexpr float kWidth = 17.0f;
    // Depth of the slab below the surface.
    static constexpr float kThickness = 1.0f;

    // A new template value: root (LevelObject Platform) > "surface" (mesh "platform"),
    // "edge_left", "edge_right".
    static cw::Template Make();
};

// A sort gate across the whole platform.
//   root "SortGate" (LevelObject Gate)
//     0 "trigger"     tag "sort_gate", collider
//     1 "body"        collider; its children draw the gate:
//         0 "frame"   > "post_left", "post_right", "beam" (mesh "sort_gate_frame")
//         1 "pane"    mesh "sort_gate_pane" (translucent)
//         2 "threshold" mesh "sort_gate_threshold"
//         3 "sign"    mesh "sort_gate_sign"
//         4 "label"   TextLabel "SORT"
//         5 "icon"    mesh "sort_gate_icon"
//     2 "tutorial_0", 3 "tutorial_1"  inactive TextLabels (level 1 hints)
// The front cube's contact fades every renderer of the body but the last two (sign and
// icon), which it hides with the label; the trigger stays for the avatar.
struct SortGateTemplate {
    // Name of every instance's root node.
    static constexpr const char* kName = "SortGate";
    // The text on the gate's sign.
    static constexpr const char* kLabel = "SORT";
    // The nodes a hook gets to add behaviour to.
    struct Nodes {
        cw::Node& root;
        cw::Node& trigger;
        cw::Node& body;
        cw::TextLabel& tutorial0;
        cw::TextLabel& tutorial1;
    };
    // Called at the end of every build with the new instance's nodes.
    using Extend = std::function<void(const Nodes&)>;
    // A new template value.
    static cw::Template Make(Extend extend = {});
};

// A deposit gate in the middle of the platform, leaving free lanes on both sides, so
// banking is the player's choice (running through it empty-handed, before it has banked
// anything, bounces the avatar).
//   root "DepositGate" (LevelObject Gate)
//     0 "trigger"     tag "deposit_gate", collider; moved to layer 13 at each deposit, where
//                     the stack still meets it and the avatar no longer does
//     1 "frame"       the drawn gate ("post_left", "post_right", "beam", "sign", "label"
//                     with TextLabel "DEPOSIT")
//     2 "curtain"     mesh "deposit_gate_curtain" (translucent)
//     3 "floor_mark"  mesh "deposit_gate_floor"
//     4 "tutorial_0", 5 "tutorial_1"  inactive TextLabels (level 1 hints)
struct DepositGateTemplate {
    // Name of every instance's root node.
    static constexpr const char* kName = "DepositGate";
    // The text on the gate's sign.
    static constexpr const char* kLabel = "DEPOSIT";
    // Width of the gate's opening across x.
    static constexpr float kWidth = 8.0f;
    // The nodes a hook gets to add behaviour to.
    struct Nodes {
        cw::Node& root;
        cw::Node& frame;
        cw::Node& trigger;
        cw::TextLabel& tutorial0;
        cw::TextLabel& tutorial1;
    };
    // Called at the end of every build with the new instance's nodes.
    using Extend = std::function<void(const Nodes&)>;
    // A new template value.
    static cw::Template Make(Extend extend = {});
};

// The spike. Its body cuts a stack that runs into its side; its front face, a child of
// the body sticking out 0.5 toward the runner, takes the front cube (and switches the
// body's collider off, so a straight hit never cuts too).
//   root "Spike" (LevelObject SpikeObstacle)
//     0 "body"        tag "obstacle", collider; the place for the Spike component
//         0 "front"   tag "obstacle_front", collider > "stripe" (mesh "spike_front")
//         1 "spike_mesh" mesh "spike"
//     1 "particle"    ParticleSystem "sparks" (shown while a cube touches the spike)
struct SpikeTemplate {
    // Name of every instance's root node.
    static constexpr const char* kName = "Spike";
    // Collider of the body (local to the body, which sits at kBodyCentre on the root).
    static constexpr Vec3 kBodySize{4.5f, 4.0f, 3.0f};
    static constexpr Vec3 kBodyCentre{0.0f, 1.6f, 0.0f};
    // Collider of the front face, local to the body.
    static constexpr Vec3 kFrontSize{4.6f, 4.0f, 0.6f};
    static constexpr Vec3 kFrontCentre{0.0f, 0.0f, -1.7f};
    // The nodes a hook gets to add behaviour to.
    struct Nodes {
        cw::Node& root;
        cw::Node& body;
        cw::Node& front;
        cw::ParticleSystem& particle;
    };
    // Called at the end of every build with the new instance's nodes.
    using Extend = std::function<void(const Nodes&)>;
    // A new template value.
    static cw::Template Make(Extend extend = {});
};

// A hammer at the platform's edge. The generator turns it 90 degrees about z (the left
// one also 180 about y), so in the template local +x is up, local +y points across to the
// platform's centre line, and local z runs along the platform (forward for the right
// hammer, backward for the left one).
//   root "HammerRight" / "HammerLeft" (LevelObject HammerObstacle); the place for HammerHit
//     0 "trigger"     tag "hammer_trigger", collider across the whole platform, 30
//                     before the hammer (met by the stack in time for the 2 s arming)
//     1 "base"        mesh "hammer_base"
//     2 "stick"       the arm's pivot at the root; the swing turns it to (0, 0, 85)
//         0 "arm"     mesh "hammer_arm", standing along +x
//         1 "head"    collider, untagged until the swing makes it a front face
//             0 "head_mesh" mesh "hammer_head"
// Upright, the head hangs 7.9 above the surface outside the platform; swung down it spans
// y 0.4 to 4 across x 0.63 ± 1.2 (mirrored for the left hammer), 2 along the run either way.
struct HammerTemplate {
    // Which edge of the platform the hammer stands on.
    enum class Side { Right, Left };
    // Names of the instances' root nodes.
    static constexpr const char* kRightName = "HammerRight";
    static constexpr const char* kLeftName = "HammerLeft";
    // How far before the hammer (along the run) its trigger zone lies.
    static constexpr float kTriggerLead = 30.0f;
    // The head's centre and collider in the stick's local space.
    static constexpr Vec3 kHeadCentre{7.5f, -1.15f, 0.0f};
    static constexpr Vec3 kHeadSize{2.4f, 3.6f, 4.0f};
    // The nodes a hook gets to add behaviour to.
    struct Nodes {
        cw::Node& root;
        cw::Node& trigger;
        cw::Node& stick;
        cw::Node& head;
    };
    // Called at the end of every build with the new instance's nodes.
    using Extend = std::function<void(const Nodes&)>;
    // A new template value for one side.
    static cw::Template Make(Side side, Extend extend = {});
};

// The confetti burst: root "Confetti" with a ParticleSystem of kind "confetti".
struct ConfettiTemplate {
    // Name of every instance's root node.
    static constexpr const char* kName = "Confetti";
    // A new template value.
    static cw::Template Make();
};

// Hooks for the pieces that get behaviour components.
struct LevelPieceHooks {
    SortGateTemplate::Extend sortGate;
    DepositGateTemplate::Extend depositGate;
    SpikeTemplate::Extend spike;
    HammerTemplate::Extend hammer;
    LevelEndTemplate::Extend levelEnd;
};

// Fills the generator's templates: the platform, the gates (two sort gates and one deposit
// gate, so about one gate in three banks), the spike and the right and left hammers, the
// level end and the confetti.
void AssignLevelTemplates(LevelGenerator& generator, const LevelPieceHooks& hooks = {});

} // namespace cubeway::scenes::templates
