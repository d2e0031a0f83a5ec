/*
 * Checks the names under which meshes, poses and particle looks are registered and words the
 * errors for those that are missing. Problems looks at the registry alone, while the two Check
 * functions start from a node, fetch the registry through its world's services and pass each error
 * to Report. The Missing functions only build texts, so asking them reports nothing.
 */
#include "platform/render/ArtRegistry.h"

#include "platform/animation/Animator.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <fmt/format.h>

namespace cw {
namespace {

void AddDuplicates(std::vector<std::string>& out, const char* what,
                   const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        out.push_back(fmt::format("{} \"{}\" is registered twice", what, name));
    }
}

// May be null, so both Check functions test the result before using it.
const ArtRegistry* RegistryOf(const Node& node) {
    return node.GetWorld().GetServices().art;
}

} // namespace

std::vector<std::string> ArtRegistry::Problems() const {
    std::vector<std::string> out;
    AddDuplicates(out, "mesh", meshes.Duplicates());
    AddDuplicates(out, "pose of animation state", poses.Duplicates());
    AddDuplicates(out, "particle look", particles.Duplicates());
    // An empty figure mesh name means there is no figure, so the torso and limb names are not
    // looked at either.
    if (!figure.mesh.empty()) {
        for (const std::string* part : {&figure.mesh, &figure.torsoMesh, &figure.limbMesh}) {
            if (!meshes.Has(*part)) {
                out.push_back(fmt::format("the figure \"{}\" needs the mesh \"{}\", which is not "
                                          "registered",
                                          figure.mesh, *part));
            }
        }
    }
    if (!particles.Fallback().empty() && !particles.Has(particles.Fallback())) {
        out.push_back(fmt::format("the fallback particle look \"{}\" is not registered",
                                  particles.Fallback()));
    }
    return out;
}

std::optional<std::string> ArtRegistry::MissingMesh(std::string_view mesh, const Node& node) const {
    if (meshes.Has(mesh)) {
        return std::nullopt;
    }
    return fmt::format("no mesh \"{}\" is registered (asked for by node \"{}\")", mesh,
                       NodePath(node));
}

std::optional<std::string> ArtRegistry::MissingLook(std::string_view kind, const Node& node) const {
    if (particles.Has(kind)) {
        return std::nullopt;
    }
    return fmt::format("no particle look \"{}\" is registered (asked for by node \"{}\")", kind,
                       NodePath(node));
}

std::vector<std::string> ArtRegistry::MissingPoses(const Animator& animator) const {
    std::vector<std::string> out;
    for (const AnimatorState& state : animator.States()) {
        if (!poses.Has(state.name)) {
            out.push_back(fmt::format("no pose is registered for animation state \"{}\" (of "
                                      "the animator on node \"{}\", drawn as \"{}\")",
                                      state.name, NodePath(animator.GetNode()), figure.mesh));
        }
    }
    return out;
}

void ArtRegistry::Report(const std::string& error) const {
    // A set handler replaces the log entry; the error does not go to both.
    if (onMissing) {
        onMissing(error);
    } else {
        // The text is passed as an argument, not as the format, because mesh and node names in it
        // may contain braces.
        GetLogger("render").Error("{}", error);
    }
}

// Climbs from the node to its root, putting each parent's name in front: for "hand" under "arm"
// under "Root" the path grows from "hand" to "arm/hand" to "Root/arm/hand".
std::string NodePath(const Node& node) {
    std::string path = node.Name();
    for (const Node* up = node.Parent(); up != nullptr; up = up->Parent()) {
        path = up->Name() + "/" + path;
    }
    return path;
}

void CheckMeshRequest(const Node& node, std::string_view mesh) {
    const ArtRegistry* art = RegistryOf(node);
    if (art == nullptr) {
        return;
    }
    if (auto error = art->MissingMesh(mesh, node)) {
        art->Report(*error);
    }
    // Without the empty test, an empty request would equal the empty figure name of a registry
    // that has no figure, and poses would be demanded for it. A mesh reported missing above still
    // gets here, so one request can report both the mesh and several poses.
    if (mesh.empty() || mesh != art->figure.mesh) {
        return;
    }
    if (const Animator* animator = node.GetComponentInParent<Animator>()) {
        for (const std::string& error : art->MissingPoses(*animator)) {
            art->Report(error);
        }
    }
}

void CheckParticleRequest(const Node& node, std::string_view kind) {
    const ArtRegistry* art = RegistryOf(node);
    if (art == nullptr) {
        return;
    }
    if (auto error = art->MissingLook(kind, node)) {
        art->Report(*error);
    }
}

} // namespace cw
