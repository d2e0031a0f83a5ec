// The level end: finish line, floor, calculator and ladder.
#include "scenes/art/GameArt.h"

namespace cubeway::scenes::art {
namespace {

using cw::Vec3;
using cw::gl::MeshGeometry;
using cw::gl::MeshRole;
using cw::gl::Paint;
using cw::gl::RoundedUnitBox;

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

// The calculator's screen: a dark face inside a rim.
void CalculatorScreen(MeshGeometry& g) {
    g.AddRoundedBox({0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 0.8f}, 0.06f, 2, {0.0f, 1.3f});
    g.AddBox({0.0f, 0.0f, -0.4f}, {0.94f, 0.86f, 0.2f}, {0.0f, 0.7f});
}

// A plate with a lighter rim along its long front edge.
void LadderMarker(MeshGeometry& g) {
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, 0.08f, 1);
    g.AddBox({0.0f, 0.25f, -0.47f}, {1.0f, 0.5f, 0.06f}, {0.0f, 1.25f});
}

} // namespace

void RegisterLevelEndArt(cw::ArtRegistry& art) {
    auto& meshes = art.meshes;
    meshes.Register("finish_line", FinishLine);
    meshes.Register("level_end_floor", cw::gl::UnitBox(), MeshRole::Ground);
    meshes.Register("calculator_screen", CalculatorScreen);
    meshes.Register("calculator_pillar", RoundedUnitBox(0.12f, 2));
    meshes.Register("calculator_roof", RoundedUnitBox(0.18f, 2));
    meshes.Register("ladder_step", RoundedUnitBox(0.06f, 1), MeshRole::Ground);
    meshes.Register("ladder_marker", LadderMarker, MeshRole::Ground);
}

} // namespace cubeway::scenes::art
