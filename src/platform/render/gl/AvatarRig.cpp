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

constexpr float kTwoPi = 6.2831853f;

// The torso is modelled at real size with its pivot at the hips and shrunk into the unit
// box around this centre; the rig scales it back up.
constexpr float kTorsoScale = 2.56f;
constexpr float kTorsoCentreY = 1.24f;
// Joints in the avatar mesh's space (hips, torso pivot) and in the torso's (shoulders).
constexpr float kHipY = -0.7f;
constexpr float kHipX = 0.26f;
constexpr float kTorsoPivotY = -0.75f;
constexpr Vec3 kShoulder{0.6f, 1.13f, 0.05f};
constexpr Vec3 kLegSize{0.36f, 1.1f, 0.42f};
constexpr Vec3 kArmSize{0.22f, 1.05f, 0.26f};
// Legs are drawn a little darker and arms a little lighter than the body.
constexpr float kLegShade = 0.72f;
constexpr float kArmShade = 1.15f;

float Wave(double seconds, float period, float offset = 0.0f) {
    return std::sin(kTwoPi * (static_cast<float>(std::fmod(seconds, period)) / period + offset));
}

Mat4 RotX(const Mat4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vec3{1.0f, 0.0f, 0.0f});
}
Mat4 RotZ(const Mat4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vec3{0.0f, 0.0f, 1.0f});
}

// A limb hanging from its joint: turned outward (about z), swung forward (about x).
Mat4 Limb(const Mat4& joint, float outward, float forward, const Vec3& size) {
    Mat4 m = RotZ(joint, outward);
    // A hanging limb swings toward +z under a negative turn about x.
    m = RotX(m, -forward);
    m = glm::translate(m, Vec3{0.0f, -size.y * 0.5f, 0.0f});
    return glm::scale(m, size);
}

Vec4 Shaded(const Vec4& c, float shade) {
    return Vec4{glm::min(Vec3{c} * shade, Vec3{1.0f}), c.w};
}

} // namespace

void BuildAvatarTorso(MeshGeometry& g) {
    const auto at = [](float x, float y, float z) {
        return Vec3{x, y - kTorsoCentreY, z} / kTorsoScale;
    };
    const float s = 1.0f / kTorsoScale;
    const Paint skin{0.0f, 1.15f};
    const Paint eyes{0.0f, 0.08f};
    g.AddRoundedBox(at(0.0f, 0.65f, 0.0f), Vec3{1.0f, 1.35f, 0.62f} * s, 0.25f * s, 3);
    g.AddSphere(at(0.0f, 1.95f, 0.0f), Vec3{0.5f, 0.55f, 0.5f} * s, 12, 20, skin);
    g.AddSphere(at(-0.17f, 2.03f, 0.44f), Vec3{0.085f * s}, 6, 10, eyes);
    g.AddSphere(at(0.17f, 2.03f, 0.44f), Vec3{0.085f * s}, 6, 10, eyes);
}

void BuildAvatarLimb(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.3f, 2);
}

AvatarPose PoseOf(std::string_view state, double t) {
    AvatarPose p;
    if (state == "Push") {
        // Leaning into the stack, arms held out at it, short strides.
        const float stride = Wave(t, 0.9f);
        p.lean = 18.0f;
        p.bounce = 0.05f * std::abs(stride);
        p.legLeft = 25.0f * stride;
        p.legRight = -25.0f * stride;
        // The lean tips the shoulders forward, which swings hanging arms back: 100 in
        // the torso's frame holds them about level.
        p.armLeft = p.armRight = 100.0f + 4.0f * Wave(t, 0.45f);
        p.armSpreadLeft = p.armSpreadRight = 4.0f;
    } else if (state == "Run") {
        const float stride = Wave(t, 0.7f);
        p.lean = 10.0f;
        p.bounce = 0.12f * std::abs(stride);
        p.legLeft = 35.0f * stride;
        p.legRight = -35.0f * stride;
        // Arms swing against the legs.
        p.armLeft = -40.0f * stride;
        p.armRight = 40.0f * stride;
        p.armSpreadLeft = p.armSpreadRight = 8.0f;
    } else if (state == "ReactBack") {
        // Thrown back: leaning back, arms flung up, feet stumbling.
        p.lean = -25.0f;
        p.legLeft = 22.0f;
        p.legRight = -8.0f;
        p.armLeft = p.armRight = 150.0f + 6.0f * Wave(t, 0.3f);
        p.armSpreadLeft = p.armSpreadRight = 22.0f;
    } else if (state == "Jump") {
        p.lean = 6.0f;
        p.bounce = 0.35f;
        // Legs tucked up in front, arms up.
        p.legLeft = p.legRight = 55.0f;
        p.legSpread = 6.0f;
        p.armLeft = p.armRight = 160.0f;
        p.armSpreadLeft = p.armSpreadRight = 25.0f;
    } else if (state == "Dance") {
        const float beat = Wave(t, 1.6f);
        p.sway = 12.0f * beat;
        p.bounce = 0.1f * std::abs(Wave(t, 0.8f));
        p.legSpread = 10.0f;
        p.legLeft = 10.0f * beat;
        p.legRight = -10.0f * beat;
        // Arms raised to the sides, waving in turn.
        p.armSpreadLeft = 120.0f + 30.0f * Wave(t, 0.8f);
        p.armSpreadRight = 120.0f - 30.0f * Wave(t, 0.8f);
    } else if (state == "Climb") {
        const float reach = Wave(t, 1.0f);
        p.lean = 5.0f;
        p.armLeft = 150.0f + 30.0f * reach;
        p.armRight = 150.0f - 30.0f * reach;
        p.legLeft = 20.0f * reach;
        p.legRight = -20.0f * reach;
    } else {
        // Idle: breathing, arms relaxed at the sides.
        p.bounce = 0.03f * Wave(t, 2.0f);
        p.armSpreadLeft = p.armSpreadRight = 6.0f + 2.0f * Wave(t, 2.0f);
    }
    return p;
}

AvatarPose MixPoses(const AvatarPose& a, const AvatarPose& b, float t) {
    const float k = std::clamp(t, 0.0f, 1.0f);
    const auto mix = [k](float x, float y) { return x + (y - x) * k; };
    return {mix(a.lean, b.lean),
            mix(a.sway, b.sway),
            mix(a.bounce, b.bounce),
            mix(a.legLeft, b.legLeft),
            mix(a.legRight, b.legRight),
            mix(a.legSpread, b.legSpread),
            mix(a.armLeft, b.armLeft),
            mix(a.armRight, b.armRight),
            mix(a.armSpreadLeft, b.armSpreadLeft),
            mix(a.armSpreadRight, b.armSpreadRight)};
}

std::array<Mat4, kAvatarPartCount> PartTransforms(const AvatarPose& pose) {
    const Mat4 identity{1.0f};
    Mat4 torso = glm::translate(identity, Vec3{0.0f, kTorsoPivotY + pose.bounce, 0.0f});
    // Rolling toward +x is a negative turn about z; tipping forward a positive one about x.
    torso = RotZ(torso, -pose.sway);
    torso = RotX(torso, pose.lean);
    std::array<Mat4, kAvatarPartCount> out;
    out[static_cast<std::size_t>(AvatarPart::Torso)] =
        glm::scale(glm::translate(torso, Vec3{0.0f, kTorsoCentreY, 0.0f}), Vec3{kTorsoScale});
    // The figure faces +z, so its left side is -x; outward for it is a negative turn.
    const Mat4 hipLeft = glm::translate(identity, Vec3{-kHipX, kHipY + pose.bounce, 0.0f});
    const Mat4 hipRight = glm::translate(identity, Vec3{kHipX, kHipY + pose.bounce, 0.0f});
    out[static_cast<std::size_t>(AvatarPart::LegLeft)] =
        Limb(hipLeft, -pose.legSpread, pose.legLeft, kLegSize);
    out[static_cast<std::size_t>(AvatarPart::LegRight)] =
        Limb(hipRight, pose.legSpread, pose.legRight, kLegSize);
    const Mat4 shoulderLeft = glm::translate(torso, Vec3{-kShoulder.x, kShoulder.y, kShoulder.z});
    const Mat4 shoulderRight = glm::translate(torso, kShoulder);
    out[static_cast<std::size_t>(AvatarPart::ArmLeft)] =
        Limb(shoulderLeft, -pose.armSpreadLeft, pose.armLeft, kArmSize);
    out[static_cast<std::size_t>(AvatarPart::ArmRight)] =
        Limb(shoulderRight, pose.armSpreadRight, pose.armRight, kArmSize);
    return out;
}

AvatarPose AvatarRig::Track(const void* key, const std::string& state, double now) {
    auto [it, fresh] = tracks_.try_emplace(key);
    Track_& track = it->second;
    track.seen = true;
    if (fresh) {
        track.state = state;
        track.previous = state;
    } else if (track.state != state) {
        track.previous = track.state;
        track.state = state;
        track.changedAt = now;
    }
    const AvatarPose target = PoseOf(state, now);
    const double blend = (now - track.changedAt) / kPoseBlendSeconds;
    if (blend >= 1.0) {
        return target;
    }
    return MixPoses(PoseOf(track.previous, now), target, static_cast<float>(blend));
}

void AvatarRig::ForgetUnseen() {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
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
            slot->GetMesh()->Name() == kAvatarMeshName) {
            figures_.push_back({&node, nullptr});
        }
    };
    world.ForEachNode(add);
    stamp_.Take(world);
}

void AvatarRig::Expand(World& world, SceneSnapshot& snapshot) {
    if (!stamp_.Matches(world)) {
        Rebuild(world);
    }
    static const Mesh torsoMesh{std::string(kAvatarTorsoMeshName)};
    static const Mesh limbMesh{std::string(kAvatarLimbMeshName)};
    for (Figure& figure : figures_) {
        // Looked up every frame: components can come and go without a rebuild.
        figure.animator = figure.node->GetComponentInParent<Animator>();
    }
    const double now = world.GetTime().UnscaledTime();
    parts_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < snapshot.meshes.size(); ++i) {
        const MeshDraw draw = snapshot.meshes[i];
        if (draw.mesh->Name() != kAvatarMeshName) {
            snapshot.meshes[kept++] = draw;
            continue;
        }
        AvatarPose pose = PoseOf({}, now);
        for (std::size_t f = 0; f < figures_.size(); ++f) {
            if (figures_[f].node == draw.node) {
                const Animator* animator = figures_[f].animator;
                static const std::string kNone;
                pose = Track(figures_[f].node, animator ? animator->PlayingState() : kNone, now);
                break;
            }
        }
        const auto transforms = PartTransforms(pose);
        for (std::size_t p = 0; p < kAvatarPartCount; ++p) {
            MeshDraw part = draw;
            part.model = draw.model * transforms[p];
            const auto which = static_cast<AvatarPart>(p);
            if (which == AvatarPart::Torso) {
                part.mesh = &torsoMesh;
            } else {
                part.mesh = &limbMesh;
                const bool leg = which == AvatarPart::LegLeft || which == AvatarPart::LegRight;
                const float shade = leg ? kLegShade : kArmShade;
                part.base = Shaded(draw.base, shade);
                part.edge = Shaded(draw.edge, shade);
            }
            parts_.push_back(part);
        }
    }
    snapshot.meshes.resize(kept);
    snapshot.meshes.insert(snapshot.meshes.end(), parts_.begin(), parts_.end());
    ForgetUnseen();
}

} // namespace cw::gl
