#pragma once

// The renderer's builders for every mesh name the game uses. Each name maps to a shape
// of our own: unit shapes centred on the origin, scaled by their node (the avatar is
// built at its real size, since its node is not scaled).
#include "platform/render/gl/MeshGeometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::gl {

// What a shape is to the scene beyond its looks.
enum class MeshRole {
    // Drawn only.
    Plain,
    // A numbered cube: drawn instanced and casting a blob shadow.
    Cube,
    // The runner: casts a blob shadow.
    Avatar,
    // A walkable top (platform, floors, steps): blob shadows land on it.
    Ground,
};

// Number of cube ranks ("cube_rank_0" to "cube_rank_10").
inline constexpr int kCubeRanks = 11;

// The geometry for a mesh name, or nothing for a name without a builder.
std::optional<MeshGeometry> BuildNamedMesh(std::string_view name);
// The unit box drawn for names without a builder.
MeshGeometry BuildFallbackBox();
// Every mesh name with a builder.
const std::vector<std::string>& KnownMeshNames();
// The role of a mesh name (Plain for unknown names).
MeshRole RoleOf(std::string_view name);

} // namespace cw::gl
