/*
 * Replaces each draw of the figure's mesh by a torso and four limbs posed for the current
 * animation state. Refresh or Rebuild lists the nodes that show the figure, and the structure
 * stamp tells when that list is stale. Each frame Expand finds their animators, gets a blended
 * pose from Track, places the parts with PartTransforms and rewrites the snapshot's mesh list. It
 * ends with ForgetUnseen, which relies on Track having marked the figures drawn in that frame.
 */
#include "platform/render/gl/AvatarRig.h"

#include "platform/animation/Animator.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace cw::gl {
namespace {

Mat4 RotX(const Mat4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vec3{1.0f, 0.0f, 0.0f});
}
Mat4 RotZ(const Mat4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vec3{0.0f, 0.0f, 1.0f});
}

// A limb hanging from its joint: turned outward (about z), swung forward (about x).
Mat4 Limb(const Mat4& joint, float outward, float forward, const Vec3& size) {
    // The matrices apply to the mesh from the last to the first: scale, hang below the joint,
    // swing, then turn outward. Scaling has to come first, or it would skew the turned limb.
    Mat4 m = RotZ(joint, outward);
    // A hanging limb swings toward +z under a negative turn about x.
    m = RotX(m, -forward);
    // Moves a box centred on its origin down by half its length, so its top sits at the joint: a
    // length of 0.5 spans 0 to -0.5.
    m = glm::translate(m, Vec3{0.0f, -size.y * 0.5f, 0.0f});
    return glm::scale(m, size);
}

// Clamps each colour channel at 1 (0.8 times 1.5 gives 1) and leaves alpha alone, so limbs stay as
// transparent as the body.
Vec4 Shaded(const Vec4& c, float shade) {
    return Vec4{glm::min(Vec3{c} * shade, Vec3{1.0f}), c.w};
}

} // namespace

std::array<Mat4, kAvatarPartCount> PartTransforms(const AvatarPose& pose,
                                                  const FigureLook& figure) {
    const Mat4 identity{1.0f};
    // Sway and lean turn the torso about this pivot, not about the figure's origin.
    Mat4 torso = glm::translate(identity, Vec3{0.0f, figure.torsoPivotY + pose.bounce, 0.0f});
    // Rolling toward +x is a negative turn about z; tipping forward a positive one about x.
    torso = RotZ(torso, -pose.sway);
    torso = RotX(torso, pose.lean);
    std::array<Mat4, kAvatarPartCount> out;
    out[static_cast<std::size_t>(AvatarPart::Torso)] = glm::scale(
        glm::translate(torso, Vec3{0.0f, figure.torsoCentreY, 0.0f}), Vec3{figure.torsoScale});
    // The figure faces +z, so its left side is -x; outward for it is a negative turn.
    const Mat4 hipLeft =
        glm::translate(identity, Vec3{-figure.hipX, figure.hipY + pose.bounce, 0.0f});
    const Mat4 hipRight =
        glm::translate(identity, Vec3{figure.hipX, figure.hipY + pose.bounce, 0.0f});
    out[static_cast<std::size_t>(AvatarPart::LegLeft)] =
        Limb(hipLeft, -pose.legSpread, pose.legLeft, figure.legSize);
    out[static_cast<std::size_t>(AvatarPart::LegRight)] =
        Limb(hipRight, pose.legSpread, pose.legRight, figure.legSize);
    // Shoulders start from the unscaled torso transform, so arms move with sway and lean without
    // taking on torsoScale.
    const Mat4 shoulderLeft =
        glm::translate(torso, Vec3{-figure.shoulder.x, figure.shoulder.y, figure.shoulder.z});
    const Mat4 shoulderRight = glm::translate(torso, figure.shoulder);
    out[static_cast<std::size_t>(AvatarPart::ArmLeft)] =
        Limb(shoulderLeft, -pose.armSpreadLeft, pose.armLeft, figure.armSize);
    out[static_cast<std::size_t>(AvatarPart::ArmRight)] =
        Limb(shoulderRight, pose.armSpreadRight, pose.armRight, figure.armSize);
    return out;
}

AvatarRig::AvatarRig(const PoseLibrary& poses, const FigureLook& figure)
    : poses_(poses), figure_(figure), torsoMesh_(figure.torsoMesh), limbMesh_(figure.limbMesh) {}

AvatarPose AvatarRig::Track(const void* key, const std::string& state, double now) {
    auto [it, fresh] = tracks_.try_emplace(key);
    Track_& track = it->second;
    track.seen = true;
    // A new figure keeps the far-past changedAt, so its first pose shows at once, without a blend.
    if (fresh) {
        track.state = state;
        track.previous = state;
    } else if (track.state != state) {
        track.previous = track.state;
        track.state = state;
        track.changedAt = now;
    }
    const AvatarPose target = poses_.PoseOf(state, now);
    // With the 0.15 s blend, 0.06 s after a change gives 0.4: 40 percent of the new pose. Both
    // poses are evaluated at now, so the old one keeps moving while it fades.
    const double blend = (now - track.changedAt) / kPoseBlendSeconds;
    if (blend >= 1.0) {
        return target;
    }
    return MixPoses(poses_.PoseOf(track.previous, now), target, static_cast<float>(blend));
}

void AvatarRig::ForgetUnseen() {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        // Mark and sweep: an entry survives if Track set its flag since the last call, then has
        // the flag cleared. A figure not drawn for a frame loses its history and comes back
        // without a blend.
        if (!it->second.seen) {
            it = tracks_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

void AvatarRig::Rebuild(World& world) {
    figures_.clear();
    const auto add = [this](Node& node) {
        const MeshSlot* slot = node.GetComponent<MeshSlot>();
        if (slot != nullptr && node.GetComponent<MeshRenderer>() != nullptr && slot->GetMesh() &&
            slot->GetMesh()->Name() == figure_.mesh) {
            figures_.push_back({&node, nullptr});
        }
    };
    world.ForEachNode(add);
    stamp_.Take(world);
}

void AvatarRig::Refresh(const SceneCollector& collector, const World& world) {
    // Once the stamp is taken here, Expand finds it matching and skips its own walk of the world.
    if (stamp_.Matches(world)) {
        return;
    }
    figures_.clear();
    collector.ForEachMeshNode([this](Node& node, const Mesh& mesh) {
        if (mesh.Name() == figure_.mesh) {
            figures_.push_back({&node, nullptr});
        }
    });
    stamp_.Take(world);
}

void AvatarRig::Expand(World& world, SceneSnapshot& snapshot) {
    if (figure_.mesh.empty()) {
        return;
    }
    if (!stamp_.Matches(world)) {
        Rebuild(world);
    }
    for (Figure& figure : figures_) {
        // Looked up every frame: components can come and go without a rebuild.
        figure.animator = figure.node->GetComponentInParent<Animator>();
    }
    const double now = world.GetTime().UnscaledTime();
    parts_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < snapshot.meshes.size(); ++i) {
        // Other draws are moved to the front in their order; kept never exceeds i, so a write
        // cannot overwrite a draw not yet read.
        const MeshDraw draw = snapshot.meshes[i];
        if (draw.mesh->Name() != figure_.mesh) {
            snapshot.meshes[kept++] = draw;
            continue;
        }
        // The pose for the empty state, used as it is when the drawing node is not in the list.
        AvatarPose pose = poses_.PoseOf({}, now);
        for (std::size_t f = 0; f < figures_.size(); ++f) {
            if (figures_[f].node == draw.node) {
                const Animator* animator = figures_[f].animator;
                static const std::string kNone;
                pose = Track(figures_[f].node, animator ? animator->PlayingState() : kNone, now);
                break;
            }
        }
        const auto transforms = PartTransforms(pose, figure_);
        for (std::size_t p = 0; p < kAvatarPartCount; ++p) {
            // Each part starts as a copy of the figure's draw, so it keeps the node and surface
            // values; the torso keeps the colours too.
            MeshDraw part = draw;
            part.model = draw.model * transforms[p];
            const auto which = static_cast<AvatarPart>(p);
            if (which == AvatarPart::Torso) {
                // Points at a mesh owned by the rig, so the snapshot's draws must not be used
                // after the rig is gone.
                part.mesh = &torsoMesh_;
            } else {
                part.mesh = &limbMesh_;
                const bool leg = which == AvatarPart::LegLeft || which == AvatarPart::LegRight;
                const float shade = leg ? figure_.legShade : figure_.armShade;
                part.base = Shaded(draw.base, shade);
                part.edge = Shaded(draw.edge, shade);
            }
            parts_.push_back(part);
        }
    }
    // Cuts off the leftover slots before the parts are appended; two figures among ten draws leave
    // eight and add ten.
    snapshot.meshes.resize(kept);
    snapshot.meshes.insert(snapshot.meshes.end(), parts_.begin(), parts_.end());
    ForgetUnseen();
}

} // namespace cw::gl
