// The sort and deposit gates.
#include "scenes/art/GameArt.h"

#include <cmath>

namespace cubeway::scenes::art {
namespace {

using cw::Vec3;
using cw::gl::MeshGeometry;
using cw::gl::RoundedUnitBox;
using cw::gl::UnitBox;

// Vertical strips hanging side by side with gaps between them.
void Curtain(MeshGeometry& g) {
    constexpr int kStrips = 9;
    constexpr float kPitch = 1.0f / kStrips;
    for (int i = 0; i < kStrips; ++i) {
        const float x = -0.5f + kPitch * (static_cast<float>(i) + 0.5f);
        g.AddBox({x, 0.0f, 0.0f}, {kPitch * 0.82f, 1.0f, 1.0f});
    }
}

// A floor mark of bands across the run, alternately full and darker.
void StripedFloor(MeshGeometry& g) {
    constexpr int kBands = 6;
    for (int i = 0; i < kBands; ++i) {
        const float z = -0.5f + (static_cast<float>(i) + 0.5f) / kBands;
        g.AddBox({0.0f, 0.0f, z}, {1.0f, 1.0f, 1.0f / kBands}, {0.0f, i % 2 == 0 ? 1.0f : 0.78f});
    }
}

// The sort gate's sign of equality inside a ring: equal cubes merge.
void SortIcon(MeshGeometry& g) {
    constexpr int kSides = 28;
    constexpr float kOuter = 0.5f;
    constexpr float kInner = 0.38f;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / kSides;
        const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / kSides;
        const Vec3 d0{std::cos(a0), std::sin(a0), 0.0f};
        const Vec3 d1{std::cos(a1), std::sin(a1), 0.0f};
        const Vec3 front{0.0f, 0.0f, -0.5f};
        const Vec3 back{0.0f, 0.0f, 0.5f};
        // Front (facing -z), back and the outer and inner walls of the ring.
        g.AddQuad(front + d0 * kInner, front + d1 * kInner, front + d1 * kOuter,
                  front + d0 * kOuter);
        g.AddQuad(back + d0 * kOuter, back + d1 * kOuter, back + d1 * kInner, back + d0 * kInner);
        g.AddQuad(front + d0 * kOuter, front + d1 * kOuter, back + d1 * kOuter, back + d0 * kOuter);
        g.AddQuad(back + d0 * kInner, back + d1 * kInner, front + d1 * kInner, front + d0 * kInner);
    }
    g.AddBox({0.0f, 0.1f, 0.0f}, {0.44f, 0.1f, 1.0f});
    g.AddBox({0.0f, -0.1f, 0.0f}, {0.44f, 0.1f, 1.0f});
}

} // namespace

void RegisterGateArt(cw::ArtRegistry& art) {
    auto& meshes = art.meshes;
    // Posts and beams of a gate: a box with small rounded edges.
    const auto frame = RoundedUnitBox(0.08f, 2);
    const auto sign = RoundedUnitBox(0.15f, 2);
    meshes.Register("sort_gate_frame", frame);
    // A glass pane: a thin slab.
    meshes.Register("sort_gate_pane", UnitBox());
    // A slab lying flat (the threshold under the gate).
    meshes.Register("sort_gate_threshold", RoundedUnitBox(0.2f, 1));
    meshes.Register("sort_gate_sign", sign);
    meshes.Register("sort_gate_icon", SortIcon);
    meshes.Register("deposit_gate_frame", frame);
    meshes.Register("deposit_gate_sign", sign);
    meshes.Register("deposit_gate_curtain", Curtain);
    meshes.Register("deposit_gate_floor", StripedFloor);
}

} // namespace cubeway::scenes::art
