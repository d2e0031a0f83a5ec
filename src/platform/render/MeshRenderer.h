#pragma once

// Drawing components of a node: the mesh slot says what shape the node shows (none:
// nothing is drawn), the renderer says with which material. Switching the renderer off
// (SetEnabled(false)) hides the node's mesh without touching anything else.
#include "platform/render/Mesh.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Material.h"

#include <memory>
#include <utility>

namespace cw {

class MeshSlot final : public Component {
public:
    explicit MeshSlot(SharedMesh mesh = nullptr) : mesh_(std::move(mesh)) {}
    // The shape shown, or nullptr for none.
    const SharedMesh& GetMesh() const { return mesh_; }
    // Shows another shape; once created, its name is checked against the game's
    // registered meshes (see ArtRegistry.h).
    void SetMesh(SharedMesh mesh);

    // Checks the shape's name against the game's registered meshes.
    void OnCreate() override;

private:
    SharedMesh mesh_;
    bool created_ = false;
};

class MeshRenderer final : public Component {
public:
    explicit MeshRenderer(std::shared_ptr<Material> material = nullptr)
        : material_(std::move(material)) {}
    // The material drawn with (shared: changing it changes every renderer that uses it).
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // A material of this renderer's own: the first call replaces a shared material with
    // a copy, so that fades and flashes change this renderer only.
    const std::shared_ptr<Material>& MaterialInstance() {
        if (!ownsInstance_) {
            material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
            ownsInstance_ = true;
        }
        return material_;
    }

private:
    std::shared_ptr<Material> material_;
    bool ownsInstance_ = false;
};

} // namespace cw
