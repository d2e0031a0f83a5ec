#pragma once

// The runner drawn as posed parts instead of one rigid shape: a torso (body and head) and
// four limbs, each turned about its joint by the procedural pose the game registered for
// the animation state playing (PoseLibrary). A change of state blends over a short time
// so that the figure never snaps. The poses run on the world's unscaled time. Which mesh
// stands for the figure, its part meshes and joints come from the game (FigureLook).
#include "platform/render/Mesh.h"
#include "platform/render/gl/FigureLook.h"
#include "platform/render/gl/PoseLibrary.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/StructureStamp.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace cw {
class Animator;
class Node;
class World;
} // namespace cw

namespace cw::gl {

// Seconds a change of state takes to blend into the new pose.
inline constexpr float kPoseBlendSeconds = 0.15f;

// The parts of the figure, in the order PartTransforms returns them.
enum class AvatarPart : std::uint8_t { Torso, LegLeft, LegRight, ArmLeft, ArmRight };
inline constexpr std::size_t kAvatarPartCount = 5;

// Where each part's unit mesh goes in the figure mesh's own space (centred on the body
// node, facing +z), for a figure of these joints.
std::array<Mat4, kAvatarPartCount> PartTransforms(const AvatarPose& pose, const FigureLook& figure);

// Follows the state of each figure and turns the frame's figure draws into part draws.
// The poses and the figure are kept by reference: they outlive the rig.
class AvatarRig {
public:
    AvatarRig(const PoseLibrary& poses, const FigureLook& figure);

    // The pose of the figure keyed by key in state at unscaled time now, blended from the
    // state it showed before when that changed less than kPoseBlendSeconds ago.
    AvatarPose Track(const void* key, const std::string& state, double now);
    // Forgets figures that were not tracked since the last call.
    void ForgetUnseen();

    // Replaces every draw of the figure's mesh in the snapshot by its five parts, posed
    // from the cw::Animator on the drawing node or its ancestors (idle without one).
    void Expand(World& world, SceneSnapshot& snapshot);
    // Makes the list of figures from the collector's nodes (collected from world this
    // frame) when the world's structure changed, so Expand needs no search of its own.
    void Refresh(const SceneCollector& collector, const World& world);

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

    const PoseLibrary& poses_;
    const FigureLook& figure_;
    const Mesh torsoMesh_;
    const Mesh limbMesh_;
    std::unordered_map<const void*, Track_> tracks_;
    std::vector<Figure> figures_;
    std::vector<MeshDraw> parts_;
    // What the list was made from; it is made again when the world's structure changes.
    StructureStamp stamp_;
};

} // namespace cw::gl
