// The runner: its whole mesh, the parts the rig poses and a pose for every state of the
// avatar's animation controller (named once, in movement/PlayerAnimationController.h).
#include "movement/PlayerAnimationController.h"
#include "scenes/art/ArtNames.h"
#include "scenes/art/GameArt.h"

#include <cmath>
#include <string>

namespace cubeway::scenes::art {
namespace {

using cw::Vec3;
using cw::gl::AvatarPose;
using cw::gl::MeshGeometry;
using cw::gl::MeshRole;
using cw::gl::Paint;

constexpr float kTwoPi = 6.2831853f;

// The torso is modelled at real size with its pivot at the hips and shrunk into the unit
// box around this centre; the rig scales it back up.
constexpr float kTorsoScale = 2.56f;
constexpr float kTorsoCentreY = 1.24f;

// The runner at its real size (1.2 wide, 3.6 tall, centred): legs, a rounded body, arms
// and a head with two eyes looking along +z.
void Avatar(MeshGeometry& g) {
    const Paint legs{0.0f, 0.72f};
    const Paint skin{0.0f, 1.15f};
    const Paint eyes{0.0f, 0.08f};
    g.AddRoundedBox({-0.26f, -1.25f, 0.0f}, {0.36f, 1.1f, 0.42f}, 0.14f, 2, legs);
    g.AddRoundedBox({0.26f, -1.25f, 0.0f}, {0.36f, 1.1f, 0.42f}, 0.14f, 2, legs);
    g.AddRoundedBox({0.0f, -0.1f, 0.0f}, {1.0f, 1.35f, 0.62f}, 0.25f, 3);
    g.AddRoundedBox({-0.6f, -0.15f, 0.05f}, {0.22f, 1.05f, 0.26f}, 0.1f, 2, skin);
    g.AddRoundedBox({0.6f, -0.15f, 0.05f}, {0.22f, 1.05f, 0.26f}, 0.1f, 2, skin);
    g.AddSphere({0.0f, 1.2f, 0.0f}, {0.5f, 0.55f, 0.5f}, 12, 20, skin);
    g.AddSphere({-0.17f, 1.28f, 0.44f}, Vec3{0.085f}, 6, 10, eyes);
    g.AddSphere({0.17f, 1.28f, 0.44f}, Vec3{0.085f}, 6, 10, eyes);
}

// The torso (body with head and eyes) shrunk into the unit box.
void Torso(MeshGeometry& g) {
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

// A limb: a rounded unit box, stretched by the rig to each limb's size.
void Limb(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.3f, 2);
}

cw::gl::FigureLook Figure() {
    cw::gl::FigureLook f;
    f.mesh = std::string(kAvatarMesh);
    f.torsoMesh = std::string(kAvatarTorsoMesh);
    f.limbMesh = std::string(kAvatarLimbMesh);
    f.torsoScale = kTorsoScale;
    f.torsoCentreY = kTorsoCentreY;
    f.hipX = 0.26f;
    f.hipY = -0.7f;
    f.torsoPivotY = -0.75f;
    f.shoulder = Vec3{0.6f, 1.13f, 0.05f};
    f.legSize = Vec3{0.36f, 1.1f, 0.42f};
    f.armSize = Vec3{0.22f, 1.05f, 0.26f};
    // Legs are drawn a little darker and arms a little lighter than the body.
    f.legShade = 0.72f;
    f.armShade = 1.15f;
    return f;
}

float Wave(double seconds, float period, float offset = 0.0f) {
    return std::sin(kTwoPi * (static_cast<float>(std::fmod(seconds, period)) / period + offset));
}

// Leaning into the stack, arms held out at it, short strides.
AvatarPose Push(double t) {
    AvatarPose p;
    const float stride = Wave(t, 0.9f);
    p.lean = 18.0f;
    p.bounce = 0.05f * std::abs(stride);
    p.legLeft = 25.0f * stride;
    p.legRight = -25.0f * stride;
    // The lean tips the shoulders forward, which swings hanging arms back: 100 in the
    // torso's frame holds them about level.
    p.armLeft = p.armRight = 100.0f + 4.0f * Wave(t, 0.45f);
    p.armSpreadLeft = p.armSpreadRight = 4.0f;
    return p;
}

AvatarPose Run(double t) {
    AvatarPose p;
    const float stride = Wave(t, 0.7f);
    p.lean = 10.0f;
    p.bounce = 0.12f * std::abs(stride);
    p.legLeft = 35.0f * stride;
    p.legRight = -35.0f * stride;
    // Arms swing against the legs.
    p.armLeft = -40.0f * stride;
    p.armRight = 40.0f * stride;
    p.armSpreadLeft = p.armSpreadRight = 8.0f;
    return p;
}

// Thrown back: leaning back, arms flung up, feet stumbling.
AvatarPose ReactBack(double t) {
    AvatarPose p;
    p.lean = -25.0f;
    p.legLeft = 22.0f;
    p.legRight = -8.0f;
    p.armLeft = p.armRight = 150.0f + 6.0f * Wave(t, 0.3f);
    p.armSpreadLeft = p.armSpreadRight = 22.0f;
    return p;
}

// Legs tucked up in front, arms up.
AvatarPose Jump(double /*t*/) {
    AvatarPose p;
    p.lean = 6.0f;
    p.bounce = 0.35f;
    p.legLeft = p.legRight = 55.0f;
    p.legSpread = 6.0f;
    p.armLeft = p.armRight = 160.0f;
    p.armSpreadLeft = p.armSpreadRight = 25.0f;
    return p;
}

AvatarPose Dance(double t) {
    AvatarPose p;
    const float beat = Wave(t, 1.6f);
    p.sway = 12.0f * beat;
    p.bounce = 0.1f * std::abs(Wave(t, 0.8f));
    p.legSpread = 10.0f;
    p.legLeft = 10.0f * beat;
    p.legRight = -10.0f * beat;
    // Arms raised to the sides, waving in turn.
    p.armSpreadLeft = 120.0f + 30.0f * Wave(t, 0.8f);
    p.armSpreadRight = 120.0f - 30.0f * Wave(t, 0.8f);
    return p;
}

AvatarPose Climb(double t) {
    AvatarPose p;
    const float reach = Wave(t, 1.0f);
    p.lean = 5.0f;
    p.armLeft = 150.0f + 30.0f * reach;
    p.armRight = 150.0f - 30.0f * reach;
    p.legLeft = 20.0f * reach;
    p.legRight = -20.0f * reach;
    return p;
}

// Breathing, arms relaxed at the sides.
AvatarPose Idle(double t) {
    AvatarPose p;
    p.bounce = 0.03f * Wave(t, 2.0f);
    p.armSpreadLeft = p.armSpreadRight = 6.0f + 2.0f * Wave(t, 2.0f);
    return p;
}

} // namespace

void RegisterAvatarArt(cw::ArtRegistry& art) {
    art.meshes.Register(std::string(kAvatarMesh), Avatar, MeshRole::Avatar);
    // The parts the renderer draws the avatar as; the torso casts its shadow.
    art.meshes.Register(std::string(kAvatarTorsoMesh), Torso, MeshRole::Avatar);
    art.meshes.Register(std::string(kAvatarLimbMesh), Limb);
    art.figure = Figure();

    using State = E_PLAYER_ANIM_STATE;
    const auto pose = [&art](State state, cw::gl::PoseFunction function) {
        art.poses.Register(std::string(AnimationStateName(state)), std::move(function));
    };
    pose(State::Push, Push);
    pose(State::Run, Run);
    pose(State::ReactBack, ReactBack);
    pose(State::Climb, Climb);
    pose(State::Dance, Dance);
    pose(State::Jump, Jump);
    art.poses.SetIdle(Idle);
}

} // namespace cubeway::scenes::art
