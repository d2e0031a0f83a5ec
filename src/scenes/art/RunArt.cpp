// The platform and the numbered cubes.
#include "defines/ObjHierarcy.h"
#include "scenes/art/ArtNames.h"
#include "scenes/art/GameArt.h"

namespace cubeway::scenes::art {
namespace {

using cw::Vec3;
using cw::gl::MeshGeometry;
using cw::gl::MeshRole;

// A unit cube whose bevels grow rounder with the rank: low values are crisp chamfers,
// the big values soft pebbles, so that the rank reads from the silhouette too.
void NumberedCube(MeshGeometry& g, int rank) {
    const float radius = 0.07f + 0.008f * static_cast<float>(rank);
    const int segments = 1 + rank / 3;
    g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, radius, segments);
}

} // namespace

void RegisterRunArt(cw::ArtRegistry& art) {
    art.meshes.Register("platform", cw::gl::UnitBox(), MeshRole::Ground);
    art.meshes.Register("platform_edge", cw::gl::UnitBox());
    for (int rank = 0; rank < qv::tarn::globalDefines::kRankCount; ++rank) {
        art.meshes.Register(
            CubeMeshName(rank), [rank](MeshGeometry& g) { NumberedCube(g, rank); }, MeshRole::Cube);
    }
}

} // namespace cubeway::scenes::art
