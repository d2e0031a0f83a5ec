/*
 * Turns the world's scenes into a flat snapshot of things to draw, in two stages. Rebuild walks
 * the active scene and then the persistent one, caching raw component pointers, and Collect runs
 * it only when the structure stamp no longer matches. Collect then reads what can change without a
 * rebuild, such as activity, enabled flags, transforms and materials, through those pointers.
 */
#include "platform/render/gl/SceneCollector.h"

#include "platform/camera/CameraBrain.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"

namespace cw::gl {

// Darkens the colour channels only, so a channel of 1.0 becomes 0.82 while alpha passes through
// unchanged.
Vec4 DefaultEdgeColor(const Vec4& base) {
    return Vec4{Vec3{base} * 0.82f, base.w};
}

void SceneCollector::AddScene(const Scene& scene) {
    scene.ForEachNode([this](Node& node) {
        Entry entry;
        entry.node = &node;
        entry.slot = node.GetComponent<MeshSlot>();
        entry.renderer = node.GetComponent<MeshRenderer>();
        entry.label = node.GetComponent<TextLabel>();
        entry.brain = node.GetComponent<CameraBrain>();
        const bool drawsMesh = entry.slot != nullptr && entry.renderer != nullptr;
        // A node kept for its label or brain may still have a null slot or renderer, which is why
        // later loops test both again.
        if (drawsMesh || entry.label != nullptr || entry.brain != nullptr) {
            entries_.push_back(entry);
        }
        // Systems are listed whether or not their node is active; whoever reads the list has to
        // check that.
        for (ParticleSystem* system : node.GetComponents<ParticleSystem>()) {
            particleSystems_.push_back(system);
        }
        // A canvas inside another is drawn as part of the outer one's tree.
        if (auto* canvas = node.GetComponent<Canvas>();
            canvas != nullptr && (node.Parent() == nullptr ||
                                  node.Parent()->GetComponentInParent<Canvas>() == nullptr)) {
            canvases_.push_back(canvas);
        }
    });
}

void SceneCollector::Rebuild(World& world) {
    entries_.clear();
    particleSystems_.clear();
    canvases_.clear();
    if (const Scene* active = world.ActiveScene()) {
        AddScene(*active);
    }
    AddScene(world.PersistentScene());
    // The stamp records the structure the lists were just built from, so the next Collect can skip
    // the walk.
    stamp_.Take(world);
    ++rebuilds_;
}

void SceneCollector::ForEachMeshNode(const std::function<void(Node&, const Mesh&)>& fn) const {
    for (const Entry& entry : entries_) {
        if (entry.slot != nullptr && entry.renderer != nullptr && entry.slot->GetMesh()) {
            fn(*entry.node, *entry.slot->GetMesh());
        }
    }
}

void SceneCollector::Collect(World& world, SceneSnapshot& out) {
    // This check comes before any entry is followed, because the entries are raw pointers into the
    // structure the stamp describes.
    if (!stamp_.Matches(world)) {
        Rebuild(world);
    }
    out.camera.reset();
    out.meshes.clear();
    out.labels.clear();
    for (const Entry& entry : entries_) {
        if (!entry.node->ActiveInHierarchy()) {
            continue;
        }
        // The first active brain wins, and since the active scene was added first, its brains take
        // precedence over persistent ones.
        if (entry.brain != nullptr && !out.camera && entry.brain->IsActiveAndEnabled()) {
            out.camera = entry.brain->View();
        }
        if (entry.slot != nullptr && entry.renderer != nullptr && entry.renderer->Enabled() &&
            entry.slot->GetMesh() != nullptr) {
            MeshDraw draw;
            draw.node = entry.node;
            draw.mesh = entry.slot->GetMesh().get();
            draw.model = entry.node->LocalToWorld();
            if (const auto& material = entry.renderer->GetMaterial()) {
                draw.base = material->GetColor(Material::kBaseColor);
                draw.edge = material->HasColor(kEdgeColor) ? material->GetColor(kEdgeColor)
                                                           : DefaultEdgeColor(draw.base);
                draw.gloss = material->Gloss();
                draw.emission = material->Emission();
            } else {
                // With no material the base stays at MeshDraw's default of 1, so the edge comes
                // out as 0.82 grey.
                draw.edge = DefaultEdgeColor(draw.base);
            }
            out.meshes.push_back(draw);
        }
        if (entry.label != nullptr && entry.label->Enabled() && !entry.label->Text().empty()) {
            out.labels.push_back({entry.label, entry.node->LocalToWorld()});
        }
    }
}

} // namespace cw::gl
