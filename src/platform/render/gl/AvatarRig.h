#pragma once

// The runner drawn as posed parts instead of one rigid shape: a torso (body and head) and
// four limbs, each turned about its joint by a procedural pose per animation state (push,
// run, thrown back, jump, dance, climb, idle). A change of state blends over a short time
// so that the figure never snaps. The poses run on the world's unscaled time.
#include "platform/render/gl/MeshGeometry.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/StructureStamp.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cw {
class Animator;
class Mesh;
class Node;
class World;
} // namespace cw

namespace cw::gl {

// Mesh name the game gives the runner; the rig draws it as parts.
inline constexpr std::string_view kAvatarMeshName = "avatar";
// Mesh names of the parts (both built to fit the unit box).
inline constexpr std::string_view kAvatarTorsoMeshName = "avatar_torso";
inline constexpr std::string_view kAvatarLimbMeshName = "avatar_limb";
// Seconds a change of state takes to blend into the new pose.
inline constexpr float kPoseBlendSeconds = 0.15f;

// The torso (body with head and eyes) shrunk into the unit box.
void BuildAvatarTorso(MeshGeometry& g);
// A limb: a rounded unit box, stretched by the rig to each limb's size.
void BuildAvatarLimb(MeshGeometry& g);

// A pose as angles in degrees and offsets in metres. Limb swings turn a hanging limb
// forward (toward +z), spreads turn it outward; positive lean tips the torso forward
// and positive sway rolls it toward +x.
struct AvatarPose {
    float lean = 0.0f;
    float sway = 0.0f;
    float bounce = 0.0f;
    float legLeft = 0.0f;
    float legRight = 0.0f;
    float legSpread = 0.0f;
    float armLeft = 0.0f;
    float armRight = 0.0f;
    float armSpreadLeft = 0.0f;
    float armSpreadRight = 0.0f;
};

// The pose of an animation state (empty or unknown: idle) at a time in seconds.
AvatarPose PoseOf(std::string_view state, double seconds);
// The pose t of the way (0 to 1) from a to b.
AvatarPose MixPoses(const AvatarPose& a, const AvatarPose& b, float t);

// The parts of the figure, in the order PartTransforms returns them.
enum class AvatarPart : std::uint8_t { Torso, LegLeft, LegRight, ArmLeft, ArmRight };
inline constexpr std::size_t kAvatarPartCount = 5;

// Where each part's unit mesh goes in the avatar mesh's own space (centred on the body
// node, 3.6 tall, facing +z).
std::array<Mat4, kAvatarPartCount> PartTransforms(const AvatarPose& pose);

// Follows the state of each avatar and turns the frame's "avatar" draws into part draws.
class AvatarRig {
public:
    // The pose of the figure keyed by key in state at unscaled time now, blended from the
    // state it showed before when that changed less than kPoseBlendSeconds ago.
    AvatarPose Track(const void* key, const std::string& state, double now);
    // Forgets figures that were not tracked since the last call.
    void ForgetUnseen();

    // Replaces every "avatar" draw of the snapshot by its five parts, posed from the
    // cw::Animator on the drawing node or its ancestors (idle without one).
    void Expand(World& world, SceneSnapshot& snapshot);

private:
    struct Track_ {
        std::string state;
        std::string previous;
        double changedAt = -1e9;
        bool seen = true;
    };
    struct Figure {
        Node* node = nullptr;
        const Animator* animator = nullptr;
    };
    void Rebuild(World& world);

    std::unordered_map<const void*, Track_> tracks_;
    std::vector<Figure> figures_;
    std::vector<MeshDraw> parts_;
    // What the list was made from; it is made again when the world's structure changes.
    StructureStamp stamp_;
};

} // namespace cw::gl
