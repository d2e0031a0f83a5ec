/*
 * Draws a cube's rank as a mesh, a material and a value text, and redraws it when either the rank
 * or the material list changes. Both paths end in AssignMeshAndText, which checks the rank against
 * the mesh and material lists before indexing them and falls back to a blank cube. The component
 * listens for material changes only while active.
 */
#include "stack/StackObject.h"

#include "core/EventManager.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"

#include <optional>
#include <string>

namespace qv::tarn::globalDefines {

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("stack");
}

} // namespace

void StackObject::ObjectHierarcy(ObjHierarcy value) {
    objectHierarcy_ = value;
    AssignMeshAndText(value);
}

// Redraws from the stored rank, so a rank that was merely drawn through AssignMeshAndText is
// replaced on screen by the stored one.
void StackObject::NewMaterialLoad(const SharedMaterialList& materials) {
    matList_ = materials;
    AssignMeshAndText(objectHierarcy_);
}

void StackObject::AssignMeshAndText(ObjHierarcy hierarcy) {
    const int rank = RankIndex(hierarcy);
    bool blank = hierarcy == ObjHierarcy::LENGTH;
    if (!blank) {
        // A rank or list the cube cannot draw is shown blank rather than read out of range.
        const auto needed = static_cast<std::size_t>(rank) + 1;
        // A cube that has not been given a material list counts as having 0 materials and is drawn
        // blank. Both lists are indexed by rank, so rank index 3 needs at least 4 entries in each.
        const std::size_t materials = matList_ ? matList_->size() : 0;
        if (rank < 0 || rank >= kRankCount) {
            Log().Warning("StackObject on '{}': rank {} is outside 0 to 11; drawn blank",
                          GetNode().Name(), rank);
            blank = true;
        } else if (meshList.size() < needed || materials < needed) {
            Log().Warning("StackObject on '{}': meshList has {} and matList {} entries, rank {} "
                          "needs {}; drawn blank",
                          GetNode().Name(), meshList.size(), materials, rank, needed);
            blank = true;
        }
    }

    cw::MeshSlot* body = cubeMesh.Get();
    if (blank) {
        // The body's material stays as it was: only the mesh goes.
        if (body) {
            // Blank cubes lose the mesh and the text but stay active, so the next valid rank can
            // be drawn on the same node.
            body->SetMesh(nullptr);
        }
        for (const auto& label : cubeText) {
            if (cw::TextLabel* text = label.Get()) {
                text->SetText(std::string());
            }
        }
        return;
    }

    const auto index = static_cast<std::size_t>(rank);
    const std::string value = std::to_string(CubeValue(hierarcy));
    const std::shared_ptr<cw::Material>& material = (*matList_)[index];
    // The body may be missing; the labels are still updated in that case.
    if (body) {
        body->SetMesh(meshList[index]);
        if (auto* renderer = body->GetNode().GetComponent<cw::MeshRenderer>()) {
            renderer->SetMaterial(material);
        }
    }
    // A material without a label colour reads white, the labels' own colour. Looked up
    // once for all the cube's faces.
    const std::optional<cw::Vec4> labelColor =
        material ? std::optional<cw::Vec4>(material->GetColor(cw::kLabelColor)) : std::nullopt;
    for (const auto& label : cubeText) {
        if (cw::TextLabel* text = label.Get()) {
            text->SetText(value);
            // With a null material entry the labels keep the colour they had.
            if (labelColor) {
                text->SetColor(*labelColor);
            }
        }
    }
}

void StackObject::OnActivate() {
    subscriptions_.Add(EventManager::onUserMaterialsLoad, this, &StackObject::NewMaterialLoad);
}

void StackObject::OnDeactivate() {
    subscriptions_.Clear();
}

} // namespace qv::tarn::globalDefines
