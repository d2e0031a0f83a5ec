#pragma once

// Everything the engine draws that belongs to the game, registered by the game at
// start-up (GameDefinition::registerArt): meshes by name, the figure's poses by
// animation state and particle looks by kind. The engine keeps none of its own.
//
// Checks:
//   at start-up   Problems() lists names registered twice and a figure whose part
//                 meshes are not registered; any problem stops start-up (exit status 2);
//   when asked    a node's mesh slot (on creation and on every later change of mesh)
//                 and its particle systems (on creation) check their names, and the
//                 figure's mesh slot checks that every state of the animator above it
//                 has a pose. What is missing is reported through Report with the name
//                 and the node that asked for it; the application logs it as an error
//                 and stops the game with exit status 2. A missing registration never
//                 silently falls back to a default.
#include "platform/render/gl/FigureLook.h"
#include "platform/render/gl/MeshLibrary.h"
#include "platform/render/gl/ParticleLooks.h"
#include "platform/render/gl/PoseLibrary.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class Animator;
class Node;

struct ArtRegistry {
    gl::MeshLibrary meshes;
    gl::PoseLibrary poses;
    gl::ParticleLooks particles;
    // The figure the rig poses (none while its mesh name is empty).
    gl::FigureLook figure;
    // Called with the error text of each missing registration a node asks for (unset:
    // the error is logged).
    std::function<void(const std::string&)> onMissing;

    // What is wrong with the registrations themselves (empty: nothing).
    std::vector<std::string> Problems() const;

    // The error for a node asking for a mesh nobody registered, or nothing.
    std::optional<std::string> MissingMesh(std::string_view mesh, const Node& node) const;
    // The error for a node's particle system of a kind nobody registered, or nothing.
    std::optional<std::string> MissingLook(std::string_view kind, const Node& node) const;
    // One error per authored state of the animator (of the figure) that has no pose.
    std::vector<std::string> MissingPoses(const Animator& animator) const;

    // Hands an error to onMissing (or the log).
    void Report(const std::string& error) const;
};

// The node's place in its scene, for messages: "Root/child/node".
std::string NodePath(const Node& node);

// The checks a node runs when it asks for art, against the registry of the node's world
// (nothing is checked in a world without one): its mesh and, for the figure's mesh, the
// poses of the animator above it.
void CheckMeshRequest(const Node& node, std::string_view mesh);
void CheckParticleRequest(const Node& node, std::string_view kind);

} // namespace cw
