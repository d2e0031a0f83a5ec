// The spike and the hammer.
#include "scenes/art/GameArt.h"

namespace cubeway::scenes::art {
namespace {

using cw::Vec3;
using cw::gl::MeshGeometry;
using cw::gl::Paint;

// Rounded edges pick up the edge colour; detail parts are darkened by their shade.
constexpr Paint kFlat{};
constexpr Paint kTrim{1.0f, 1.0f};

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

} // namespace

void RegisterObstacleArt(cw::ArtRegistry& art) {
    art.meshes.Register("spike", Spike);
    art.meshes.Register("spike_front", SpikeFront);
    art.meshes.Register("hammer_base", HammerBase);
    art.meshes.Register("hammer_arm", HammerArm);
    art.meshes.Register("hammer_head", HammerHead);
}

} // namespace cubeway::scenes::art
