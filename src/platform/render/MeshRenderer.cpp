/*
 * Checks a slot's mesh name only from creation on: a mesh set earlier waits for OnCreate, later
 * ones are checked at once.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/ArtRegistry.h"

namespace cw {

void MeshSlot::SetMesh(SharedMesh mesh) {
    mesh_ = std::move(mesh);
    if (created_ && mesh_) {
        CheckMeshRequest(GetNode(), mesh_->Name());
    }
}

void MeshSlot::OnCreate() {
    created_ = true;
    if (mesh_) {
        CheckMeshRequest(GetNode(), mesh_->Name());
    }
}

} // namespace cw
