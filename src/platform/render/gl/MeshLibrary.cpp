#include "platform/render/gl/MeshLibrary.h"

#include "platform/render/gl/AvatarRig.h"

#include <cmath>
#include <functional>
#include <map>

namespace cw::gl {
namespace {

using Builder = std::function<void(MeshGeometry&)>;

// Rounded edges pick up the edge colour; detail parts are darkened by their shade.
constexpr Paint kFlat{};
constexpr Paint kTrim{1.0f, 1.0f};

// A unit cube whose bevels grow rounder with the rank: low values are crisp chamfers,
// the big values soft pebbles, so that the rank reads from the silhouette too.
void NumberedCube(MeshGeometry& g, int rank) {
    const float radius = 0.07f + 0.008f * static_cast<float>(rank);
    const int segments = 1 + rank / 3;
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, radius, segments);
}

void Platform(MeshGeometry& g) {
    g.AddBox(Vec3{0.0f}, Vec3{1.0f});
}

// A slab lying flat with a slightly lighter, thin top (floor marks, thresholds).
void FlatMark(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.2f, 1);
}

// Posts and beams of a gate: a box with small rounded edges.
void FramePart(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.08f, 2, kFlat);
}

void Sign(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.15f, 2);
}

// A glass pane: a thin slab.
void Pane(MeshGeometry& g) {
    g.AddBox(Vec3{0.0f}, Vec3{1.0f});
}

// Vertical strips hanging side by side with gaps between them.
void Curtain(MeshGeometry& g) {
    constexpr int kStrips = 9;
    constexpr float kPitch = 1.0f / kStrips;
    for (int i = 0; i < kStrips; ++i) {
        const float x = -0.5f + kPitch * (static_cast<float>(i) + 0.5f);
        g.AddBox({x, 0.0f, 0.0f}, {kPitch * 0.82f, 1.0f, 1.0f});
    }
}

// Two rows of squares, every other one dark.
void FinishLine(MeshGeometry& g) {
    constexpr int kColumns = 16;
    constexpr int kRows = 2;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float x = -0.5f + (static_cast<float>(column) + 0.5f) / kColumns;
            const float z = -0.5f + (static_cast<float>(row) + 0.5f) / kRows;
            const Paint paint{0.0f, (row + column) % 2 == 0 ? 1.0f : 0.12f};
            g.AddBox({x, 0.0f, z}, {1.0f / kColumns, 1.0f, 1.0f / kRows}, paint);
        }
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

// A block whose face toward the runner (-z) and top bristle with pyramids.
void Spike(MeshGeometry& g) {
    g.AddRoundedBox({0.0f, -0.075f, 0.1f}, {1.0f, 0.85f, 0.8f}, 0.05f, 1);
    constexpr int kColumns = 4;
    constexpr int kRows = 3;
    const Paint tip{1.0f, 1.05f};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float x = -0.5f + (static_cast<float>(column) + 0.5f) / kColumns;
            const float y = -0.5f + 0.85f * (static_cast<float>(row) + 0.5f) / kRows;
            g.AddPyramid({x, y, -0.3f}, {0.0f, 0.0f, -1.0f}, 0.2f, 0.2f, tip);
        }
    }
    for (int column = 0; column < kColumns; ++column) {
        const float x = -0.5f + (static_cast<float>(column) + 0.5f) / kColumns;
        g.AddPyramid({x, 0.35f, 0.1f}, {0.0f, 1.0f, 0.0f}, 0.2f, 0.15f, tip);
    }
}

void SpikeFront(MeshGeometry& g) {
    // Diagonal warning bands: alternate blocks darkened.
    constexpr int kBands = 10;
    for (int i = 0; i < kBands; ++i) {
        const float x = -0.5f + (static_cast<float>(i) + 0.5f) / kBands;
        g.AddBox({x, 0.0f, 0.0f}, {1.0f / kBands, 1.0f, 1.0f}, {0.0f, i % 2 == 0 ? 1.0f : 0.2f});
    }
}

// The hammer's local x is up: its base and arm stand along x, its head is a mallet
// whose striking faces look across the platform (y).
void HammerBase(MeshGeometry& g) {
    g.AddCylinder(Vec3{0.0f}, 0, 0.5f, 1.0f, 24, kFlat, {0.0f, 1.1f});
}

void HammerArm(MeshGeometry& g) {
    g.AddCylinder(Vec3{0.0f}, 0, 0.5f, 1.0f, 16, kFlat, {0.0f, 0.8f});
}

void HammerHead(MeshGeometry& g) {
    g.AddCylinder(Vec3{0.0f}, 1, 0.5f, 0.84f, 28, kFlat, kTrim);
    g.AddCylinder({0.0f, 0.46f, 0.0f}, 1, 0.46f, 0.08f, 28, kTrim, kTrim);
    g.AddCylinder({0.0f, -0.46f, 0.0f}, 1, 0.46f, 0.08f, 28, kTrim, kTrim);
}

// The calculator's screen: a dark face inside a rim.
void CalculatorScreen(MeshGeometry& g) {
    g.AddRoundedBox({0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 0.8f}, 0.06f, 2, {0.0f, 1.3f});
    g.AddBox({0.0f, 0.0f, -0.4f}, {0.94f, 0.86f, 0.2f}, {0.0f, 0.7f});
}

void Pillar(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.12f, 2);
}

void Roof(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.18f, 2);
}

void LadderStep(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.06f, 1);
}

// A plate with a lighter rim along its long front edge.
void LadderMarker(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.08f, 1);
    g.AddBox({0.0f, 0.25f, -0.47f}, {1.0f, 0.5f, 0.06f}, {0.0f, 1.25f});
}

void ShopPlinth(MeshGeometry& g) {
    g.AddRoundedBox({0.0f, 0.1f, 0.0f}, {1.0f, 0.8f, 1.0f}, 0.1f, 3);
    g.AddBox({0.0f, -0.4f, 0.0f}, {0.96f, 0.2f, 0.96f}, {0.0f, 0.7f});
}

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

struct Entry {
    Builder build;
    MeshRole role;
};

const std::map<std::string, Entry, std::less<>>& Builders() {
    static const std::map<std::string, Entry, std::less<>> builders = [] {
        std::map<std::string, Entry, std::less<>> out{
            {"platform", {Platform, MeshRole::Ground}},
            {"platform_edge", {Platform, MeshRole::Plain}},
            {"sort_gate_frame", {FramePart, MeshRole::Plain}},
            {"sort_gate_pane", {Pane, MeshRole::Plain}},
            {"sort_gate_threshold", {FlatMark, MeshRole::Plain}},
            {"sort_gate_sign", {Sign, MeshRole::Plain}},
            {"sort_gate_icon", {SortIcon, MeshRole::Plain}},
            {"deposit_gate_frame", {FramePart, MeshRole::Plain}},
            {"deposit_gate_sign", {Sign, MeshRole::Plain}},
            {"deposit_gate_curtain", {Curtain, MeshRole::Plain}},
            {"deposit_gate_floor", {StripedFloor, MeshRole::Plain}},
            {"spike", {Spike, MeshRole::Plain}},
            {"spike_front", {SpikeFront, MeshRole::Plain}},
            {"hammer_base", {HammerBase, MeshRole::Plain}},
            {"hammer_arm", {HammerArm, MeshRole::Plain}},
            {"hammer_head", {HammerHead, MeshRole::Plain}},
            {"finish_line", {FinishLine, MeshRole::Plain}},
            {"level_end_floor", {Platform, MeshRole::Ground}},
            {"calculator_screen", {CalculatorScreen, MeshRole::Plain}},
            {"calculator_pillar", {Pillar, MeshRole::Plain}},
            {"calculator_roof", {Roof, MeshRole::Plain}},
            {"ladder_step", {LadderStep, MeshRole::Ground}},
            {"ladder_marker", {LadderMarker, MeshRole::Ground}},
            {"shop_plinth", {ShopPlinth, MeshRole::Ground}},
            {"avatar", {Avatar, MeshRole::Avatar}},
            // The parts the renderer draws the avatar as; the torso casts its shadow.
            {std::string(kAvatarTorsoMeshName), {BuildAvatarTorso, MeshRole::Avatar}},
            {std::string(kAvatarLimbMeshName), {BuildAvatarLimb, MeshRole::Plain}},
        };
        for (int rank = 0; rank < kCubeRanks; ++rank) {
            out.emplace("cube_rank_" + std::to_string(rank),
                        Entry{[rank](MeshGeometry& g) { NumberedCube(g, rank); }, MeshRole::Cube});
        }
        return out;
    }();
    return builders;
}

} // namespace

std::optional<MeshGeometry> BuildNamedMesh(std::string_view name) {
    const auto& builders = Builders();
    const auto it = builders.find(name);
    if (it == builders.end()) {
        return std::nullopt;
    }
    MeshGeometry geometry;
    it->second.build(geometry);
    return geometry;
}

MeshGeometry BuildFallbackBox() {
    MeshGeometry geometry;
    geometry.AddBox(Vec3{0.0f}, Vec3{1.0f});
    return geometry;
}

const std::vector<std::string>& KnownMeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, entry] : Builders()) {
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

MeshRole RoleOf(std::string_view name) {
    const auto& builders = Builders();
    const auto it = builders.find(name);
    return it == builders.end() ? MeshRole::Plain : it->second.role;
}

} // namespace cw::gl
