#pragma once

// The numbered cube: its rank, how it draws the rank (mesh, material and value labels)
// and how it follows a change of the selected material series. Every cube the player
// sees or counts is a node carrying one: loose collectibles, stack list entries, the
// display cubes of the visible stack and spilled cubes.
#include "defines/LevelObject.h"
#include "defines/MaterialList.h"
#include "defines/ObjHierarcy.h"
#include "platform/render/Mesh.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <vector>

namespace cw {
class MeshSlot;
class TextLabel;
} // namespace cw

namespace qv::tarn::globalDefines {

class StackObject : public LevelObject {
public:
    StackObject() : LevelObject(ObjectType::Cube) {}

    // ---- authored on the template ---------------------------------------------------------
    // The mesh slot of the cube's body node; the same node carries the renderer whose
    // material shows the rank.
    cw::WeakRef<cw::MeshSlot> cubeMesh;
    // The labels on the cube's faces; all show the same text.
    std::vector<cw::WeakRef<cw::TextLabel>> cubeText;
    // One mesh per rank, indexed by rank 0 to 10.
    std::vector<cw::SharedMesh> meshList;

    // ---- state ------------------------------------------------------------------------------
    // True while the cube belongs to the stack; such a loose cube can no longer be taken.
    bool isStacked = false;
    // Set on the cube a merge creates; read by no rule.
    bool createdAfterMerge = false;
    // A display cube's stack entry: the one it shows on the platform, or the one it carries
    // over the calculator at the level end; empty while it is blank. Written by the visible
    // stack; a deposit banks this entry, wherever the list has moved it since.
    cw::WeakRef<StackObject> shownEntry;

    // The rank (property read).
    ObjHierarcy ObjectHierarcy() const { return objectHierarcy_; }
    // Stores the rank, then redraws it (property write).
    void ObjectHierarcy(ObjHierarcy value);
    ObjHierarcy GetObjHierarcy() const { return objectHierarcy_; }
    void SetObjHierarcy(ObjHierarcy x) { ObjectHierarcy(x); }

    // The position in the stack list (stack entries) or the fixed slot (display cubes).
    void SetObjIndex(std::int32_t index) { stackIndex_ = index; }
    std::int32_t GetObjIndex() const { return stackIndex_; }

    // One material per rank, shared with the material manager (not copied).
    const SharedMaterialList& MaterialListRef() const { return matList_; }
    // Replaces the material list without redrawing.
    void SetMaterialList(const SharedMaterialList& materials) { matList_ = materials; }
    // Handler of onUserMaterialsLoad: replaces the list and redraws the current rank.
    void NewMaterialLoad(const SharedMaterialList& materials);
    // Draws the given rank (mesh, material, labels in the material's label colour); does
    // not store it.
    void AssignMeshAndText(ObjHierarcy hierarcy);

    void OnActivate() override;
    void OnDeactivate() override;

private:
    ObjHierarcy objectHierarcy_ = ObjHierarcy::LENGTH;
    std::int32_t stackIndex_ = 0;
    SharedMaterialList matList_;
    cw::Subscriptions subscriptions_;
};

} // namespace qv::tarn::globalDefines
