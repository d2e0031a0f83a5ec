#pragma once

// Mesh names that the templates and the game's art both use, named once here. The other
// meshes are named by their template alone (the art test checks every name a placed level
// asks for has a builder).
#include <string>
#include <string_view>

namespace cubeway::scenes::art {

// The runner, drawn as posed parts: the whole figure and its part meshes.
inline constexpr std::string_view kAvatarMesh = "avatar";
inline constexpr std::string_view kAvatarTorsoMesh = "avatar_torso";
inline constexpr std::string_view kAvatarLimbMesh = "avatar_limb";

// The numbered cube of a rank (0 to 10).
inline std::string CubeMeshName(int rank) {
    return "cube_rank_" + std::to_string(rank);
}

} // namespace cubeway::scenes::art
