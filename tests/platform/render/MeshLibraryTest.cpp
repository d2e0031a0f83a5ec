// The game's shapes as the renderer's mesh registry builds them: every builder makes
// closed-looking geometry whose winding agrees with its normals (so back-face culling
// keeps the outside), unit shapes stay in the unit box their nodes scale, and the cube
// ranks differ in detail.
#include "platform/render/gl/MeshLibrary.h"

#include "defines/ObjHierarcy.h"
#include "scenes/art/GameArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using cw::Vec3;
using cw::gl::MeshGeometry;
using cw::gl::MeshRole;

// The game's registered meshes.
const cw::gl::MeshLibrary& Meshes() {
    return cubeway::scenes::art::GameArt()->meshes;
}
std::optional<MeshGeometry> BuildNamedMesh(std::string_view name,
                                           cw::gl::MeshDetail detail = cw::gl::MeshDetail::Full) {
    return Meshes().Build(name, detail);
}
constexpr std::array kDetails{cw::gl::MeshDetail::Full, cw::gl::MeshDetail::Medium,
                              cw::gl::MeshDetail::Coarse};
std::vector<std::string> KnownMeshNames() {
    return Meshes().Names();
}
MeshRole RoleOf(std::string_view name) {
    return Meshes().RoleOf(name);
}

std::string DetailName(cw::gl::MeshDetail detail) {
    switch (detail) {
    case cw::gl::MeshDetail::Full:
        return "full";
    case cw::gl::MeshDetail::Medium:
        return "medium";
    case cw::gl::MeshDetail::Coarse:
        return "coarse";
    }
    return "?";
}

// Every registered name with each detail.
std::vector<std::pair<std::string, cw::gl::MeshDetail>> NamesInEachDetail() {
    std::vector<std::pair<std::string, cw::gl::MeshDetail>> out;
    for (const std::string& name : KnownMeshNames()) {
        for (const cw::gl::MeshDetail detail : kDetails) {
            out.emplace_back(name, detail);
        }
    }
    return out;
}

constexpr float kEps = 1e-4f;

TEST(MeshLibraryTest, EveryTriangleWindsOutwardAlongItsNormals) {
    for (const auto& [name, detail] : NamesInEachDetail()) {
        SCOPED_TRACE(name + " " + DetailName(detail));
        const std::optional<MeshGeometry> mesh = BuildNamedMesh(name, detail);
        ASSERT_TRUE(mesh.has_value());
        ASSERT_GT(mesh->TriangleCount(), 0u);
        const auto& v = mesh->Vertices();
        const auto& index = mesh->Indices();
        int wrong = 0;
        for (std::size_t t = 0; t < index.size(); t += 3) {
            const auto& a = v[index[t]];
            const auto& b = v[index[t + 1]];
            const auto& c = v[index[t + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(face) < 1e-9f) {
                continue;
            }
            if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) {
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MeshLibraryTest, UnitShapesFitTheUnitBoxAndTheAvatarItsCollider) {
    for (const auto& [name, detail] : NamesInEachDetail()) {
        SCOPED_TRACE(name + " " + DetailName(detail));
        const MeshGeometry mesh = *BuildNamedMesh(name, detail);
        // The avatar's node is not scaled: it is built at the size of its 1.2 x 3.6 x 1.2
        // collider, centred on its body node.
        const Vec3 half = name == "avatar" ? Vec3{0.72f, 1.8f, 0.6f} : Vec3{0.5f};
        EXPECT_TRUE(glm::all(glm::lessThanEqual(mesh.BoundsMax(), half + kEps)));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(mesh.BoundsMin(), -half - kEps)));
        // Filling most of the box on its longest axes: nothing is built at a wrong scale.
        const Vec3 extent = mesh.BoundsMax() - mesh.BoundsMin();
        EXPECT_GE(std::max({extent.x, extent.y, extent.z}),
                  0.95f * 2.0f * std::max({half.x, half.y, half.z}));
    }
}

TEST(MeshLibraryTest, CubesFillTheUnitCubeWithMoreBevelDetailAtHigherRanks) {
    std::size_t previous = 0;
    for (int rank = 0; rank < qv::tarn::globalDefines::kRankCount; ++rank) {
        const std::string name = "cube_rank_" + std::to_string(rank);
        SCOPED_TRACE(name);
        const MeshGeometry cube = *BuildNamedMesh(name);
        EXPECT_EQ(RoleOf(name), MeshRole::Cube);
        EXPECT_NEAR(cube.BoundsMin().x, -0.5f, kEps);
        EXPECT_NEAR(cube.BoundsMax().y, 0.5f, kEps);
        EXPECT_NEAR(cube.BoundsMax().z, 0.5f, kEps);
        EXPECT_GE(cube.TriangleCount(), previous);
        previous = cube.TriangleCount();
    }
    EXPECT_GT(BuildNamedMesh("cube_rank_10")->TriangleCount(),
              BuildNamedMesh("cube_rank_0")->TriangleCount());
}

TEST(MeshLibraryTest, LighterDetailsKeepEveryShapesBoundsAndCutTheCubesBevels) {
    for (const std::string& name : KnownMeshNames()) {
        SCOPED_TRACE(name);
        const MeshGeometry full = *BuildNamedMesh(name);
        std::size_t previous = full.TriangleCount();
        for (const cw::gl::MeshDetail detail :
             {cw::gl::MeshDetail::Medium, cw::gl::MeshDetail::Coarse}) {
            SCOPED_TRACE(DetailName(detail));
            const MeshGeometry light = *BuildNamedMesh(name, detail);
            EXPECT_LE(light.TriangleCount(), previous);
            previous = light.TriangleCount();
            // The same size on screen: culling, shadows and the swap between details rely
            // on it.
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(light.BoundsMin()[axis], full.BoundsMin()[axis], kEps);
                EXPECT_NEAR(light.BoundsMax()[axis], full.BoundsMax()[axis], kEps);
            }
        }
    }
    // The finest cube loses most of its triangles; its rims keep the edge colour.
    const std::size_t full = BuildNamedMesh("cube_rank_10")->TriangleCount();
    const MeshGeometry medium = *BuildNamedMesh("cube_rank_10", cw::gl::MeshDetail::Medium);
    const MeshGeometry coarse = *BuildNamedMesh("cube_rank_10", cw::gl::MeshDetail::Coarse);
    EXPECT_LE(medium.TriangleCount() * 3, full);
    EXPECT_LT(coarse.TriangleCount(), medium.TriangleCount());
    for (const MeshGeometry* light : {&medium, &coarse}) {
        EXPECT_TRUE(std::any_of(light->Vertices().begin(), light->Vertices().end(),
                                [](const cw::gl::MeshVertex& v) { return v.edge == 1.0f; }));
    }
}

TEST(MeshLibraryTest, CubeBevelsTakeTheEdgeColourAndFacesTheBaseColour) {
    const MeshGeometry cube = *BuildNamedMesh("cube_rank_6");
    int faces = 0;
    int bevels = 0;
    for (const auto& vertex : cube.Vertices()) {
        const Vec3 n = glm::abs(vertex.normal);
        const bool flat = std::max({n.x, n.y, n.z}) > 1.0f - kEps;
        // Flat-face vertices lie on the cube's faces; bevel vertices are painted as edges.
        EXPECT_EQ(vertex.edge, flat ? 0.0f : 1.0f);
        (flat ? faces : bevels) += 1;
    }
    EXPECT_GT(faces, 0);
    EXPECT_GT(bevels, faces);
}

TEST(MeshLibraryTest, RolesAndUnknownNames) {
    struct Case {
        const char* name;
        MeshRole role;
    };
    for (const Case& c :
         {Case{"avatar", MeshRole::Avatar}, Case{"platform", MeshRole::Ground},
          Case{"level_end_floor", MeshRole::Ground}, Case{"ladder_step", MeshRole::Ground},
          Case{"sort_gate_pane", MeshRole::Plain}, Case{"no_such_mesh", MeshRole::Plain}}) {
        EXPECT_EQ(RoleOf(c.name), c.role) << c.name;
    }
    EXPECT_FALSE(BuildNamedMesh("no_such_mesh").has_value());
    const MeshGeometry box = cw::gl::BuildFallbackBox();
    EXPECT_EQ(box.TriangleCount(), 12u);
    EXPECT_NEAR(box.BoundsMax().x, 0.5f, kEps);
}

} // namespace
